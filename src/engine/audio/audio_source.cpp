/*
 * Keeps a source's settings and play state and leaves the voices to the mixer. Volume, pitch and
 * group changes are stored first and then pushed to the mixer, if there is one. Starting a sound
 * goes through Stop, so a source gives up its old voice before it asks for another.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {
// Only looks the mixer up, never makes one; null without an engine or a mixer, and then the
// setters just store their value.
AudioMixer* Mixer() {
    return Engine::TryCurrent() ? Engine::Current().FindSystem<AudioMixer>() : nullptr;
}
}  // namespace

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (auto* m = Mixer()) m->PushGain(this);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 4.0f) : 1.0f;
    if (auto* m = Mixer()) m->PushPitch(this);
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    group_ = group;
    if (auto* m = Mixer()) m->PushGain(this);
}

float AudioSource::effectiveGain() const {
    auto* m = Mixer();
    if (!m) return volume_;
    return volume_ * m->GroupGain(group_) * m->listenerVolume();
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!isActiveAndEnabled()) {
        Log::Warningf("audio: \"{}\" cannot play while it is disabled", name());
        return;
    }
    Stop();
    if (!clip_) return;
    AudioMixer& m = AudioMixer::Current();
    m.Track(this);
    // Zero, negative, infinite and NaN delays all start the sound at once.
    if (seconds > 0 && std::isfinite(seconds)) {
        state_ = State::Waiting;
        startAt_ = Engine::Current().time().time + seconds;
    } else {
        m.StartVoice(this);
    }
}

void AudioSource::Stop() {
    if (state_ == State::Stopped) return;
    // Released while voice_ and state_ still hold their old values.
    if (auto* m = Mixer()) m->ReleaseVoice(this);
    state_ = State::Stopped;
    position_ = 0;
    voice_ = -1;
}

}  // namespace engine
