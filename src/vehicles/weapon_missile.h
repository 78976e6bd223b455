#pragma once
// Missile and laser: a burst of projectiles, one every `perMissileTime`,
// spread by `angleRandomization`, until released or at the heat limit.
#include "vehicles/weapon.h"

namespace game {

class MissileWeapon final : public Weapon {
  public:
    explicit MissileWeapon(BulletType type) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;
    void Tick(Vehicle& unit, float dt) override;

  private:
    static engine::Routine Burst(Vehicle* unit, std::shared_ptr<MissileWeapon> self);

    float shotTimer_ = 0;  // kept between bursts
};

}  // namespace game
