/*
 * Predicts a shot's landing point with physics queries and plain arithmetic, leaving the scene as
 * it was. The shorter overload takes the default target and the arena flag from the projectile
 * pool, then calls the longer one. That one chooses by bullet type: a ray, an angle test, or a
 * stepped flight for the remaining types. The flight relies on the selected level's gravity and
 * the fixed time step.
 */
#include "battle/shot_prediction.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/extensions.h"
#include "core/variables.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/time.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"

namespace game {

using engine::Physics2D;
using engine::Vector2;
using engine::Vector3;

namespace {

bool InMask(int mask, int layer) {
    // The range test comes before the shift because shifting by a negative amount or by 32 and
    // more is undefined; the unsigned types keep bit 31 usable.
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) & (1u << layer)) != 0;
}

float LevelGravity() {
    const Variables& vars = VehicleVariables();
    int level = Variables::SelectedLevel();
    if (level >= 0 && level < static_cast<int>(vars.levels.size()))
        return vars.levels[level].gravity;
    // A level index outside the list falls back to the gravity a default-made level has.
    return Variables::Level{}.gravity;
}

}  // namespace

float ShotPrediction::PredictTrajectory(const BulletDefinition& def, Vector3 start,
                                        Vector3 direction, int mask, const Vehicle* target) {
    ProjectilePool* pool = ProjectilePool::instance.get();
    if (!target && pool) target = pool->playerTank.get();
    return PredictTrajectory(def, start, direction, mask, target, pool && pool->pvpMode);
}

float ShotPrediction::PredictTrajectory(const BulletDefinition& def, Vector3 start,
                                        Vector3 direction, int mask, const Vehicle* target,
                                        bool pvp) {
    if (!target) return kNoHit;
    Vector3 targetPos = target->transform().position();
    Vector2 dir = direction;
    switch (def.type) {
        case BulletType::Flame: {
            auto hit = Physics2D::Raycast(start, dir, def.damageRange, mask);
            return hit ? hit.point.x - targetPos.x : kNoHit;
        }
        case BulletType::Small:
        case BulletType::Lightning: {
            // This case casts no ray, so the mask and anything standing in between play no part.
            // The target must be within 12 units in x and inside the cone.
            Vector2 v = Vector2(targetPos) - Vector2(start);
            float a = Vector2::Angle(v, dir);
            if (std::fabs(v.x) <= 12 && a < def.angleRandomization) return v.x;
            return kNoHit;
        }
        case BulletType::Laser:
        case BulletType::Battery: {
            auto hit = Physics2D::Raycast(start, dir, 20, mask);
            // When the straight ray finds nothing, a second one turned by -5 gets a chance before
            // the shot counts as a miss.
            if (!hit) hit = Physics2D::Raycast(start, Extensions::Rotate(dir, -5), 20, mask);
            return hit ? hit.point.x - targetPos.x : kNoHit;
        }
        default:
            break;
    }
    float g = def.bulletGravityScale * LevelGravity();
    float dt = engine::Time::fixedDeltaTime();
    Vector2 v = dir * def.speed;
    Vector2 p = start;
    int steps = 100;
    if (pvp) {
        steps = 50;
        // A target at rest counts as moving forward, so its shift is +1.
        p.x += target->Speed >= 0 ? 1.0f : -1.0f;
    }
    // A zero-length ray reports the oldest collider holding its point, and
    // nothing when rays may not start inside colliders.
    if (!Physics2D::queriesStartInColliders()) return kNoHit;
    // The points are tested a batch at a time: one broad-phase walk each,
    // and a hit early on spares the rest of the flight.
    constexpr int kBatch = 10;
    Vector2 points[kBatch];
    engine::Collider2D* found[kBatch];
    for (int i = 0; i < steps; i += kBatch) {
        const int n = std::min(kBatch, steps - i);
        for (int k = 0; k < n; ++k) {
            // The position uses the speed from before this step's gravity, plus the half-step
            // term. With g -10, dt 0.02 and v.y 5, y rises by 0.1 - 0.002 = 0.098, then v.y
            // becomes 4.8.
            p = p + v * dt + Vector2{0, 0.5f * g * dt * dt};
            points[k] = p;
            v.y += g * dt;
        }
        Physics2D::OverlapPoints(std::span<const Vector2>(points, static_cast<size_t>(n)),
                                 engine::Physics2D::DefaultRaycastLayers,
                                 std::span<engine::Collider2D*>(found, static_cast<size_t>(n)));
        // Points are checked in flight order, so the earliest one wins. The mask is applied to the
        // collider reported for each point, not to the query itself.
        for (int k = 0; k < n; ++k)
            if (found[k] && InMask(mask, found[k]->layer())) return points[k].x - targetPos.x;
    }
    return kNoHit;
}

}  // namespace game
