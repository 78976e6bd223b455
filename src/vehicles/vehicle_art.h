#pragma once
// Sprite lookup for the vehicles: an empty name means "none" and is not an error.
#include <memory>
#include <string_view>

#include "engine/render/art.h"

namespace game {

class VehicleArt {
  public:
    static std::shared_ptr<engine::Sprite> GetSprite(std::string_view name) {
        return name.empty() ? nullptr : engine::Art::GetSprite(name);
    }
};

}  // namespace game
