#pragma once
// The flame: while held, a circle cast from the nozzle that grows in reach,
// burning projectiles in its way and the first unit or shield behind them.
#include <vector>

#include "engine/physics/physics2d.h"
#include "vehicles/weapon.h"

namespace game {

class FlameWeapon final : public Weapon {
  public:
    static constexpr float kRadius = 1.5f;
    // The reach grows from the first to the second over the routine's time (Lerp by s).
    static constexpr float kReachStart = 1, kReachEnd = 10;

    explicit FlameWeapon(BulletType type = BulletType::Flame) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;

  private:
    static engine::Routine Burn(Vehicle* unit, std::shared_ptr<FlameWeapon> self);
    // One physics step of burning `dt` long along `reach`.
    void BurnStep(Vehicle& unit, engine::GameObject& nozzle, float reach, float dt);

    std::vector<engine::RaycastHit2D> hits_;
};

}  // namespace game
