#pragma once
// A sound: mono samples in [-1, 1] at a sample rate. Clips are immutable and
// shared; sources hold them by shared pointer.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    // A clip of that many samples' length whose samples were never made
    // (headless runs time sounds but never hear them).
    static std::shared_ptr<const AudioClip> Silent(std::string name, size_t frames, int frequency);

    // The clip made from assets/audio/clips/<name>.json, rendered once and
    // kept, in memory and in the disk cache (engine/disk_cache.h) for the
    // next start; headless, only measured. Nothing (and one log line) when
    // the recipe is missing or bad, or when the name is not a plain file name.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    // Renders a recipe held in memory; nothing (and the reason) when it is bad.
    static std::shared_ptr<const AudioClip> FromRecipe(std::string name,
                                                       const nlohmann::json& recipe,
                                                       std::string* error = nullptr);
    // Forgets the clips Load has kept (the assets folder changed).
    static void ClearCache();

    const std::string& name() const { return name_; }
    // Seconds.
    float length() const { return frequency_ > 0 ? float(frames_) / float(frequency_) : 0; }
    int frequency() const { return frequency_; }
    // The samples held (none for a silent clip).
    int samples() const { return int(samples_.size()); }
    const std::vector<float>& data() const { return samples_; }

  private:
    std::string name_;
    std::vector<float> samples_;
    int frequency_;
    size_t frames_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
