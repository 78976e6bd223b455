#pragma once
// The small gun: warms up, fires hit-scan shots every `shootTime` from its
// shoot points in turn while held, and cools down; its own heat is the
// unit's `ShootTimeTotal`.
#include <vector>

#include "engine/physics/physics2d.h"
#include "vehicles/weapon.h"

namespace game {

class SmallGun final : public Weapon {
  public:
    enum class SmallBulletState { Starting = 0, Shooting = 1, Cooldown = 2 };

    // A player-side shot is a circle this wide; a PvE enemy's is a ray.
    static constexpr float kShotRadius = 0.25f;
    // Share of the explosion shake one player-side shot gives the camera.
    static constexpr float kShotShakeShare = 0.1f;

    explicit SmallGun(BulletType type = BulletType::Small) : Weapon(type) {}

    engine::GameObject* Fire(Vehicle& unit) override;
    engine::GameObject* NextShootPoint(Vehicle& unit) override;

    SmallBulletState state() const { return state_; }
    // One shot from the next shoot point.
    void Shot(Vehicle& unit);

  private:
    struct Run;
    static engine::Routine Burst(Vehicle* unit, std::shared_ptr<SmallGun> self);

    SmallBulletState state_ = SmallBulletState::Starting;
    int nextShootPoint_ = 0;
    std::vector<engine::RaycastHit2D> hits_;
};

}  // namespace game
