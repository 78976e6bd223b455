#pragma once
// Weapon sounds by name through the sound map, on its effects group.
// `Player` replaces the one-shot path (tests listen through it).
#include <string_view>

#include "engine/math_types.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class WeaponSound {
  public:
    using PlayerFn = engine::AudioSource* (*)(std::string_view name, engine::Vector3 position);
    static inline PlayerFn Player = nullptr;
    // Plays `name` once at `position`; answers the source, or none.
    static engine::AudioSource* PlayAt(std::string_view name, engine::Vector3 position);
    // A looping play of `name` on a new object under `parent` (none: the
    // scene root); the caller stops it and destroys the object.
    static engine::AudioSource* PlayLoop(std::string_view name, engine::GameObject* parent);
    // Puts `name` on `source` and plays it.
    static void PlayOn(engine::AudioSource* source, std::string_view name);
    // Whether the map's entries of `name` loop.
    static bool Loops(std::string_view name);
};

}  // namespace game
