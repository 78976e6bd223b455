#pragma once
// The records of live projectiles: the pooled set a projectile belongs to, the
// record of one projectile in flight, and the component that ties a
// projectile object to its record.
#include <memory>

#include "core/bullet_definition.h"
#include "engine/object.h"

namespace game {

class GuidedMissileBehaviour;

// One pooled projectile set; all four objects are inactive while pooled.
struct BulletObject {
    engine::Ref<engine::GameObject> bullet;              // the projectile
    engine::Ref<engine::GameObject> shootParticles;      // shown at the muzzle
    engine::Ref<engine::GameObject> tankHitExplosion;    // at an impact on a unit
    engine::Ref<engine::GameObject> groundHitExplosion;  // at an impact on the ground
};

// One projectile in flight.
struct Bullet {
    BulletObject bulletObject;
    engine::Ref<engine::GameObject> transform;  // the projectile object
    engine::Ref<engine::GameObject> owner;      // the unit that fired it
    float damage = 0;
    float startX = 0;  // x of the shoot point, for the fall-off with distance
    BulletDefinition definition;
    int cacheIndex = 0;  // pool to return to; -1 destroys the object instead
    int hitMask = 0;
    bool explodeDelayed = false;
    engine::Ref<GuidedMissileBehaviour> guidedMissile;
    // Set when the record is spent, so its set goes back to the pool once.
    bool spent = false;
};

// On each projectile object: the record flying on it now.
class BulletContainer : public engine::Component {
  public:
    // Shared with the battle's list of live projectiles.
    std::shared_ptr<::game::Bullet> Bullet;
};

}  // namespace game
