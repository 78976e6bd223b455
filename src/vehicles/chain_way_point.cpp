/*
 * Turns a way point's angles into strip points, in the coordinates of the way point's parent.
 */
#include "vehicles/chain_way_point.h"

#include <cmath>

namespace game {

namespace {
// Sine gives x and cosine y, so 0 degrees is (0, 1) and 90 is (1, 0).
engine::Vector3 Direction(float degrees) {
    float a = degrees * 0.017453292f;
    return {std::sin(a), std::cos(a), 0};
}
}  // namespace

engine::Vector3 ChainWayPoint::GetInnerCoordinates(int i) const {
    if (i < 0 || i >= static_cast<int>(pointAngles.size())) return {};
    return transform().localPosition() + Direction(pointAngles[i]) * offset;
}

engine::Vector3 ChainWayPoint::GetOuterCoordinates(int i, float length) const {
    if (i < 0 || i >= static_cast<int>(pointAngles.size())) return {};
    return transform().localPosition() + Direction(pointAngles[i]) * (offset + length);
}

}  // namespace game
