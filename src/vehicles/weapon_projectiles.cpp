// The weapons' host on the battle's projectile pool: the only place the
// weapons reach the pool.
#include "vehicles/weapon_projectiles.h"

#include "vehicles/projectile_pool.h"

namespace game {

namespace {

// Passes each call on to the battle's pool without testing `pool`, so it must be reached through
// Current, which hands the host out only when a pool exists.
class PoolHost final : public ProjectileHost {
  public:
    ProjectilePool* pool = nullptr;

    bool HasPools() const override { return !pool->bulletCache.empty(); }
    std::optional<BulletObject> TakeSet(int index) override { return pool->GetBullet(index); }
    void AddLive(std::shared_ptr<Bullet> bullet) override {
        pool->bullets.push_back(std::move(bullet));
    }
    void RemoveLive(const std::shared_ptr<Bullet>& bullet) override { pool->RemoveLive(bullet); }
    void Delay(float seconds, std::function<void()> action) override {
        pool->Delay(seconds, std::move(action));
    }
    void AddCameraShake(engine::Vector2 shake) override { pool->cameraShake += shake; }
};

}  // namespace

ProjectileHost* ProjectileHost::Current() {
    static PoolHost host;
    // One static host is pointed at the present pool on each call. Callers should ask again each
    // time and not keep the pointer, since the pool behind it may have changed or gone.
    host.pool = ProjectilePool::instance.get();
    return host.pool ? &host : nullptr;
}

std::optional<BulletObject> ProjectileHost::NewSet(const BulletDefinition& def,
                                                   engine::GameObject* parent) {
    // This goes through a static function of the pool class, so it works while Current answers
    // null.
    return ProjectilePool::NewBullet(&def, parent);
}

}  // namespace game
