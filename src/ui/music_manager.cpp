/*
 * Builds the music object and moves its two audio sources through static calls that look up the
 * live manager and do nothing without one. Awake has to run first: it fills the static menuSource
 * and gameSource and records their nominal volumes. Cross-fades go through FadeOut and FadeIn,
 * which hold one coroutine per source and share FadeRoutine for the volume ramp. The boss calls
 * swap clips on the game source and leave its volume as the last fade set it.
 */
#include "ui/music_manager.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

namespace game {

namespace {
// The tracks in assets/audio/clips/ and the sources' nominal volumes.
constexpr const char* kMenuTrack = "musicMenu";
constexpr const char* kBattleTrack = "musicBattle";
constexpr const char* kBossTrack = "musicBoss";
constexpr const char* kBossEndTrack = "musicBossEnd";
constexpr float kMenuVolume = 0.7f;
constexpr float kGameVolume = 0.6f;

engine::AudioSource* MakeSource(engine::GameObject* obj, const char* track, float volume) {
    auto* source = obj->AddComponent<engine::AudioSource>(engine::AudioClip::Load(track));
    source->SetLoop(true);
    source->SetVolume(volume);
    source->SetOutputAudioMixerGroup(engine::AudioMixer::Current().FindGroup("Music"));
    return source;
}
}  // namespace

MusicManager* MusicManager::Create(engine::GameObject* parent) {
    // Created inactive, so that Awake waits for SetActive below, when both sources and the three
    // clips are in place.
    auto* obj = engine::GameObject::Create("MusicManager", parent, false);
    // Order matters: Awake takes the first source as the menu's and the second as the game's.
    MakeSource(obj, kMenuTrack, kMenuVolume);
    MakeSource(obj, kBattleTrack, kGameVolume);
    auto* manager = obj->AddComponent<MusicManager>();
    manager->gameMusic = engine::AudioClip::Load(kBattleTrack);
    manager->bossMusic = engine::AudioClip::Load(kBossTrack);
    manager->bossEndMusic = engine::AudioClip::Load(kBossEndTrack);
    obj->SetActive(true);
    return manager;
}

void MusicManager::Awake() {
    if (MusicManager* other = instance(); other && other != this) {
        // Tells OnDestroy to leave the shared sources and the registered instance alone.
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    SetInstance(this);
    auto sources = gameObject()->GetComponents<engine::AudioSource>();
    if (sources.size() < 2)
        engine::Log::Error("music: the music object needs a menu and a game sound source");
    menuSource = MusicSource{};
    gameSource = MusicSource{};
    // The volume is read before the loop below sets it to 0; the other way round, the nominal
    // volume would be 0 and fades would stay silent.
    if (sources.size() > 0) menuSource = MusicSource{sources[0], sources[0]->volume(), {}};
    if (sources.size() > 1) gameSource = MusicSource{sources[1], sources[1]->volume(), {}};
    for (const auto& s : {&menuSource, &gameSource})
        if (s->source) {
            s->source->SetVolume(0);
            s->source->Stop();
        }
}

void MusicManager::OnDestroy() {
    if (duplicate_ || instance() != this) return;
    menuSource = MusicSource{};
    gameSource = MusicSource{};
    SetInstance(nullptr);
}

void MusicManager::CrossFadeToGame(float time, bool stop) {
    MusicManager* self = instance();
    if (!self) return;
    if (gameSource.source) {
        // The boss-end track may have left its own clip here with looping off, so both are set
        // again.
        gameSource.source->SetClip(self->gameMusic);
        gameSource.source->SetLoop(true);
    }
    FadeOut(menuSource, time, stop);
    FadeIn(gameSource, time);
}

void MusicManager::CrossFadeToMenu(float time, bool stop) {
    if (!instance()) return;
    FadeOut(gameSource, time, stop);
    FadeIn(menuSource, time);
}

void MusicManager::FadeOut(MusicSource& source, float time, bool stop) {
    MusicManager* self = instance();
    if (!self) return;
    // Two fades on one source would both write its volume every frame, so the running one is
    // stopped first.
    self->StopCoroutine(source.fadeRoutine);
    source.fadeRoutine = {};
    source.fadeRoutine =
        self->StartCoroutine(FadeRoutine(self, &source, source.volume, 0, time, stop));
}

void MusicManager::FadeIn(MusicSource& source, float time) {
    MusicManager* self = instance();
    if (!self) return;
    self->StopCoroutine(source.fadeRoutine);
    source.fadeRoutine = {};
    if (source.source) source.source->Play();
    source.fadeRoutine =
        self->StartCoroutine(FadeRoutine(self, &source, 0, source.volume, time, false));
}

engine::Routine MusicManager::FadeRoutine(MusicManager* self, MusicSource* source, float from,
                                          float to, float time, bool stop) {
    self->targetSource = source->source;
    self->targetFromVolume = from;
    self->targetToVolume = to;
    float elapsed = 0;
    // Linear ramp: a fade-out from 0.7 over 2 s has reached 0.7 - 0.7 * 0.25 = 0.525 after 0.5 s.
    // A time of 0 or less skips the loop, so it is never a divisor, and the end volume applies at
    // once.
    while (elapsed < time) {
        if (source->source)
            source->source->SetVolume(from + (to - from) * std::clamp(elapsed / time, 0.0f, 1.0f));
        co_await engine::WaitForEndOfFrame();
        elapsed += engine::Time::unscaledDeltaTime();
    }
    if (source->source) {
        // The last pass of the loop falls short of the end volume, so it is set exactly here.
        source->source->SetVolume(to);
        if (stop) source->source->Stop();
    }
    source->fadeRoutine = {};
}

void MusicManager::SetToBossMusic() {
    MusicManager* self = instance();
    if (!self || !gameSource.source) return;
    gameSource.source->SetClip(self->bossMusic);
    gameSource.source->SetLoop(true);
    gameSource.source->Play();
}

void MusicManager::SetToBossEndMusic() {
    StartBossEndMusicRoutine();
}

engine::Coroutine MusicManager::StartBossEndMusicRoutine() {
    MusicManager* self = instance();
    if (!self) return {};
    return self->StartCoroutine(BossEndMusicRoutine(self));
}

engine::Routine MusicManager::BossEndMusicRoutine(MusicManager* self) {
    if (!gameSource.source) co_return;
    gameSource.source->SetClip(self->bossEndMusic);
    gameSource.source->SetLoop(false);
    gameSource.source->Play();
    co_await engine::WaitForSecondsRealtime(self->bossEndMusic ? self->bossEndMusic->length() : 0);
    // The source can disappear during the wait, so it is checked again.
    if (!gameSource.source) co_return;
    gameSource.source->SetClip(self->gameMusic);
    gameSource.source->SetLoop(true);
    gameSource.source->Play();
}

void MusicManager::Stop(MusicSource& source) {
    if (source.source) source.source->Stop();
}

}  // namespace game
