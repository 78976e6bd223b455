#pragma once
// Weapon sounds by name, on the effects group. Goes through the vehicles'
// sound player until the battle's sound map takes over (`Player` replaces it;
// tests listen through it too).
#include <string_view>

#include "engine/math_types.h"

namespace engine {
class AudioSource;
}

namespace game {

class WeaponSound {
  public:
    using PlayerFn = engine::AudioSource* (*)(std::string_view name, engine::Vector3 position);
    static inline PlayerFn Player = nullptr;
    // Plays `name` once at `position`; answers the source, or none.
    static engine::AudioSource* PlayAt(std::string_view name, engine::Vector3 position);
};

}  // namespace game
