#pragma once
// The sound output, shared by the whole process. Each voice is a channel of
// SDL_mixer that plays a looping chunk of silence; an effect registered on
// the channel overwrites that silence with the clip, resampled on the fly for
// its pitch and scaled by its gain. That gives float gains (dB levels far
// below the library's 128 volume steps) and live pitch changes.
//
// When no device opens (headless, no sound card) nothing here is called and
// the mixer keeps its books alone.
#include <atomic>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::detail {

struct VoiceSlot {
    std::atomic<float> gain{0};
    std::atomic<float> pitch{1};
    // Written only while the voice's channel is halted; read by the audio thread.
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip samples
    bool loop = false;
};

// Renders `frames` interleaved frames of `channels` at `outputRate` from a
// voice, overwriting `out`, and advances its position. Past the end of a clip
// that does not loop it writes silence.
void RenderVoice(VoiceSlot& voice, float* out, int frames, int channels, int outputRate);

class AudioDevice {
  public:
    static constexpr int kChannels = 66;

    static AudioDevice& Instance();
    // Opens the output on first call (never when headless); answers whether it is open.
    bool Open();
    bool isOpen() const { return open_; }

    void Start(int channel, std::shared_ptr<const AudioClip> clip, double startSeconds, bool loop,
               float gain, float pitch);
    void Stop(int channel);
    void SetGain(int channel, float gain);
    void SetPitch(int channel, float pitch);

  private:
    AudioDevice() = default;
    static void Effect(int channel, void* stream, int length, void* self);

    bool tried_ = false;
    bool open_ = false;
    int rate_ = 44100;
    int channels_ = 2;
    bool floatFormat_ = false;
    std::vector<unsigned char> silence_;
    void* silentChunk_ = nullptr;  // Mix_Chunk
    VoiceSlot slots_[kChannels];
};

}  // namespace engine::detail
