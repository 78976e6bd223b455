/*
 * Fires a burst of rockets for as long as the input is held and the heat leaves room for another.
 * `Fire` starts one `Burst` routine, which calls the unit's `ShootCannon`; that in turn calls back
 * into `NextShootPoint` and `Launch`. `ReloadTime` serves as the heat and also selects the slot.
 */
#include "vehicles/weapon_battery.h"

#include "engine/render/sprite_renderer.h"
#include "vehicles/vehicle.h"

namespace game {

engine::GameObject* BatteryWeapon::Fire(Vehicle& unit) {
    if (!unit.BulletRoutine.IsRunning())
        unit.BulletRoutine = unit.StartCoroutine(Burst(&unit, Self<BatteryWeapon>()));
    return nullptr;
}

engine::GameObject* BatteryWeapon::NextShootPoint(Vehicle& unit) {
    int i = unit.GetCurrentShootTransformIndex(true);
    return i >= 0 && i < static_cast<int>(unit.bulletShootTransforms.size())
               ? unit.bulletShootTransforms[i].get()
               : nullptr;
}

float BatteryWeapon::Launch(engine::GameObject& point, float addAngle) {
    // The rocket leaves its rack, aimed along the rack.
    if (auto* rack = point.GetComponent<engine::SpriteRenderer>()) rack->SetEnabled(false);
    engine::Transform& t = point.transform();
    // With a parent, its rotation is used alone and `addAngle` has no effect.
    return t.parent() ? t.parent()->rotation() : t.rotation() + addAngle;
}

engine::Routine BatteryWeapon::Burst(Vehicle* unit, std::shared_ptr<BatteryWeapon> self) {
    const BulletDefinition& def = unit->BulletDef;
    // With a `maxTime` of 8 and a `perMissileTime` of 2, the last rocket may start at heat 6.
    while (unit->WantingToShoot && def.perMissileTime <= def.maxTime - unit->ReloadTime) {
        if (self->shotTimer_ <= 0) {
            unit->ShootCannon();
            // Heat is added after the shot, because the slot is chosen from the heat before it.
            unit->ReloadTime += def.perMissileTime;
            self->shotTimer_ += unit->Stats().reloadTime;
        }
        self->shotTimer_ -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    for (float waited = 0; waited < def.perMissileTime; waited += Step())
        co_await engine::WaitForFixedUpdate();
    // Further cooling is the body's.
    while (Cool(*unit, unit->ReloadTime >= def.maxTime - def.perMissileTime))
        co_await engine::WaitForFixedUpdate();
    self->shotTimer_ = 0;
    unit->BulletRoutine = engine::Coroutine();
}

}  // namespace game
