/*
 * Steers two separate controls: the mixer levels in decibels and the listener volume behind the
 * sound switch. Switching sound off therefore leaves the mixer levels as they are, and a duck does
 * not touch the switch. The duck chains the fade routine, a one-shot from the sound map and a
 * wait. The switch keeps its state only in the preferences.
 */
#include "ui/audio_manager.h"

#include <algorithm>

#include "core/player_data_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/math_types.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "ui/audio_map.h"

namespace game {

namespace {
constexpr const char* kAudioOnKey = "audioOn";
}  // namespace

void AudioManager::SetMusicTo(float to) {
    engine::AudioMixer::Current().SetFloat("MusicVolume", to);
}

void AudioManager::SetGameAudioTo(float to) {
    auto& mixer = engine::AudioMixer::Current();
    mixer.SetFloat("EngineVolume", to);
    mixer.SetFloat("EffectsVolume", to);
}

engine::Routine AudioManager::FadeMusicTo(float to, float length) {
    float from = 0;
    engine::AudioMixer::Current().GetFloat("MusicVolume", from);
    float elapsed = 0;
    // A length of 0 or less skips the loop, so there is no division by zero and the level jumps to
    // the target. Going from 0 to -20 dB in 0.5 s, the level at 0.25 s is -10 dB.
    while (elapsed < length) {
        SetMusicTo(from + (to - from) * std::clamp(elapsed / length, 0.0f, 1.0f));
        co_await engine::WaitForEndOfFrame();
        elapsed += engine::Time::unscaledDeltaTime();
    }
    SetMusicTo(to);
}

engine::Routine AudioManager::FadeMusicForSound(std::string clipName) {
    // Awaited, so the clip starts only once the music is down.
    co_await FadeMusicTo(kDuckedDecibels, kDuckFadeSeconds);
    SetGameAudioTo(kDuckedDecibels);
    AudioMap* map = AudioMap::instance();
    engine::AudioSource* source = AudioMap::PlayClipAt(map, clipName, engine::Vector3{},
                                                       map ? map->uiMixerGroup() : nullptr, 0);
    // An absent sound plays nothing and is over at once: the levels must
    // still come back, or the rest of the run stays ducked.
    float length = source && source->clip() ? source->clip()->length() : 0;
    // From here on only the length is used: the one-shot's object is due for removal at about the
    // time this wait ends.
    co_await engine::WaitForSeconds(length);
    SetGameAudioTo(kNormalDecibels);
    co_await FadeMusicTo(kNormalDecibels, kDuckFadeSeconds);
}

engine::Routine AudioManager::AllUpgradedSound() {
    co_await FadeMusicForSound("tankLevelUp");
}

bool AudioManager::IsSoundOn() {
    return engine::Prefs::GetInt(kAudioOnKey, 1) == 1;
}

void AudioManager::SetSoundOn() {
    engine::AudioListener::SetVolume(1);
    engine::Prefs::SetInt(kAudioOnKey, 1);
}

void AudioManager::SetSoundOff() {
    engine::AudioListener::SetVolume(0);
    engine::Prefs::SetInt(kAudioOnKey, 0);
}

void AudioManager::ToggleSound() {
    if (IsSoundOn())
        SetSoundOff();
    else
        SetSoundOn();
}

void AudioManager::Register() {
    PlayerDataManager::SetSoundOn = [] { AudioManager::SetSoundOn(); };
}

}  // namespace game
