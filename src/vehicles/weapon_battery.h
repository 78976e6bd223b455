#pragma once
// The rocket rack: homing rockets one per `Stats.reloadTime`, each from the
// rack slot the heat points at, `perMissileTime` of heat apiece.
#include "vehicles/weapon.h"

namespace game {

class BatteryWeapon final : public Weapon {
  public:
    explicit BatteryWeapon(BulletType type = BulletType::Battery) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;
    engine::GameObject* NextShootPoint(Vehicle& unit) override;
    float Launch(engine::GameObject& point, float addAngle) override;

  private:
    static engine::Routine Burst(Vehicle* unit, std::shared_ptr<BatteryWeapon> self);

    float shotTimer_ = 0;
};

}  // namespace game
