#include "vehicles/weapon_cannon.h"

#include "vehicles/vehicle.h"
#include "vehicles/vehicle_sound.h"

namespace game {

engine::GameObject* CannonWeapon::Fire(Vehicle& unit) {
    engine::GameObject* fired = nullptr;
    if (unit.ReloadTime <= 0) {
        unit.ReloadTime = unit.Stats().reloadTime + kReloadMargin;
        fired = unit.ShootCannon();
    }
    // One press fires at most once: a held button fires again at the next
    // call after the reload.
    unit.WantingToShoot = false;
    return fired;
}

void CannonWeapon::Tick(Vehicle& unit, float dt) {
    float before = unit.ReloadTime;
    unit.ReloadTime -= dt;
    if (before > 0 && unit.ReloadTime <= 0)
        VehicleSound::PlayClipAt("tankGunReloaded", unit.transform().position());
    unit.ShowReloadLights();
}

}  // namespace game
