#pragma once
// The firing routines of the units' weapons, one per weapon kind that is held:
// projectile bursts (Missile, Laser), the homing-rocket rack (Battery), the
// flame, the lightning and the small-bullet gun; and the routines that show
// firing (spinning barrel, muzzle flashes, barrel kick, tracers). They run on
// the unit; `Vehicle::Shoot` starts them.
#include <string_view>

#include "engine/math_types.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class LineRenderer;
}  // namespace engine

namespace game {

class Vehicle;

class VehicleWeapons {
  public:
    // The shield seam: answers true when `node` carries a shield of a unit
    // other than `shooter` and that shield took `damage` at `point`. Set by
    // the shields; unset, no hit counts as a shield.
    using ShieldHitFn = bool (*)(engine::GameObject* node, Vehicle* shooter, engine::Vector2 point,
                                 float damage);
    static inline ShieldHitFn ShieldHit = nullptr;
    // Whether a sound name is a looping one (the small gun then plays it on its
    // own source for the whole burst). Unset: as the sound map says.
    static inline bool (*SoundLoops)(std::string_view name) = nullptr;

    static engine::Routine ShootCannonRoutine(Vehicle* self);
    static engine::Routine ShootBatteryRoutine(Vehicle* self);
    static engine::Routine FlameLogic(Vehicle* self);
    static engine::Routine LightningLogic(Vehicle* self);
    static engine::Routine SmallBulletLogic(Vehicle* self);
    static engine::Routine BulletLine(Vehicle* self, engine::LineRenderer* line,
                                      engine::Vector3 from, engine::Vector3 to);
    static engine::Routine Barrel(Vehicle* self);
    static engine::Routine Muzzles(Vehicle* self);
    static engine::Routine Cannons(Vehicle* self);

    // One small-bullet shot from the next shoot point.
    static void SmallShot(Vehicle* self);
};

}  // namespace game
