#pragma once
// Background music on two sources of the manager's object: the first for the
// menus, the second for battles (the battle, boss and boss-end tracks), moved
// between with cross-fades on real time, so they go on while the game is
// paused or slowed. Every operation works on the one manager of the
// application; one made while another exists destroys its own object.
//
// Fades always run between 0 and a source's nominal volume (its volume when
// the manager woke), never from where the volume is now: a cross-fade that
// interrupts another starts each source again from its fixed end.
#include "core/manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
}

namespace game {

// One of the two music sources (MusicManager::MusicSource).
struct MusicManagerSource {
    engine::Ref<engine::AudioSource> source;
    float volume = 0;               // nominal volume
    engine::Coroutine fadeRoutine;  // the running fade; empty when none runs
};

class MusicManager : public Manager<MusicManager> {
  public:
    using MusicSource = MusicManagerSource;

    // Clips of the game source (editor data). The menu track is the clip the
    // first source carries.
    engine::AudioClipPtr gameMusic;
    engine::AudioClipPtr bossMusic;
    engine::AudioClipPtr bossEndMusic;

    static inline MusicSource menuSource;
    static inline MusicSource gameSource;

    // The source and end volumes of the fade started last.
    engine::Ref<engine::AudioSource> targetSource;
    float targetFromVolume = 0;
    float targetToVolume = 0;

    // Builds the game's music object: a manager with the menu, battle, boss
    // and boss-end tracks on two looping sources routed to the music group.
    static MusicManager* Create(engine::GameObject* parent = nullptr);

    // Game track on the game source; menu out (stopped once silent when
    // `stop`) and game in over `time` seconds.
    static void CrossFadeToGame(float time, bool stop);
    // Game source out (stopped once silent when `stop`), menu in.
    static void CrossFadeToMenu(float time, bool stop);
    // Nominal volume to 0 over `time`; replaces the source's running fade.
    static void FadeOut(MusicSource& source, float time, bool stop);
    // Plays the source from the start of its clip and fades 0 to nominal;
    // replaces the source's running fade.
    static void FadeIn(MusicSource& source, float time);
    // The boss track on the game source, looping, at once, at its current volume.
    static void SetToBossMusic();
    // Starts the boss-end routine: the boss-end track once, then the game
    // track, looping.
    static void SetToBossEndMusic();
    // The same, answering the routine so that the caller can wait for it or
    // stop it (MusicManager::instance()->StopCoroutine).
    static engine::Coroutine StartBossEndMusicRoutine();
    static void Stop(MusicSource& source);

    void Awake() override;
    void OnDestroy() override;

  private:
    static engine::Routine FadeRoutine(MusicManager* self, MusicSource* source, float from,
                                       float to, float time, bool stop);
    static engine::Routine BossEndMusicRoutine(MusicManager* self);
    bool duplicate_ = false;
};

}  // namespace game
