/*
 * Opens the sound output once and plays each voice on its own SDL_mixer channel. Start fills a
 * channel's slot and registers Effect on it; from then on the audio thread calls Effect, which has
 * RenderVoice write the sound over the channel's silence. The two sides share the slots: gain and
 * pitch are atomic and may change while a voice sounds, the other fields only change after the
 * channel is halted.
 */
#include "engine/audio/detail/audio_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/command_line.h"
#include "engine/log.h"

namespace engine::detail {

// Steps through the clip at a fractional position and blends the two nearest samples. A clip of
// 22050 Hz at pitch 1 on a 44100 output steps by 0.5, so each clip sample spans two frames.
void RenderVoice(VoiceSlot& v, float* out, int frames, int channels, int outputRate) {
    const AudioClip* clip = v.clip.get();
    const int n = clip ? clip->samples() : 0;
    if (n == 0 || outputRate <= 0) {
        std::fill(out, out + size_t(frames) * channels, 0.0f);
        return;
    }
    const float* data = clip->data().data();
    // Gain and pitch are read once per call, so a change is heard from the next block on.
    const float gain = v.gain.load(std::memory_order_relaxed);
    const double step =
        double(v.pitch.load(std::memory_order_relaxed)) * clip->frequency() / outputRate;
    double pos = v.position;
    for (int f = 0; f < frames; ++f) {
        if (pos >= n) {
            if (v.loop) {
                // Keeps the overshoot, so the loop stays in time: position 100.5 in a clip of 100
                // samples goes on at 0.5.
                pos = std::fmod(pos, double(n));
            } else {
                std::fill(out + size_t(f) * channels, out + size_t(frames) * channels, 0.0f);
                pos = n;
                break;
            }
        }
        int i = int(pos);
        double frac = pos - i;
        float a = data[i];
        // The last sample blends into the first when looping, which avoids a click at the seam,
        // and into silence otherwise.
        float b = i + 1 < n ? data[i + 1] : (v.loop ? data[0] : 0.0f);
        float s = float(a + (b - a) * frac) * gain;
        for (int c = 0; c < channels; ++c) out[size_t(f) * channels + c] = s;
        pos += step;
    }
    v.position = pos;
}

AudioDevice& AudioDevice::Instance() {
    static AudioDevice device;
    return device;
}

bool AudioDevice::Open() {
    // One attempt per process: a failure is remembered and not tried again.
    if (tried_) return open_;
    tried_ = true;
    if (CommandLine::Current().headless) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warningf("audio: no sound output ({}); playing silently", SDL_GetError());
        return false;
    }
    // No format changes allowed: SDL converts to the device, we always mix S16 stereo.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        Log::Warningf("audio: the sound output did not open ({}); playing silently",
                      Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate > 0 ? rate : 44100;
    channels_ = channels > 0 ? channels : 2;
    floatFormat_ = format == AUDIO_F32SYS;
    if (!floatFormat_ && format != AUDIO_S16SYS) {
        Log::Warningf("audio: unexpected output format {:#x}; playing silently", format);
        Mix_CloseAudio();
        return false;
    }
    Mix_AllocateChannels(kChannels);
    silence_.assign(size_t(1024) * channels_ * (floatFormat_ ? 4 : 2), 0);
    // The chunk points into silence_ without copying it, so the vector must not be resized or
    // freed while the chunk is in use.
    silentChunk_ = Mix_QuickLoad_RAW(silence_.data(), Uint32(silence_.size()));
    if (!silentChunk_) {
        Log::Warningf("audio: {}; playing silently", Mix_GetError());
        Mix_CloseAudio();
        return false;
    }
    // Set last, so Start and Stop do nothing until the channels and the silent chunk are ready.
    open_ = true;
    return true;
}

void AudioDevice::Effect(int channel, void* stream, int length, void* self) {
    auto* dev = static_cast<AudioDevice*>(self);
    if (channel < 0 || channel >= kChannels) return;
    const int bytesPerSample = dev->floatFormat_ ? 4 : 2;
    // The length is in bytes: 4096 bytes of 16-bit stereo are 1024 frames.
    const int frames = length / (bytesPerSample * dev->channels_);
    // Kept between calls, so the audio thread rarely has to allocate.
    thread_local std::vector<float> buffer;
    buffer.resize(size_t(frames) * dev->channels_);
    RenderVoice(dev->slots_[channel], buffer.data(), frames, dev->channels_, dev->rate_);
    if (dev->floatFormat_) {
        std::memcpy(stream, buffer.data(), buffer.size() * sizeof(float));
    } else {
        auto* out = static_cast<Sint16*>(stream);
        // Clamped before the conversion, as a gain above 1 can push samples past what 16 bits
        // hold.
        for (size_t i = 0; i < buffer.size(); ++i)
            out[i] = Sint16(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
    }
}

void AudioDevice::Start(int channel, std::shared_ptr<const AudioClip> clip, double startSeconds,
                        bool loop, float gain, float pitch) {
    if (!open_ || channel < 0 || channel >= kChannels) return;
    Mix_HaltChannel(channel);  // the audio thread no longer reads the slot
    VoiceSlot& v = slots_[channel];
    // Has to come before the clip is moved from on the next line. Seconds become clip samples: 2 s
    // at 22050 Hz is 44100.
    v.position = clip ? std::max(0.0, startSeconds) * clip->frequency() : 0;
    v.clip = std::move(clip);
    v.loop = loop;
    v.gain.store(gain);
    v.pitch.store(pitch);
    // The channel itself stays at full volume; the level is applied in RenderVoice.
    Mix_Volume(channel, MIX_MAX_VOLUME);
    // The silence loops without end, so a finished clip does not end the channel; it stays in use
    // until Stop.
    if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(silentChunk_), -1) < 0) return;
    // Halting a channel drops its effects, so the effect is registered anew at each start.
    Mix_RegisterEffect(channel, &AudioDevice::Effect, nullptr, this);
}

void AudioDevice::Stop(int channel) {
    if (!open_ || channel < 0 || channel >= kChannels) return;
    // Halted first, so the audio thread is done with the clip before this reference to it is let
    // go.
    Mix_HaltChannel(channel);
    slots_[channel].clip.reset();
}

void AudioDevice::SetGain(int channel, float gain) {
    if (channel >= 0 && channel < kChannels) slots_[channel].gain.store(gain);
}

void AudioDevice::SetPitch(int channel, float pitch) {
    if (channel >= 0 && channel < kChannels) slots_[channel].pitch.store(pitch);
}

}  // namespace engine::detail
