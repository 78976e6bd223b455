#pragma once
// Impacts of projectiles: sound, particles, camera kick, the blast that pushes
// the vehicles around the impact, the damage-range marker, the direct damage,
// hats knocked off by heavy hits, the delayed blast of grenades and rockets,
// and the list of burning vehicles.
#include <memory>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicles/bullet.h"

namespace game {

class ForceField;
class ProjectilePool;
class Vehicle;

class Impacts {
  public:
    // Resolves one impact; `targetVehicle` may be none.
    static void BulletExplosion(ProjectilePool& pool, bool hitGround, bool spawnParticles,
                                bool drawBlastWaveParticles, bool fullHit,
                                const std::shared_ptr<Bullet>& bullet, Vehicle* targetVehicle);
    // Waits the weapon's explosion delay, then blasts only while the record is
    // armed, unspent and its object alive.
    static engine::Routine BulletExplosionRoutine(ProjectilePool* pool, bool hitGround,
                                                  bool spawnParticles, bool drawBlastWaveParticles,
                                                  bool fullHit, std::shared_ptr<Bullet> bullet,
                                                  engine::Ref<Vehicle> target);
    static void BulletExplosionDelayed(ProjectilePool& pool, bool hitGround, bool spawnParticles,
                                       bool drawBlastWaveParticles,
                                       const std::shared_ptr<Bullet>& bullet);
    // The damage `bullet` deals to the vehicle at `tank`; records the kill credit.
    static float DoDamage(const ProjectilePool* pool, const Bullet& bullet,
                          engine::GameObject* tank, bool fullHit);
    static void CheckHatRagdoll(const ProjectilePool* pool, Vehicle* owner, float damage);
    static engine::Routine DoDamageRangeAnimation(engine::Ref<engine::GameObject> damageRange,
                                                  float damageRangeSize);
    static void SetTankOnFire(ProjectilePool& pool, Vehicle* v, bool onFire);

    // The shield seam: a shield on `vehicle` takes a hit of `damage` at
    // `point`. Set by the shields; unset, shields absorb nothing.
    static inline void (*AbsorbOnShield)(Vehicle* vehicle, engine::Vector2 point,
                                         float damage) = nullptr;
};

}  // namespace game
