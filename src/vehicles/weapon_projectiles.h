#pragma once
// What the weapons need from a running battle's projectiles, in one place:
// ready sets from its pools, its list of live projectiles, its timers and its
// camera shake. Outside a battle (the garage and bundle previews) there is no
// host and a launcher makes its own set.
#include <functional>
#include <memory>
#include <optional>

#include "engine/math_types.h"
#include "vehicles/bullet.h"

namespace engine {
class GameObject;
}

namespace game {

class ProjectileHost {
  public:
    virtual ~ProjectileHost() = default;

    // The running battle's projectiles, if a battle runs.
    static ProjectileHost* Current();
    // One new inactive set under `parent`, for a launch outside a battle.
    static std::optional<BulletObject> NewSet(const BulletDefinition& def,
                                              engine::GameObject* parent);

    // Whether the pools are built (the battle is under way, not set up).
    virtual bool HasPools() const = 0;
    // A ready set of pool `index`; none for a pool that does not exist.
    virtual std::optional<BulletObject> TakeSet(int index) = 0;
    virtual void AddLive(std::shared_ptr<Bullet> bullet) = 0;
    // Off the live list at once and disarmed (a flame burnt it).
    virtual void RemoveLive(const std::shared_ptr<Bullet>& bullet) = 0;
    virtual void Delay(float seconds, std::function<void()> action) = 0;
    virtual void AddCameraShake(engine::Vector2 shake) = 0;
};

}  // namespace game
