#pragma once
// The game's one audio mixer: a tree of groups whose levels are exposed as
// named parameters in decibels, the global listener volume, and the voices
// the sources play on.
//
// - A voice's gain is source volume x the gains of its group and every group
//   above it x the listener volume; a group's gain is 10^(dB/20) of its level.
//   Levels are held in [-80, 20] dB.
// - 64 voices for effects, plus 2 kept for the music groups' sources, so
//   two music tracks can cross-fade however busy the effects are. A sound
//   started while every voice is busy is dropped.
// - Voices advance on the real clock, as the speakers do; delayed starts
//   wait on the game clock.
// - Without a sound device every rule holds the same, only nothing is heard.
//
// The layout comes from assets/audio/mixer.json; the built-in one matches it:
//   Master
//     Music    "MusicVolume"   (music voices)
//     Engine   "EngineVolume"
//     Effects  "EffectsVolume"
//     UI
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"

namespace engine {

class AudioSource;

struct AudioMixerGroup {
    std::string name;
    AudioMixerGroup* parent = nullptr;
    std::string parameter;  // exposed level name; empty when not exposed
    float decibels = 0;
    bool music = false;  // its sources take the kept music voices first
};

class AudioMixer : public System {
  public:
    static constexpr int kEffectVoices = 64;
    static constexpr int kMusicVoices = 2;
    static constexpr int kVoices = kEffectVoices + kMusicVoices;
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    AudioMixer();
    ~AudioMixer() override;

    // The mixer of the current engine (made on first use).
    static AudioMixer& Current();

    AudioMixerGroup* FindGroup(std::string_view name) const;
    AudioMixerGroup* master() const { return groups_.front().get(); }
    // Adds a group (under master when no parent is given).
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent = nullptr,
                              std::string parameter = "", bool music = false);

    // Exposed levels in dB. False (and a log line) for an unknown name.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;

    static float DecibelsToGain(float decibels);
    // The gain of a group with all groups above it; master's for null.
    float GroupGain(const AudioMixerGroup* group) const;

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);

    bool deviceOpen() const { return deviceOpen_; }
    // Voices sounding now (waiting delayed starts not counted).
    int activeVoices() const;
    // The voice a source sounds on, or -1.
    int VoiceOf(const AudioSource* source) const;

    // Starts due delayed sounds and retires the ones that ended.
    void OnInput() override;

  private:
    friend class AudioSource;
    bool StartVoice(AudioSource* source);
    void ReleaseVoice(AudioSource* source);
    void PushGain(AudioSource* source);
    void PushPitch(AudioSource* source);
    void PushAllGains();
    void Track(AudioSource* source);
    void LoadLayout();

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::array<Ref<AudioSource>, kVoices> voices_;
    std::array<bool, kVoices> busy_{};       // the device channel is in use
    std::vector<Ref<AudioSource>> tracked_;  // waiting or sounding
    float listenerVolume_ = 1;
    bool deviceOpen_ = false;
    double lastRealtime_ = 0;
    bool droppedLogged_ = false;
};

// The ears of the scene; only the volume is modelled (sound is 2D).
class AudioListener {
  public:
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
