#pragma once
// Small clips and maps for the sound tests: a sine tone of a given length,
// cheap to render, and a map holding such clips under chosen names.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "ui/audio_map.h"

namespace audiotest {

inline engine::AudioClipPtr Tone(const std::string& name, double seconds, double hz = 440) {
    nlohmann::json recipe = {{"sampleRate", 8000},
                             {"duration", seconds},
                             {"layers", {{{"wave", "sine"}, {"frequency", hz}, {"volume", 0.5}}}}};
    return engine::AudioClip::FromRecipe(name, recipe);
}

inline game::AudioMap::AudioClipWithVolume Entry(const std::string& clipName, double seconds,
                                                 float volume = 1, bool loop = false) {
    return {Tone(clipName, seconds), volume, loop};
}

// Installs a map for the test and takes it away again.
class ScopedMap {
  public:
    ScopedMap() : map_(std::make_shared<game::AudioMap>()) { game::AudioMap::SetInstance(map_); }
    ~ScopedMap() { game::AudioMap::SetInstance(nullptr); }
    game::AudioMap& operator*() const { return *map_; }
    game::AudioMap* operator->() const { return map_.get(); }
    game::AudioMap* get() const { return map_.get(); }

  private:
    std::shared_ptr<game::AudioMap> map_;
};

}  // namespace audiotest
