#pragma once
// One wheel or guide roller that a track strip passes: the strip runs through
// a point on it for each of its angles.
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class ChainWayPoint : public engine::Component {
  public:
    // Degrees, measured from straight up toward +x; one strip point each.
    std::vector<float> pointAngles;
    // Wheel radius at which the strip's inner edge lies.
    float offset = 0.15f;

    // Local position + the angle's direction x offset (or x offset + length).
    // Zero for an index outside `pointAngles`.
    engine::Vector3 GetInnerCoordinates(int i) const;
    engine::Vector3 GetOuterCoordinates(int i, float length) const;
};

}  // namespace game
