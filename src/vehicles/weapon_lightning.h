#pragma once
// The lightning: while held, a beam that ends at a shield or strikes the
// first unit in reach and chains on to the units around it, each further one
// taking a smaller share.
#include <vector>

#include "engine/physics/physics2d.h"
#include "vehicles/weapon.h"

namespace game {

class LightningWeapon final : public Weapon {
  public:
    static constexpr float kBeamRadius = 3;
    static constexpr float kReach = 15;
    static constexpr float kChainRadius = 15;
    // The beam kicks its body back once per this long (s), by an impulse of kRecoil.
    static constexpr float kRecoilInterval = 0.2f;
    static constexpr float kRecoil = 1;
    static constexpr int kSparkles = 10;

    explicit LightningWeapon(BulletType type = BulletType::Lightning) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;
    void Tick(Vehicle& unit, float dt) override;
    void Stop(Vehicle& unit) override;

  private:
    static engine::Routine Beam(Vehicle* unit, std::shared_ptr<LightningWeapon> self);
    // One physics step of the beam.
    void Strike(Vehicle& unit, float dt);

    int fieldMask_ = 0, unitMask_ = 0;  // taken when a routine starts
    std::vector<engine::RaycastHit2D> chain_;
};

}  // namespace game
