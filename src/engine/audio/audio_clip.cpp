#include "engine/audio/audio_clip.h"

#include <map>
#include <mutex>

#include "engine/audio/audio_synth.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;

// Clip names become file names: letters, digits, '_', '-' and '.', no "..".
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency > 0 ? frequency : 44100) {}

std::shared_ptr<const AudioClip> AudioClip::FromRecipe(std::string name,
                                                       const nlohmann::json& recipe,
                                                       std::string* error) {
    auto result = AudioSynth::Render(recipe);
    if (!result.ok()) {
        if (error) *error = result.error;
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(result.samples),
                                       result.sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    if (!PlainName(name)) {
        Log::Warningf("audio: \"{}\" is not a clip name", name);
        return nullptr;
    }
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(name); it != cache.end()) return it->second;
    }
    auto path = Paths::AssetsDir() / "audio" / "clips" / (std::string(name) + ".json");
    auto text = Files::Read(path);
    if (!text) {
        Log::Warningf("audio: no recipe for clip \"{}\"", name);
        return nullptr;
    }
    nlohmann::json recipe = nlohmann::json::parse(*text, nullptr, false);
    if (recipe.is_discarded()) {
        Log::Warningf("audio: the recipe of \"{}\" is not valid JSON", name);
        return nullptr;
    }
    std::string error;
    auto clip = FromRecipe(std::string(name), recipe, &error);
    if (!clip) {
        Log::Warningf("audio: the recipe of \"{}\" is refused: {}", name, error);
        return nullptr;
    }
    std::lock_guard lock(cacheMutex);
    cache.emplace(std::string(name), clip);
    return clip;
}

void AudioClip::ClearCache() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

}  // namespace engine
