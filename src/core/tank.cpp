#include "core/tank.h"

#include "engine/mathf.h"

namespace game {

TankProgression::Stats TankProgression::GetStep(int level, int maxLevel) const {
    // A zero top level would divide 0 by 0; treat every level above 0 as the top.
    float t = maxLevel > 0 ? static_cast<float>(level) / static_cast<float>(maxLevel)
                           : (level > 0 ? 1.0f : 0.0f);
    auto lerp = [t](float a, float b) { return engine::Mathf::Lerp(a, b, t); };
    Stats s;
    s.damage = lerp(minStep.damage, maxStep.damage);
    s.reloadTime = lerp(minStep.reloadTime, maxStep.reloadTime);
    s.health = lerp(minStep.health, maxStep.health);
    s.acceleration = lerp(minStep.acceleration, maxStep.acceleration);
    s.maxSpeed = lerp(minStep.maxSpeed, maxStep.maxSpeed);
    s.brake = lerp(minStep.brake, maxStep.brake);
    s.dps = lerp(minStep.dps, maxStep.dps);
    return s;
}

}  // namespace game
