/*
 * Launches projectiles one after another while the trigger is held. Fire starts Burst as a
 * coroutine unless one runs; each shot there adds its interval to the unit's heat, and the burst
 * ends on release or at maxTime. Burst then cools only down to a share of the limit, and Tick
 * handles cooling while released.
 */
#include "vehicles/weapon_missile.h"

#include "engine/mathf.h"
#include "engine/random.h"
#include "vehicles/vehicle.h"

namespace game {

engine::GameObject* MissileWeapon::Fire(Vehicle& unit) {
    if (!unit.BulletRoutine.IsRunning())
        unit.BulletRoutine = unit.StartCoroutine(Burst(&unit, Self<MissileWeapon>()));
    return nullptr;
}

void MissileWeapon::Tick(Vehicle& unit, float dt) {
    CoolWhileReleased(unit, dt);
}

engine::Routine MissileWeapon::Burst(Vehicle* unit, std::shared_ptr<MissileWeapon> self) {
    const BulletDefinition& def = unit->BulletDef;
    while (unit->WantingToShoot && unit->ReloadTime < def.maxTime) {
        if (self->shotTimer_ <= 0) {
            float a = def.angleRandomization;
            // With an angleRandomization of 5, random values of 0, 0.5 and 1 give angles of -5, 0
            // and 5.
            unit->ShootCannon(engine::Mathf::Lerp(-a, a, engine::Random::value()));
            // Adding the interval instead of setting it keeps the overshoot: at an interval of
            // 0.25 and steps of 0.1 the timer falls to -0.05, and the next shot sets it to 0.20,
            // which holds the average rate.
            self->shotTimer_ += def.perMissileTime;
            unit->ReloadTime += def.perMissileTime;
        }
        self->shotTimer_ -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    // The rest of the cooling is the frame's, while released.
    while (Cool(*unit, unit->ReloadTime >= kResumeHeatShare * def.maxTime))
        co_await engine::WaitForFixedUpdate();
    unit->BulletRoutine = engine::Coroutine();
}

}  // namespace game
