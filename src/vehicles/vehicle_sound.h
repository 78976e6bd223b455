#pragma once
// The vehicles' sounds, by their names in the game's sound map, on the map's
// effects group (the engine loop on its engine group).
#include <string_view>

#include "engine/math_types.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace game {

class VehicleSound {
  public:
    // Plays the named sound on a temporary object at `position`, removed when
    // it has played; answers its source, or nothing for a name without a clip.
    static engine::AudioSource* PlayClipAt(std::string_view name, engine::Vector3 position,
                                           float delay = 0);
    // Puts the named sound on `source` (effects group) and plays it, looping
    // when asked; false when the map has no clip of that name.
    static bool PlayOn(engine::AudioSource* source, std::string_view name, bool loop);
    // Puts the engine loop on `source`, on the engine group: a sound-map name
    // or a clip name; false when there is no such clip.
    static bool SetEngineLoop(engine::AudioSource* source, std::string_view name);
};

}  // namespace game
