#pragma once
// Where a shot fired now would end up relative to a target, without firing:
// the target-relative x of the predicted hit, or kNoHit when it cannot reach.
// Ballistic stepping for shells, rays for beams and flames, an aim cone for
// the short-range guns.
#include <limits>

#include "core/bullet_definition.h"
#include "engine/math_types.h"

namespace game {

class Vehicle;

class ShotPrediction {
  public:
    static constexpr float kNoHit = std::numeric_limits<float>::max();

    // `target` none: the player's tank of the running battle (no hit without
    // one). `pvp` selects the arena's shorter, shifted stepping.
    static float PredictTrajectory(const BulletDefinition& bulletDef, engine::Vector3 start,
                                   engine::Vector3 direction, int mask, const Vehicle* target,
                                   bool pvp);
    // The same with the mode and default target of the running battle.
    static float PredictTrajectory(const BulletDefinition& bulletDef, engine::Vector3 start,
                                   engine::Vector3 direction, int mask,
                                   const Vehicle* target = nullptr);
};

}  // namespace game
