#pragma once
// Sound control on the game's one mixer: the sound switch (the listener
// volume, mirrored in the engine preference "audioOn"), the levels of the
// music, engine and effects channels in decibels, and the ducking of music
// and game sounds while an interface sound plays.
//
// The routines are started by their callers on a component of their choice
// and end with it. Several ducks may overlap; each keeps its own schedule,
// so the first to end brings the levels back while another still plays.
#include <string>

#include "engine/routine.h"

namespace game {

class AudioManager {
  public:
    static constexpr float kNormalDecibels = 0;
    static constexpr float kDuckedDecibels = -20;
    static constexpr float kSilentDecibels = -80;
    // Seconds the music takes to duck and to come back.
    static constexpr float kDuckFadeSeconds = 0.5f;

    AudioManager() = delete;

    // "MusicVolume" to `to` dB.
    static void SetMusicTo(float to);
    // "EngineVolume" and "EffectsVolume" to `to` dB.
    static void SetGameAudioTo(float to);
    // Music level from where it is now to `to` dB over `length` seconds of
    // real time (it goes on while the game is paused), set at the end of
    // every frame; exactly `to` at the end.
    static engine::Routine FadeMusicTo(float to, float length);
    // Ducks music (over 0.5 s) and game sounds to -20 dB, plays `clipName` on
    // the interface group, waits the clip's length (game time), then brings
    // game sounds and music (over 0.5 s) back to 0 dB. A sound the map lacks
    // counts as lasting 0 s, so the levels always come back.
    static engine::Routine FadeMusicForSound(std::string clipName);
    // The level-up jingle: FadeMusicForSound("tankLevelUp").
    static engine::Routine AllUpgradedSound();

    // The "audioOn" preference (missing counts as on) reads 1.
    static bool IsSoundOn();
    // Listener volume 1 and "audioOn" = 1.
    static void SetSoundOn();
    // Listener volume 0 and "audioOn" = 0.
    static void SetSoundOff();
    static void ToggleSound();

    // Lets the profile switch sound on at the very first start
    // (PlayerDataManager::SetSoundOn). Called once while the game starts.
    static void Register();
};

}  // namespace game
