#pragma once
// Cannon and grenade: one projectile per press once reloaded; the reload
// counts down every frame, with its lights and a sound when done.
#include "vehicles/weapon.h"

namespace game {

class CannonWeapon final : public Weapon {
  public:
    // Added to the unit's reload time at every shot (s).
    static constexpr float kReloadMargin = 0.15f;

    explicit CannonWeapon(BulletType type) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;
    void Tick(Vehicle& unit, float dt) override;
};

}  // namespace game
