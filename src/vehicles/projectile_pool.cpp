/*
 * Keeps reusable projectile sets per weapon and steps the projectiles in flight. BuildPools fills
 * `bulletCache` from the definitions, GetBullet takes a set out, and DestroyBullet puts it back
 * after a delay or destroys it. UpdateBullets walks the live records, steers guided ones and hands
 * contacts to Impacts. `bulletDefs` and `bulletCache` share one index, so they must stay parallel.
 * While the walk runs, removals are collected in `drop_` and applied at its end.
 */
#include "vehicles/projectile_pool.h"

#include <algorithm>
#include <cmath>

#include "core/variables.h"
#include "engine/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contact_filter2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "vehicles/enemy.h"
#include "vehicles/impact.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/weapon_effects.h"

namespace game {

using engine::GameObject;
using engine::LayerMask;
using engine::Vector2;
using engine::Vector3;

namespace {

// The built-in projectile, used when no MakeProjectile hook is set.
GameObject* DefaultProjectile(const BulletDefinition& def, GameObject* parent) {
    GameObject* root = GameObject::Create(
        def.projectileTemplate.empty() ? std::string("Bullet") : def.projectileTemplate, parent,
        false);
    root->SetLayer(LayerMask::NameToLayer("Bullet"));
    auto* body = root->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(def.bulletGravityScale);
    // Continuous detection keeps a fast projectile from passing through thin colliders between two
    // physics steps.
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto* shape = root->AddComponent<engine::CircleCollider2D>();
    shape->SetRadius(0.2f);
    // Lets ClearColliders get from a collider back to the bullet record.
    root->AddComponent<BulletContainer>();
    // The sprite needs an object of its own: DestroyBullet deactivates the sprite's object, and on
    // the root that would hide the fading trail as well.
    GameObject* art = GameObject::Create("Sprite", root);
    auto* sprite = art->AddComponent<engine::SpriteRenderer>();
    sprite->SetColor(def.type == BulletType::Laser ? engine::Color{1, 0.3f, 0.3f, 1}
                                                   : engine::Color{0.2f, 0.2f, 0.2f, 1});
    art->transform().SetLocalScale({0.3f, 0.5f, 1});
    GameObject* trailObj = GameObject::Create("Trail", root);
    auto* trail = trailObj->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.25f);
    trail->SetWidth(0.2f, 0);
    trail->SetColors({1, 1, 1, 0.6f}, {1, 1, 1, 0});
    if (def.type == BulletType::Battery) root->AddComponent<GuidedMissileBehaviour>();
    return root;
}

GameObject* DefaultEffect(const std::string& name, const char* role, GameObject* parent) {
    GameObject* obj = GameObject::Create(name.empty() ? std::string(role) : name, parent, false);
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    auto& main = ps->main();
    // PlayEffect in the impact code reads this duration to decide when to hide the object, here
    // after half a second.
    main.duration = 0.5f;
    main.loop = false;
    main.playOnAwake = false;
    main.startLifetime = engine::ParticleRange{0.4f};
    main.startSpeed = engine::ParticleRange{3};
    main.startSize = engine::ParticleRange{0.3f};
    main.startColor = engine::Color{1, 0.8f, 0.3f, 1};
    main.startColor2 = engine::Color{0.5f, 0.5f, 0.5f, 1};
    main.simulationSpace = engine::ParticleSimulationSpace::World;
    return obj;
}

// The weapon's own effect name wins over the shared fallback. The object may come back null from
// the hook, which leaves the set usable without that effect.
GameObject* MakeEffectObject(const std::string& own, const std::string& fallback, const char* role,
                             GameObject* parent) {
    const std::string& name = own.empty() ? fallback : own;
    GameObject* obj = ProjectilePool::MakeEffect ? ProjectilePool::MakeEffect(name, role, parent)
                                                 : DefaultEffect(name, role, parent);
    if (obj) obj->SetActive(false);
    return obj;
}

// A record can outlive its engine object, so both are tested.
bool Alive(const std::shared_ptr<Bullet>& b) {
    return b && b->transform;
}

}  // namespace

bool ProjectilePool::HasProjectiles(BulletType type) {
    switch (type) {
        case BulletType::Cannon:
        case BulletType::Grenade:
        case BulletType::Missile:
        case BulletType::Laser:
        case BulletType::Battery:
            return true;
        default:
            return false;
    }
}

void ProjectilePool::Awake() {
    instance = this;
}

void ProjectilePool::OnDestroy() {
    // Clears the global only if it still points here, so that a pool which woke later is not unset
    // by an older one going away.
    if (instance.get() == this) instance = nullptr;
}

// With the flag off, projectiles advance only when UpdateBullets is called directly.
void ProjectilePool::FixedUpdate() {
    if (stepOnFixedUpdate) UpdateBullets();
}

// Tanks come first, then enemies: with 3 tanks, the first enemy has index 3. Changing this order
// shifts the indices used to fetch bullets.
std::vector<std::optional<BulletDefinition>> ProjectilePool::DefinitionsOf(const Variables& vars) {
    std::vector<std::optional<BulletDefinition>> defs;
    for (const auto& tank : vars.tanks) defs.emplace_back(tank.bullet);
    for (const auto& enemy : vars.enemies) defs.emplace_back(enemy.bullet);
    return defs;
}

void ProjectilePool::BuildPools(std::vector<std::optional<BulletDefinition>> defs, int count) {
    if (!bulletCacheParent) bulletCacheParent = GameObject::Create("Bullet Cache", gameObject());
    bulletDefs = std::move(defs);
    bulletCache.assign(bulletDefs.size(), {});
    for (size_t i = 0; i < bulletDefs.size(); ++i) {
        // A missing definition keeps its empty slot, so later indices still match.
        if (!bulletDefs[i]) continue;
        for (int n = 0; n < count; ++n)
            if (auto set = NewBullet(&*bulletDefs[i], bulletCacheParent.get()))
                bulletCache[i].push_back(*set);
    }
}

// Builds one projectile with its three effects, all inactive. Weapon types without projectiles
// yield nothing.
std::optional<BulletObject> ProjectilePool::NewBullet(const BulletDefinition* def,
                                                      GameObject* parent) {
    if (!def || !HasProjectiles(def->type)) return std::nullopt;
    GameObject* bullet =
        MakeProjectile ? MakeProjectile(*def, parent) : DefaultProjectile(*def, parent);
    // A set without its projectile would fire nothing: no set at all.
    if (!bullet) return std::nullopt;
    bullet->SetActive(false);
    const Variables& vars = VehicleVariables();
    BulletObject set;
    set.bullet = bullet;
    set.shootParticles =
        MakeEffectObject(def->particleEffectShoot, vars.particleEffectShoot, "Shoot", parent);
    set.groundHitExplosion =
        MakeEffectObject(def->particleEffectBulletHitGround, vars.particleEffectBulletHitGround,
                         "HitGround", parent);
    set.tankHitExplosion = MakeEffectObject(def->particleEffectBulletHitTank,
                                            vars.particleEffectBulletHitTank, "HitTank", parent);
    if (def->type == BulletType::Battery)
        if (auto* guide = bullet->GetComponent<GuidedMissileBehaviour>())
            guide->SetBulletDefinition(*def);
    return set;
}

// Sets are taken from the front and returned at the back, so the one that has rested longest is
// used next. An index outside the cache yields nothing.
std::optional<BulletObject> ProjectilePool::GetBullet(int index) {
    if (bulletCache.empty() || index < 0 || index >= static_cast<int>(bulletCache.size()))
        return std::nullopt;
    auto& list = bulletCache[index];
    const BulletDefinition* def = index < static_cast<int>(bulletDefs.size()) && bulletDefs[index]
                                      ? &*bulletDefs[index]
                                      : nullptr;
    // An exhausted list grows by a fixed batch. It can stay empty when the definition is missing
    // or its type has no projectiles.
    if (list.empty()) {
        for (int n = 0; n < kSetsPerGrowth; ++n)
            if (auto set = NewBullet(def, bulletCacheParent.get())) list.push_back(*set);
        if (list.empty()) return std::nullopt;
    }
    BulletObject set = list.front();
    list.erase(list.begin());
    // A cached projectile may have been destroyed while it waited; a new set is then built in its
    // place.
    if (set.bullet) return set;
    return NewBullet(def, bulletCacheParent.get());
}

std::optional<BulletObject> ProjectilePool::GetBullet(const Vehicle& vehicle) {
    return GetBullet(vehicle.BulletTypeIndex);
}

// The action is held by value, so it stays valid through the wait.
engine::Routine ProjectilePool::DelayRoutine(float t, std::function<void()> action) {
    co_await engine::WaitForSeconds(t);
    if (action) action();
}

engine::Coroutine ProjectilePool::Delay(float t, std::function<void()> action) {
    return StartCoroutine(DelayRoutine(t, std::move(action)));
}

// Clearing `explodeDelayed` also cancels a blast still waiting in BulletExplosionRoutine. During
// the walk the record is only noted, since erasing would shift the indices under the loop.
void ProjectilePool::RemoveLive(const std::shared_ptr<Bullet>& bullet) {
    if (!bullet) return;
    bullet->explodeDelayed = false;
    if (walking_) {
        drop_.push_back(bullet);
        return;
    }
    std::erase(bullets, bullet);
}

// The `spent` flag makes a second call do nothing, so a set cannot be returned to the cache twice.
void ProjectilePool::DestroyBullet(const std::shared_ptr<Bullet>& bullet, float time) {
    if (!bullet || bullet->spent) return;
    bullet->spent = true;
    if (GameObject* obj = bullet->transform.get()) {
        if (auto* sprite = obj->GetComponentInChildren<engine::SpriteRenderer>(true))
            sprite->gameObject()->SetActive(false);
        // Movement and contacts stop at once, while the object itself stays active until the delay
        // has passed.
        if (auto* body = obj->GetComponent<engine::Rigidbody2D>()) body->SetSimulated(false);
    }
    // The pool may be gone when the timer fires, hence a Ref; the shared pointer keeps the record
    // alive until then.
    engine::Ref<ProjectilePool> self(this);
    Delay(time, [self, bullet] {
        if (!self) return;
        if (GameObject* obj = bullet->transform.get()) obj->SetActive(false);
        // An index of -1 marks a projectile that does not go back to the cache: its record is
        // removed and its object destroyed.
        if (bullet->cacheIndex == -1) {
            std::erase(self->bullets, bullet);
            if (GameObject* obj = bullet->transform.get()) GameObject::Destroy(obj);
        } else if (bullet->cacheIndex >= 0 && bullet->bulletObject.bullet &&
                   bullet->cacheIndex < static_cast<int>(self->bulletCache.size())) {
            // The sprite was hidden when spent; the next launch shows it again.
            self->bulletCache[bullet->cacheIndex].push_back(bullet->bulletObject);
        }
    });
}

bool ProjectilePool::Touches(const Vehicle& vehicle, const engine::Collider2D* collider) const {
    for (const auto& c : vehicle.collider2Ds)
        if (c && c->enabled() && c->IsTouching(collider)) return true;
    return false;
}

// Picks the nearest living candidate. Squared distances are enough for comparing, and on a tie the
// first one found is kept.
Vehicle* ProjectilePool::ChooseSeekTarget(const Bullet& bullet) const {
    Vector2 p = bullet.transform ? Vector2(bullet.transform->transform().position()) : Vector2{};
    Vehicle* best = nullptr;
    float bestSqr = 0;
    auto consider = [&](Vehicle* v) {
        if (!v || v->CurrentHealth <= 0) return;
        float d = (Vector2(v->transform().position()) - p).SqrMagnitude();
        if (!best || d < bestSqr) {
            best = v;
            bestSqr = d;
        }
    };
    if (pvpMode) {
        // The bullet counts as the player's side when its mask covers every layer the player can
        // hit. A player mask of 0110 and a bullet mask of 0111 leave 0, so the target comes from
        // `arenaEnemies`. Without a player it comes from `arenaAllies`.
        bool playerSide = playerTank && (playerTank->hitMask & ~bullet.hitMask) == 0;
        for (const auto& v : playerSide ? arenaEnemies : arenaAllies) consider(v.get());
        return best;
    }
    // With no enemies listed, the boss is taken without comparing distance or health.
    if (!enemies || enemies->empty()) return boss ? boss->vehicleContainer.get() : nullptr;
    for (const auto& e : *enemies)
        if (e) consider(e->vehicleContainer.get());
    return best;
}

void ProjectilePool::UpdateBullets() {
    walking_ = true;
    drop_.clear();
    Vehicle* player = playerTank.get();
    int fieldMask = LayerMask::GetMask("ForceField", "ForceFieldRight");
    // Index walk: records appended meanwhile (a booster firing) are walked too.
    for (size_t i = 0; i < bullets.size(); ++i) {
        // A copy of the pointer, not a reference: an append during the walk may reallocate the
        // vector.
        std::shared_ptr<Bullet> record = bullets[i];
        if (!Alive(record)) {
            drop_.push_back(record);
            continue;
        }
        if (record->spent) continue;  // waiting for its return
        GameObject* obj = record->transform.get();
        Vector2 pos = obj->transform().position();

        // Only the player's shots are culled by distance. The -1 set here makes DestroyBullet
        // destroy the object instead of caching it.
        if (player && record->owner.get() == player->gameObject() &&
            (Vector2(player->transform().position()) - pos).SqrMagnitude() > kCullDistanceSqr) {
            record->cacheIndex = -1;
            DestroyBullet(record, 0);
            continue;
        }

        auto* body = obj->GetComponent<engine::Rigidbody2D>();
        if (!record->definition.preventSpriteRotation && body) {
            Vector2 v = body->velocity();
            // At zero velocity there is no direction, so the last rotation is kept.
            if (v.Magnitude() > 0)
                if (auto* sprite = obj->GetComponentInChildren<engine::SpriteRenderer>())
                    sprite->transform().SetRotation(std::atan2(v.y, v.x) * 57.29578f - 90);
        }

        // A living target is kept; a new one is sought only when it is gone or dead.
        if (GuidedMissileBehaviour* guide = record->guidedMissile.get())
            if (!guide->seekTarget || guide->seekTarget->CurrentHealth <= 0)
                guide->seekTarget = ChooseSeekTarget(*record);

        auto* collider = obj->GetComponent<engine::Collider2D>();
        if (!collider) continue;
        engine::ContactFilter2D filter;
        filter.useTriggers = true;
        // Shield layers are taken out of the mask, so touching only a shield does not count as an
        // impact here.
        filter.SetLayerMask(engine::Physics2D::GetLayerCollisionMask(obj->layer()) & ~fieldMask);
        if (!collider->IsTouching(filter)) continue;

        // The defaults describe a ground hit; the checks below withdraw them as contacts are
        // found.
        bool ground = true, ring = true, particles = false;
        Vehicle* target = nullptr;
        Vehicle* shooter = record->owner ? record->owner->GetComponent<Vehicle>() : nullptr;
        if (enemies) {
            for (const auto& e : *enemies) {
                Vehicle* v = e ? e->vehicleContainer.get() : nullptr;
                if (!v || v == shooter || !Touches(*v, collider)) continue;
                // A wreck is not ground, yet it does not become the target, so the ring stays on
                // and the damage goes to the area. If several living enemies are touched, the last
                // in the list becomes the target.
                ground = false;
                if (v->CurrentHealth > 0) {
                    target = v;
                    particles = true;
                    ring = false;
                }
            }
        }
        // The player is considered only when no living enemy was touched.
        if (!target && player && Touches(*player, collider)) {
            ground = false;
            if (player->CurrentHealth > 0) {
                target = player;
                particles = true;
                ring = false;
            }
        }
        bool fullHit = target != nullptr;
        // Touching another live projectile also means the hit is not on the ground.
        for (const auto& other : bullets) {
            if (other == record || !Alive(other)) continue;
            auto* otherCollider = other->transform->GetComponent<engine::Collider2D>();
            if (otherCollider && otherCollider->IsTouching(collider)) {
                ground = false;
                break;
            }
        }

        BulletType type = record->definition.type;
        // Cannon and laser shots resolve now, against the touched vehicle. The other types wait
        // for their explosion delay and go off without a direct target, so the blast area decides
        // who is hurt.
        if (type == BulletType::Cannon || type == BulletType::Laser) {
            Impacts::BulletExplosion(*this, ground, particles, ring, fullHit, record, target);
        } else {
            StartCoroutine(Impacts::BulletExplosionRoutine(this, ground, particles, ring, false,
                                                           record, nullptr));
        }
        // Dropped right away, so a projectile awaiting its blast does not trigger again on the
        // next step; the routine's shared pointer keeps the record alive.
        drop_.push_back(record);
    }
    // Erasing in one pass after the walk keeps its indices valid throughout.
    walking_ = false;
    if (!drop_.empty()) {
        std::erase_if(bullets, [this](const std::shared_ptr<Bullet>& b) {
            return std::find(drop_.begin(), drop_.end(), b) != drop_.end();
        });
        drop_.clear();
    }
}

// ---- kill zone ----

void ClearColliders::OnTriggerEnter2D(engine::Collider2D* other) {
    // Projectiles that enter the zone are retired through the pool so their sets can be reused;
    // anything else is destroyed, including a bullet-layer object without a container.
    if (!other) return;
    GameObject* obj = other->gameObject();
    ProjectilePool* pool = ProjectilePool::instance.get();
    if (obj->layer() == LayerMask::NameToLayer("Bullet"))
        if (auto* container = obj->GetComponent<BulletContainer>()) {
            if (pool && container->Bullet) {
                // Removal comes first because it cancels a pending blast and takes the record off
                // the live list; DestroyBullet then retires the object without a trail delay.
                pool->RemoveLive(container->Bullet);
                pool->DestroyBullet(container->Bullet, 0);
            }
            return;
        }
    GameObject::Destroy(obj);
}

}  // namespace game
