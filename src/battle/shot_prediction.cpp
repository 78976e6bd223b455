#include "battle/shot_prediction.h"

#include <cmath>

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
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) & (1u << layer)) != 0;
}

float LevelGravity() {
    const Variables& vars = VehicleVariables();
    int level = Variables::SelectedLevel();
    if (level >= 0 && level < static_cast<int>(vars.levels.size()))
        return vars.levels[level].gravity;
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
            Vector2 v = Vector2(targetPos) - Vector2(start);
            float a = Vector2::Angle(v, dir);
            if (std::fabs(v.x) <= 12 && a < def.angleRandomization) return v.x;
            return kNoHit;
        }
        case BulletType::Laser:
        case BulletType::Battery: {
            auto hit = Physics2D::Raycast(start, dir, 20, mask);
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
        p.x += target->Speed >= 0 ? 1.0f : -1.0f;
    }
    for (int i = 0; i < steps; ++i) {
        p = p + v * dt + Vector2{0, 0.5f * g * dt * dt};
        auto hit = Physics2D::Linecast(p, p);
        if (hit && InMask(mask, hit.collider->layer())) return p.x - targetPos.x;
        v.y += g * dt;
    }
    return kNoHit;
}

}  // namespace game
