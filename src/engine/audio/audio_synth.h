#pragma once
// Sound clips made from recipes: layers of oscillators and noise, each with a
// pitch sweep, an envelope and an optional filter, summed into one mono
// signal. The same recipe always gives the same samples (noise comes from a
// seeded generator). The format is described in assets/audio/README.md.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

class AudioSynth {
  public:
    static constexpr int kDefaultSampleRate = 44100;
    // Longest clip a recipe may ask for, in seconds.
    static constexpr double kMaxDuration = 600.0;

    struct Result {
        std::vector<float> samples;  // mono, [-1, 1]
        size_t frames = 0;           // the clip's length in samples, even when not rendered
        int sampleRate = kDefaultSampleRate;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    // Renders a recipe. A malformed recipe answers no samples and the reason.
    // Without `samples`, only checks the recipe and measures the clip.
    static Result Render(const nlohmann::json& recipe, bool samples = true);
    // Changes whenever the same recipe would render different samples.
    static constexpr const char* kVersion = "synth-2";
};

}  // namespace engine
