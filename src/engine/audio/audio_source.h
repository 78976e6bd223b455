#pragma once
// A sound source on a game object: plays one clip at a time on a voice of the
// mixer, routed through a mixer group (master when none is set).
//
// - Play() starts the clip from its beginning (a playing source restarts).
// - PlayDelayed(s) starts it after s seconds of game time; isPlaying() is
//   true from the call on, isWaiting() until it really starts.
// - A source that ends, is stopped, disabled or destroyed frees its voice.
// - Sound is 2D: position and roll-off do not change the level.
#include "engine/audio/audio_clip.h"
#include "engine/object.h"

namespace engine {

struct AudioMixerGroup;

class AudioSource : public Component {
  public:
    AudioSource() = default;
    explicit AudioSource(AudioClipPtr clip) : clip_(std::move(clip)) {}

    const AudioClipPtr& clip() const { return clip_; }
    // Takes effect at the next Play; a playing source keeps its sound.
    void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // playback speed, held in [0.05, 4]
    AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    void Play();
    void PlayDelayed(float seconds);
    void Stop();
    bool isPlaying() const { return state_ != State::Stopped; }
    bool isWaiting() const { return state_ == State::Waiting; }
    // Position in the clip, in seconds.
    float time() const { return float(position_); }
    // Source volume x group gains x listener volume.
    float effectiveGain() const;

    void OnDisable() override { Stop(); }

  private:
    friend class AudioMixer;
    enum class State { Stopped, Waiting, Playing };

    AudioClipPtr clip_;
    AudioClipPtr playingClip_;
    float volume_ = 1;
    bool loop_ = false;
    float pitch_ = 1;
    AudioMixerGroup* group_ = nullptr;

    State state_ = State::Stopped;
    double startAt_ = 0;   // game time of a delayed start
    double position_ = 0;  // seconds into the clip
    int voice_ = -1;
};

}  // namespace engine
