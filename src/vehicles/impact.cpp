/*
 * Turns the moment a projectile strikes into its consequences. BulletExplosion is the hub: it
 * plays sound, particles and camera kick, pushes vehicles inside the blast, retires the bullet
 * through the pool and deals damage last. A direct target takes the damage alone; with no target,
 * the vehicles gathered during the push take it. Delayed blasts wait in a routine and then enter
 * the same function. Tuning values come from VehicleVariables(), while the player, camera kick and
 * burning list live on the ProjectilePool passed in.
 */
#include "vehicles/impact.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/variables.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/time.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::GameObject;
using engine::LayerMask;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// A missing effect is skipped silently. The object is hidden again after its particle system's
// duration, or after 1 second when it has no particle system.
void PlayEffect(ProjectilePool& pool, const engine::Ref<GameObject>& effect, Vector3 at) {
    GameObject* obj = effect.get();
    if (!obj) return;
    obj->transform().SetPosition(at);
    obj->SetActive(true);
    float duration = 1;
    if (auto* ps = obj->GetComponent<engine::ParticleSystem>()) {
        ps->Play();
        duration = ps->main().duration;
    }
    // The timer holds a Ref instead of the raw pointer, because the object may be destroyed before
    // the delay ends.
    engine::Ref<GameObject> handle = obj;
    pool.Delay(duration, [handle] {
        if (handle) handle->SetActive(false);
    });
}

// The marker: a sprite showing the blast circle and a ring (second child).
GameObject* MakeMarker(ProjectilePool& pool, Vector3 at) {
    // Child order matters here: BulletExplosion switches the ring on as child 1, so nothing may be
    // inserted before it.
    GameObject* root = GameObject::Create("Damage Range", pool.gameObject(), false);
    GameObject* disc = GameObject::Create("Range", root);
    // Starts fully transparent; DoDamageRangeAnimation sets the alpha from its curve on each
    // frame.
    disc->AddComponent<engine::SpriteRenderer>()->SetColor({1, 1, 1, 0});
    GameObject* ring = GameObject::Create("Ring", root);
    ring->AddComponent<engine::SpriteRenderer>()->SetColor({1, 1, 1, 0.5f});
    ring->SetActive(false);
    root->transform().SetPosition(at);
    root->SetActive(true);
    return root;
}

// The pool's own hat setting wins over the selected level's. A level index outside the table falls
// back to Normal.
HatType LevelHat(const ProjectilePool* pool) {
    if (pool && pool->levelHat) return *pool->levelHat;
    const Variables& vars = VehicleVariables();
    int level = Variables::SelectedLevel();
    if (level >= 0 && level < static_cast<int>(vars.levels.size())) return vars.levels[level].hat;
    return HatType::Normal;
}

}  // namespace

// A bullet without a live object is ignored, since its position drives everything below. The
// caller's flags pick the effects, and `targetVehicle` picks which of the two damage paths at the
// end runs.
void Impacts::BulletExplosion(ProjectilePool& pool, bool hitGround, bool spawnParticles,
                              bool drawBlastWaveParticles, bool fullHit,
                              const std::shared_ptr<Bullet>& bullet, Vehicle* targetVehicle) {
    if (!bullet || !bullet->transform) return;
    const Variables& vars = VehicleVariables();
    const BulletDefinition& def = bullet->definition;
    GameObject* projectile = bullet->transform.get();
    Vector3 pos = projectile->transform().position();
    // Kept as a Ref so the damage step can tell whether the vehicle still exists after the calls
    // in between.
    engine::Ref<Vehicle> target = targetVehicle;

    WeaponSound::PlayAt(hitGround ? "tankShellHitsGround" : "tankHit", pos);

    // A ground hit shows its effect regardless of `spawnParticles`; a hit on something else shows
    // one only when the flag is set.
    if (hitGround || spawnParticles)
        PlayEffect(pool,
                   hitGround ? bullet->bulletObject.groundHitExplosion
                             : bullet->bulletObject.tankHitExplosion,
                   pos);

    // The camera is pushed along the line from the impact towards the player, scaled by a distance
    // curve. With a range of 20 and the player 5 units away, the curve is read at 0.25. A range of
    // 0 reads it at 0 and avoids the division.
    if (Vehicle* player = pool.playerTank.get()) {
        Vector2 to = Vector2(player->transform().position()) - Vector2(pos);
        float range = vars.cameraShakeExplosionRange;
        float k = vars.cameraShakeExplosionCurve.Evaluate(range != 0 ? to.Magnitude() / range : 0);
        pool.cameraOffset += to.Normalized() * (vars.cameraRecoil * k);
        pool.cameraShake += Vector2{1, 1} * (vars.cameraShakeExplosion * k);
    }

    Vehicle* shooter = bullet->owner ? bullet->owner->GetComponent<Vehicle>() : nullptr;
    // Starts from what the bullet may hit and adds the shooter's own layer, so that shooters can
    // be caught in their own blast.
    int mask = bullet->hitMask | LayerMask::GetMask("Scrap", "TankDriver");
    if (shooter) mask |= 1 << shooter->gameObject()->layer();
    if (shooter && shooter == pool.playerTank.get())
        mask |= LayerMask::GetMask("EnemyTankMain", "Flying");

    std::vector<engine::Ref<Vehicle>> taken;
    // Without a living shooter this pass is skipped, `taken` stays empty and no area damage
    // follows.
    if (shooter && def.damageRange > 0) {
        // A cast of distance 0 acts as an overlap test. The radius is half of `damageRange`: a
        // value of 4 searches 2 units around the impact, and a node 2 units away reads the force
        // curve at 4 / 16 = 0.25.
        auto hits =
            engine::Physics2D::CircleCastAll(pos, def.damageRange * 0.5f, Vector2{1, 0}, 0, mask);
        int shooterLayer = shooter->gameObject()->layer();
        float range2 = def.damageRange * def.damageRange;
        for (const auto& hit : hits) {
            GameObject* node = hit.collider->gameObject();
            Vehicle* v = node->GetComponentInParent<Vehicle>();
            if (!v || v == targetVehicle) continue;
            // Vehicles sharing the shooter's layer are spared, but the shooter is not.
            if (v->gameObject()->layer() == shooterLayer && v != shooter) continue;
            // A vehicle with several colliders shows up once per collider; only its first hit
            // counts, so it is pushed and damaged once.
            if (std::any_of(taken.begin(), taken.end(),
                            [v](const engine::Ref<Vehicle>& t) { return t.get() == v; }))
                continue;
            taken.emplace_back(v);
            Vector2 offset = Vector2(node->transform().position()) - Vector2(pos);
            Vector2 impulse = offset.Normalized() * def.hitForce *
                              vars.damageRangeCurve.Evaluate(offset.SqrMagnitude() / range2);
            if (pool.pvpMode) impulse *= 0.5f;
            if (auto* body = hit.collider->attachedRigidbody())
                body->AddForce(impulse, engine::ForceMode2D::Impulse);
        }
    }

    if (def.damageRange != 0) {
        GameObject* marker = MakeMarker(pool, {pos.x, pos.y, 0});
        if (drawBlastWaveParticles && marker->transform().childCount() > 1)
            marker->transform().GetChild(1)->gameObject()->SetActive(true);
        pool.StartCoroutine(DoDamageRangeAnimation(marker, def.damageRange));
    }

    // The trail's lifetime becomes the delay before the object is put away, which lets the trail
    // fade out behind the stopped projectile.
    float trail = 0;
    if (auto* t = projectile->GetComponentInChildren<engine::TrailRenderer>(true))
        trail = t->time();
    pool.DestroyBullet(bullet, trail);

    // `targetVehicle` says a target was given, `target` says it still exists. A target destroyed
    // meanwhile ends the impact here and does not fall through to area damage.
    if (targetVehicle) {
        if (!target) return;
        float damage = DoDamage(&pool, *bullet, target->gameObject(), fullHit);
        // Runs before the invincibility test, so an invincible player can still lose the hat.
        CheckHatRagdoll(&pool, target.get(), damage);
        if (target.get() == pool.playerTank.get() && pool.playerInvincible) return;
        if (!target->ActiveForceField)
            target->CurrentHealth -= damage;
        else if (AbsorbOnShield)
            AbsorbOnShield(target.get(), pos, damage);
        return;
    }
    for (auto& v : taken) {
        if (!v) continue;
        // `fullHit` is false here, so distance from the impact reduces the damage.
        float damage = DoDamage(&pool, *bullet, v->gameObject(), false);
        CheckHatRagdoll(&pool, v.get(), damage);
        if (v.get() == pool.playerTank.get() && pool.playerInvincible) continue;
        v->CurrentHealth -= damage;
    }
}

// Arguments are taken by value because the coroutine outlives the call that started it; the shared
// pointer keeps the record alive through the wait.
engine::Routine Impacts::BulletExplosionRoutine(ProjectilePool* pool, bool hitGround,
                                                bool spawnParticles, bool drawBlastWaveParticles,
                                                bool fullHit, std::shared_ptr<Bullet> bullet,
                                                engine::Ref<Vehicle> target) {
    if (!bullet) co_return;
    co_await engine::WaitForSeconds(bullet->definition.explosionDelay);
    // A shield, the kill zone or a flame may have taken it meanwhile.
    if (!bullet->explodeDelayed || bullet->spent || !bullet->transform) co_return;
    BulletExplosion(*pool, hitGround, spawnParticles, drawBlastWaveParticles, fullHit, bullet,
                    target.get());
}

// Passes no target and no full hit, so the blast takes the area path when it goes off.
void Impacts::BulletExplosionDelayed(ProjectilePool& pool, bool hitGround, bool spawnParticles,
                                     bool drawBlastWaveParticles,
                                     const std::shared_ptr<Bullet>& bullet) {
    pool.StartCoroutine(BulletExplosionRoutine(&pool, hitGround, spawnParticles,
                                               drawBlastWaveParticles, false, bullet, nullptr));
}

// Returns the amount only; subtracting it from health is up to the caller. The base damage goes
// through distance falloff, then the position adjustment, then the self-damage scale.
float Impacts::DoDamage(const ProjectilePool* pool, const Bullet& bullet, GameObject* tank,
                        bool fullHit) {
    if (!tank) return 0;
    const Variables& vars = VehicleVariables();
    const BulletDefinition& def = bullet.definition;
    Vector3 tankPos = tank->transform().position();
    float d = 0;
    // The first unit of distance is free. At 3 units with a `damageRange` of 4, d is 2 and the
    // curve is read at 0.5. A full hit keeps d at 0.
    if (!fullHit && bullet.transform)
        d = std::max(0.0f,
                     Vector3::Distance(bullet.transform->transform().position(), tankPos) - 1);
    float damage = bullet.damage;
    // Skipped for a range of 0, which would divide by zero. The clamp stops the curve from raising
    // the damage or turning it negative.
    if (def.damageRange != 0)
        damage *= Mathf::Clamp01(vars.damageRangeCurve.Evaluate(d / def.damageRange));
    damage = vars.GetDamageAdjustedWithPosition(bullet.startX, tankPos.x, damage);

    GameObject* owner = bullet.owner.get();
    Vehicle* player = pool ? pool->playerTank.get() : nullptr;
    // Self-inflicted damage uses the shared scale for the player and the enemy's own setting for
    // an enemy; any other vehicle takes it unscaled.
    if (owner && tank == owner) {
        Vehicle* self = tank->GetComponent<Vehicle>();
        if (player && self == player)
            damage *= vars.selfDamageScale;
        else if (self && self->Enemy)
            damage *= self->Enemy->settings.selfDamageScale;
    }
    // The credit is written whatever the amount, even for a vehicle hitting itself. If the owner
    // is gone, the previous dealer stays.
    if (auto* v = tank->GetComponent<Vehicle>())
        if (owner)
            if (auto* dealer = owner->GetComponent<Vehicle>()) v->LastDamageDealer = dealer;
    return damage;
}

// The damage must exceed 10; exactly 10 leaves the hat on. Space hats stay on whatever the damage.
void Impacts::CheckHatRagdoll(const ProjectilePool* pool, Vehicle* owner, float damage) {
    if (!owner || damage <= 10 || !owner->hat) return;
    if (LevelHat(pool) == HatType::Space) return;
    engine::Rigidbody2D* body = owner->hat.get();
    body->SetSimulated(true);
    body->AddForce({-1, 1}, engine::ForceMode2D::Impulse);
    body->AddTorque(0.1f, engine::ForceMode2D::Impulse);
    // Unparented so that the hat moves on its own and no longer follows the vehicle.
    body->gameObject()->SetParent(nullptr);
    body->gameObject()->SetLayer(LayerMask::NameToLayer("Scrap"));
    if (owner->ragdollHat) owner->ragdollHat->SetActive(false);
}

// Scales and fades the marker from the two curves, then destroys it. A total time of 0 skips the
// loop and destroys it at once.
engine::Routine Impacts::DoDamageRangeAnimation(engine::Ref<GameObject> damageRange, float size) {
    if (!damageRange) co_return;
    const Variables& vars = VehicleVariables();
    engine::Ref<engine::SpriteRenderer> sprite =
        damageRange->GetComponentInChildren<engine::SpriteRenderer>(true);
    float total = vars.damageRangeSpriteTime;
    float t = 0;
    // The marker is tested again after each wait, since it may be destroyed between frames.
    while (t < total && damageRange) {
        float f = t / total;
        if (sprite) {
            float g = vars.damageRangeSpriteGrowCurve.Evaluate(f);
            sprite->transform().SetLocalScale({g * size, g * size, 1});
            sprite->SetColor({1, 1, 1, vars.damageRangeSpriteAlphaCurve.Evaluate(f)});
        }
        co_await engine::WaitForEndOfFrame();
        t += engine::Time::deltaTime();
    }
    if (damageRange) GameObject::Destroy(damageRange.get());
}

// At most two vehicles burn at a time; a further request is dropped, not queued. The sound plays
// only when a vehicle is newly added.
void Impacts::SetTankOnFire(ProjectilePool& pool, Vehicle* v, bool onFire) {
    if (!v) return;
    auto& list = pool.tanksOnFire;
    // Destroyed vehicles are purged first, otherwise they would go on occupying the two slots.
    std::erase_if(list, [](const engine::Ref<Vehicle>& r) { return !r; });
    auto it = std::find_if(list.begin(), list.end(),
                           [v](const engine::Ref<Vehicle>& r) { return r.get() == v; });
    if (onFire) {
        if (list.size() >= 2 || it != list.end()) return;
        list.emplace_back(v);
        WeaponSound::PlayAt("onFire", v->transform().position());
    } else if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace game
