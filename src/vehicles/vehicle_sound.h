#pragma once
// One-shot and looping sounds of the vehicles, by clip name, on the effects
// group. A name without a clip plays nothing (and is reported once).
#include <memory>
#include <string_view>

#include "engine/math_types.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class VehicleSound {
  public:
    // Plays the clip on a temporary object at `position`, removed when the
    // clip has played; answers its source, or nothing without a clip.
    static engine::AudioSource* PlayClipAt(std::string_view name, engine::Vector3 position,
                                           float delay = 0);
    // The clip of that name, or none (a missing one reported once per run).
    static std::shared_ptr<const engine::AudioClip> Clip(std::string_view name);
    // Puts the clip on `source` (effects group) and plays it.
    static bool PlayOn(engine::AudioSource* source, std::string_view name, bool loop);
};

}  // namespace game
