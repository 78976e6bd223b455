#pragma once
// The battle's projectiles: pools of ready-made projectile sets (one pool per
// tank and per enemy type, so firing creates nothing), the list of live
// projectiles walked once per physics step (range cull, sprite turn, homing
// targets, contact test and hand-off to the impact code), and the return of
// spent sets to their pool once their trail has faded.
//
// The pool sits on the battle controller's object; routines it starts (pool
// returns, delayed blasts, marker animations) go with it. The battle fills
// the view fields (player's tank, enemies, arena sides, mode flags) and reads
// the camera kick it accumulates.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicles/bullet.h"

namespace game {

class Enemy;
class Variables;
class Vehicle;

class ProjectilePool : public engine::Component {
  public:
    static constexpr int kSetsPerPool = 20;
    static constexpr int kSetsPerGrowth = 10;
    static constexpr float kCullDistanceSqr = 3600;  // 60 units from the player's tank

    // The pool of the running battle; empty outside one (launchers then make
    // their own sets).
    static inline engine::Ref<ProjectilePool> instance;

    // Builds the objects of a projectile template by name; the default makes a
    // small round shell with a body, a sprite child, a short trail, a
    // `BulletContainer` and, for homing rockets, their steering. The root is
    // made inactive under `parent`.
    using ProjectileFactory =
        std::function<engine::GameObject*(const BulletDefinition&, engine::GameObject* parent)>;
    static inline ProjectileFactory MakeProjectile;
    // Builds a particle effect by template name ("" for the game's default of
    // that role); the default makes a burst of a few dozen particles.
    using EffectFactory = std::function<engine::GameObject*(
        const std::string& name, const char* role, engine::GameObject* parent)>;
    static inline EffectFactory MakeEffect;

    // ---- pools ----
    std::vector<std::vector<BulletObject>> bulletCache;
    std::vector<std::optional<BulletDefinition>> bulletDefs;  // per pool index
    engine::Ref<engine::GameObject> bulletCacheParent;
    // Live projectiles; records are shared with their `BulletContainer`.
    std::vector<std::shared_ptr<Bullet>> bullets;

    // ---- what the battle tells (filled by the battle controller) ----
    engine::Ref<Vehicle> playerTank;
    const std::vector<std::shared_ptr<Enemy>>* enemies = nullptr;  // PvE list, may hold dead ones
    std::shared_ptr<Enemy> boss;
    std::vector<engine::Ref<Vehicle>> arenaEnemies, arenaAllies;
    bool pvpMode = false;
    bool playerInvincible = false;
    std::optional<HatType> levelHat;  // hat of the loaded level; none: read the configuration
    // False when the battle calls UpdateBullets from its own physics step.
    bool stepOnFixedUpdate = true;

    // ---- what the battle reads ----
    engine::Vector2 cameraOffset;  // explosion kicks, added up until the camera takes them
    engine::Vector2 cameraShake;
    std::vector<engine::Ref<Vehicle>> tanksOnFire;  // at most two

    // One pool per index with a definition, `count` inactive sets each.
    void BuildPools(std::vector<std::optional<BulletDefinition>> defs, int count = kSetsPerPool);
    // Tanks first, then the enemy types, as the vehicles' BulletTypeIndex counts.
    static std::vector<std::optional<BulletDefinition>> DefinitionsOf(const Variables& vars);

    std::optional<BulletObject> GetBullet(int bulletTypeIndex);
    std::optional<BulletObject> GetBullet(const Vehicle& vehicle);
    // One inactive set under `parent`; none without a definition or for a
    // weapon kind that fires no projectile objects.
    static std::optional<BulletObject> NewBullet(const BulletDefinition* bulletDef,
                                                 engine::GameObject* parent);
    static bool HasProjectiles(BulletType type);

    // Hides the projectile at once; `time` seconds later deactivates it and
    // returns its set to its pool (at most once) or destroys it (cacheIndex -1).
    void DestroyBullet(const std::shared_ptr<Bullet>& bullet, float time);
    // Takes a record off the live list at once and disarms it (a shield, the
    // kill zone or a flame removed it).
    void RemoveLive(const std::shared_ptr<Bullet>& bullet);

    // The per-physics-step walk of the live list.
    void UpdateBullets();

    static engine::Routine DelayRoutine(float t, std::function<void()> action);
    engine::Coroutine Delay(float t, std::function<void()> action);

    // The vehicle the walk would hand the homing rocket of `bullet`.
    Vehicle* ChooseSeekTarget(const Bullet& bullet) const;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

  private:
    bool Touches(const Vehicle& vehicle, const engine::Collider2D* collider) const;
    std::vector<std::shared_ptr<Bullet>> drop_;  // reused by the walk
    bool walking_ = false;
};

// On the level's kill-zone trigger: projectiles of the "Bullet" layer go back
// to their pool, anything else that falls in is destroyed.
class ClearColliders : public engine::Component {
  public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
