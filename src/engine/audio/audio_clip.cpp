/*
 * Turns named JSON recipes into shared audio clips. Load checks the name, looks in the memory
 * cache, then reads and parses the recipe and hands it to Make. Make either measures the sound
 * (headless), unpacks a disk cache entry, or renders through FromRecipe and stores the result.
 * Failures come back as null and are not cached, so a later Load tries again.
 */
#include "engine/audio/audio_clip.h"

#include <map>
#include <mutex>

#include <cstring>

#include "engine/audio/audio_synth.h"
#include "engine/command_line.h"
#include "engine/disk_cache.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {
// Guards `cache`; Load holds it for the lookup and the insertion but not while reading or
// rendering, so a slow render does not block other callers.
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
// Sample rate and samples, as the disk cache keeps them.
std::string Pack(const AudioClip& clip) {
    // Four bytes of rate, then the raw floats in the machine's own byte order: 1000 samples take
    // 4004 bytes. Unpack must change together with this layout.
    std::string out(4 + clip.data().size() * sizeof(float), '\0');
    int32_t rate = clip.frequency();
    std::memcpy(out.data(), &rate, 4);
    std::memcpy(out.data() + 4, clip.data().data(), clip.data().size() * sizeof(float));
    return out;
}

std::shared_ptr<const AudioClip> Unpack(std::string name, const std::string& bytes) {
    // A damaged entry gives null, which makes Make render the clip again and store it under the
    // same key.
    if (bytes.size() < 4 || (bytes.size() - 4) % sizeof(float) != 0) return nullptr;
    int32_t rate = 0;
    std::memcpy(&rate, bytes.data(), 4);
    if (rate < 8000 || rate > 96000) return nullptr;
    std::vector<float> samples((bytes.size() - 4) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + 4, samples.size() * sizeof(float));
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), rate);
}

// A clip for Load: measured only when headless, else from the disk cache or
// rendered (and cached).
std::shared_ptr<const AudioClip> Make(std::string name, const nlohmann::json& recipe,
                                      std::string* error) {
    if (CommandLine::Current().headless) {
        auto r = AudioSynth::Render(recipe, false);
        if (!r.ok()) {
            if (error) *error = r.error;
            return nullptr;
        }
        return AudioClip::Silent(std::move(name), r.frames, r.sampleRate);
    }
    // The key covers the recipe and the synthesizer's version, so a change to either misses the
    // old entry.
    const uint64_t key = DiskCache::Hash(recipe.dump(), DiskCache::Hash(AudioSynth::kVersion));
    // `name` is copied here because a failed unpack still needs it for the render below.
    if (auto bytes = DiskCache::Load("clip", key))
        if (auto clip = Unpack(name, *bytes)) return clip;
    auto clip = AudioClip::FromRecipe(std::move(name), recipe, error);
    if (clip) DiskCache::Store("clip", key, Pack(*clip));
    return clip;
}

}  // namespace

// Members initialize in declaration order, so frames_ counts samples_ after the move has filled
// it.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(samples_.size()) {}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, size_t frames, int frequency) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<float>{}, frequency);
    // length() divides frames_, not the sample count: 22050 frames at 44100 last 0.5 seconds
    // although samples() is 0.
    clip->frames_ = frames;
    return clip;
}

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
    // The last argument turns parse exceptions off; bad text gives a discarded value instead.
    nlohmann::json recipe = nlohmann::json::parse(*text, nullptr, false);
    if (recipe.is_discarded()) {
        Log::Warningf("audio: the recipe of \"{}\" is not valid JSON", name);
        return nullptr;
    }
    std::string error;
    auto clip = Make(std::string(name), recipe, &error);
    if (!clip) {
        Log::Warningf("audio: the recipe of \"{}\" is refused: {}", name, error);
        return nullptr;
    }
    std::lock_guard lock(cacheMutex);
    // If two threads made the same clip at once, emplace keeps the first, and the second caller
    // still gets its own working copy.
    cache.emplace(std::string(name), clip);
    return clip;
}

void AudioClip::ClearCache() {
    std::lock_guard lock(cacheMutex);
    // Clips still held by shared pointers live on, and disk cache entries stay.
    cache.clear();
}

}  // namespace engine
