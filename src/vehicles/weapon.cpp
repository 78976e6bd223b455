// The firing side of Vehicle and the weapon routines.
#include "vehicles/weapon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/time.h"
#include "vehicles/bullet.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/weapon_effects.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::LayerMask;
using engine::Mathf;
using engine::Physics2D;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 Turn(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool IsSingleShot(BulletType type) {
    return type == BulletType::Cannon || type == BulletType::Grenade;
}

void SetShown(const Vehicle::Sprite& sprite, bool shown) {
    if (sprite) sprite->SetEnabled(shown);
}

// A battle with built pools is running.
ProjectilePool* BattlePool() {
    ProjectilePool* pool = ProjectilePool::instance.get();
    return pool && !pool->bulletCache.empty() ? pool : nullptr;
}

void EndSound(engine::Ref<engine::AudioSource>& sound) {
    if (!sound) return;
    sound->Stop();
    GameObject::Destroy(sound->gameObject());
    sound = nullptr;
}

bool Loops(std::string_view name) {
    return VehicleWeapons::SoundLoops ? VehicleWeapons::SoundLoops(name) : WeaponSound::Loops(name);
}

bool ShieldTakes(GameObject* node, Vehicle* shooter, Vector2 point, float damage) {
    return VehicleWeapons::ShieldHit && VehicleWeapons::ShieldHit(node, shooter, point, damage);
}

float Step() {
    return Time::fixedDeltaTime();
}

}  // namespace

// ---- Vehicle: firing entry points ----

engine::GameObject* Vehicle::Shoot(bool val) {
    WantingToShoot = val;
    if (!val) return nullptr;
    switch (BulletDef.type) {
        case BulletType::Cannon:
        case BulletType::Grenade: {
            engine::GameObject* fired = nullptr;
            if (ReloadTime <= 0) {
                ReloadTime = stats_.reloadTime + 0.15f;
                fired = ShootCannon();
            }
            WantingToShoot = false;
            return fired;
        }
        case BulletType::Flame:
            if (!FlameRoutine.IsRunning())
                FlameRoutine = StartCoroutine(VehicleWeapons::FlameLogic(this));
            break;
        case BulletType::Small:
            if (!BulletRoutine.IsRunning())
                BulletRoutine = StartCoroutine(VehicleWeapons::SmallBulletLogic(this));
            break;
        case BulletType::Missile:
        case BulletType::Laser:
            if (!BulletRoutine.IsRunning())
                BulletRoutine = StartCoroutine(VehicleWeapons::ShootCannonRoutine(this));
            break;
        case BulletType::Lightning:
            if (!LightningRoutine.IsRunning())
                LightningRoutine = StartCoroutine(VehicleWeapons::LightningLogic(this));
            break;
        case BulletType::Battery:
            if (!BulletRoutine.IsRunning())
                BulletRoutine = StartCoroutine(VehicleWeapons::ShootBatteryRoutine(this));
            break;
    }
    return nullptr;
}

engine::GameObject* Vehicle::ShootCannon(float addAngle) {
    GameObject* t = GetCurrentShootTransform();
    if (!t) return nullptr;
    ProjectilePool* pool = BattlePool();
    std::optional<BulletObject> set =
        pool ? pool->GetBullet(BulletTypeIndex)
             : ProjectilePool::NewBullet(
                   &BulletDef, transform().parent() ? transform().parent()->gameObject() : nullptr);
    // No set (a kind without projectiles, a missing template): nothing is fired.
    if (!set || !set->bullet) return nullptr;
    if (BulletDef.type == BulletType::Battery)
        if (auto* rack = t->GetComponent<engine::SpriteRenderer>()) rack->SetEnabled(false);

    engine::Transform& tt = t->transform();
    WeaponSound::PlayAt(BulletDef.shootAudioName, tt.position());
    if (!pool)
        for (auto* part : {set->bullet.get(), set->shootParticles.get(),
                           set->tankHitExplosion.get(), set->groundHitExplosion.get()})
            if (part) GameObject::Destroy(part, 1.2f);

    GameObject* p = set->bullet.get();
    if (auto* sprite = p->GetComponentInChildren<engine::SpriteRenderer>(true)) {
        if (sprite->gameObject() != p) sprite->gameObject()->SetActive(true);
        sprite->SetEnabled(true);
    }
    Vector3 at = tt.position() + Vector3{0, 0, -0.1f};
    float rotation = tt.rotation() + addAngle;
    if (BulletDef.type == BulletType::Battery && tt.parent()) rotation = tt.parent()->rotation();
    p->transform().SetPosition(at);
    p->transform().SetRotation(rotation);
    p->SetLayer(BulletLayer);
    if (auto* trail = p->GetComponentInChildren<engine::TrailRenderer>(true)) {
        trail->SetSortingLayerName("Trail");
        trail->Clear();
    }

    auto record = std::make_shared<Bullet>();
    record->transform = p;
    record->definition = BulletDef;
    record->owner = gameObject();
    record->damage = stats_.damage;
    record->startX = tt.position().x;
    record->bulletObject = *set;
    record->cacheIndex = BulletTypeIndex;
    record->hitMask = hitMask;
    record->explodeDelayed = BulletDef.type != BulletType::Cannon;
    record->guidedMissile = p->GetComponent<GuidedMissileBehaviour>();

    float c = Enemy ? -1.0f : 1.0f;
    if (Enemy) p->SetLayer(LayerMask::NameToLayer("EnemyBullet"));
    if (pool) pool->bullets.push_back(record);

    p->SetActive(true);
    Vector2 d = Turn(tt.right(), addAngle);
    if (auto* body = p->GetComponent<engine::Rigidbody2D>()) {
        body->SetSimulated(true);
        body->SetPosition(at);
        body->SetRotation(rotation);
        body->SetAngularVelocity(0);
        body->SetVelocity(d * (BulletDef.speed * c));
        body->SetGravityScale(BulletDef.bulletGravityScale);
    }
    if (auto* container = p->GetComponent<BulletContainer>()) container->Bullet = record;

    AddRecoil(tt.right() * -(BulletDef.recoil * c));

    if (GameObject* shoot = set->shootParticles.get()) {
        shoot->SetActive(true);
        shoot->transform().SetPosition(tt.position());
        shoot->transform().SetRotation(tt.rotation());
        if (auto* ps = shoot->GetComponent<engine::ParticleSystem>()) {
            ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
            ps->Play();
        }
        if (pool) {
            engine::Ref<GameObject> handle = shoot;
            pool->Delay(10, [handle] {
                if (handle) handle->SetActive(false);
            });
        }
    }
    TurnShootParticlesOn();
    if (pool)
        pool->cameraShake +=
            Vector2{1, 1} * (shootShakeMultiplier * VehicleVariables().cameraShootShake * 0.5f);
    DoCannonMove(stats_.reloadTime);
    return p;
}

engine::GameObject* Vehicle::GetCurrentShootTransform() {
    if (BulletDef.type == BulletType::Battery) {
        int i = GetCurrentShootTransformIndex(true);
        return i >= 0 && i < static_cast<int>(bulletShootTransforms.size())
                   ? bulletShootTransforms[i].get()
                   : nullptr;
    }
    if (BulletDef.type == BulletType::Small) {
        if (bulletShootTransforms.empty()) return nullptr;
        if (currentShootTransform >= static_cast<int>(bulletShootTransforms.size()))
            currentShootTransform = 0;
        engine::GameObject* t = bulletShootTransforms[currentShootTransform].get();
        currentShootTransform = (currentShootTransform + 1) % bulletShootTransforms.size();
        return t;
    }
    return turretMarker.get();
}

int Vehicle::GetCurrentShootTransformIndex(bool clamped) const {
    int count = static_cast<int>(bulletShootTransforms.size());
    float heat = BulletDef.maxTime != 0 ? ReloadTime / BulletDef.maxTime : 0;
    // Halves go to even, as the rack's slots were counted.
    int index = static_cast<int>(std::nearbyint(count * Mathf::Clamp01(heat)));
    if (clamped) index = Mathf::Clamp(index, 0, std::max(0, count - 1));
    return index;
}

void Vehicle::TurnShootParticlesOn() {
    for (auto& ps : shootParticles)
        if (ps) ps->Play();
}

void Vehicle::TurnShootParticlesOff() {
    for (auto& ps : shootParticles)
        if (ps) ps->Stop();
}

void Vehicle::TurnMuzzlesOff() {
    MuzzlesOn = false;
    for (auto& muzzle : bulletMuzzles) SetShown(muzzle, false);
}

void Vehicle::SetFlamerActive(bool val) {
    for (size_t i = 0; i < flamerParticles.size(); ++i) {
        if (!flamerParticles[i]) continue;
        float rate = val && i < flamerEmissionRates.size() ? flamerEmissionRates[i] : 0;
        flamerParticles[i]->emission().rateOverTime = rate;
        if (val && !flamerParticles[i]->isEmitting()) flamerParticles[i]->Play();
    }
}

void Vehicle::StartShooting() {
    BarrelRoutine = StartCoroutine(VehicleWeapons::Barrel(this));
    MuzzleRoutine = StartCoroutine(VehicleWeapons::Muzzles(this));
    CannonRoutine = StartCoroutine(VehicleWeapons::Cannons(this));
}

void Vehicle::StopShooting() {
    for (engine::Coroutine* handle :
         {&BarrelRoutine, &MuzzleRoutine, &CannonRoutine, &BulletRoutine}) {
        if (*handle) StopCoroutine(*handle);
        *handle = engine::Coroutine();
    }
    if (LightningRoutine) {
        // Stopped with its path and sound, so a dead or disabled unit's bolt
        // does not run on.
        StopLightning();
        StopCoroutine(LightningRoutine);
        LightningRoutine = engine::Coroutine();
    }
    for (auto& muzzle : bulletMuzzles) SetShown(muzzle, false);
    for (size_t i = 0; i < cannons.size() && i < cannonPositions_.size(); ++i)
        if (cannons[i]) cannons[i]->transform().SetLocalPosition(cannonPositions_[i]);
    StopShootSound();
    TurnShootParticlesOff();
    BarrelRateScale = 0;
    if (electricity) electricity->ClearTargets();
}

void Vehicle::StopLightning() {
    TurnShootParticlesOff();
    EndSound(ShootSound);
    if (electricity) electricity->ClearTargets();
}

void Vehicle::StopShootSound() {
    if (!ShootSound) return;
    ShootSound->Stop();
    if (ShootSound.get() != audioSourceShoot.get()) GameObject::Destroy(ShootSound->gameObject());
    ShootSound = nullptr;
}

void Vehicle::SpawnBullet(Vector3 from, Vector3 to, bool hitGround) {
    for (auto& ps : hitGround ? bulletGroundSparks : bulletSparks) {
        if (!ps) continue;
        ps->transform().SetPosition(to);
        ps->Emit(10);
    }
    int n = static_cast<int>(bulletLines.size());
    if (n == 0) return;
    int start = engine::Random::Range(0, n);
    for (int k = 0; k < n; ++k) {
        auto& line = bulletLines[(start + k) % n];
        if (!line || line->enabled()) continue;
        StartCoroutine(VehicleWeapons::BulletLine(this, line.get(), from, to));
        return;
    }
}

// ---- projectile bursts ----

engine::Routine VehicleWeapons::ShootCannonRoutine(Vehicle* self) {
    while (self->WantingToShoot && self->ReloadTime < self->BulletDef.maxTime) {
        if (self->cannonRoutineTime <= 0) {
            float a = self->BulletDef.angleRandomization;
            self->ShootCannon(Mathf::Lerp(-a, a, engine::Random::value()));
            self->cannonRoutineTime += self->BulletDef.perMissileTime;
            self->ReloadTime += self->BulletDef.perMissileTime;
        }
        self->cannonRoutineTime -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    while (self->ReloadTime >= 0.7f * self->BulletDef.maxTime) {
        self->ReloadTime -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    self->BulletRoutine = engine::Coroutine();
}

engine::Routine VehicleWeapons::ShootBatteryRoutine(Vehicle* self) {
    const BulletDefinition& def = self->BulletDef;
    while (self->WantingToShoot && def.perMissileTime <= def.maxTime - self->ReloadTime) {
        if (self->batteryRoutineTime <= 0) {
            self->ShootCannon();
            self->ReloadTime += def.perMissileTime;
            self->batteryRoutineTime += self->Stats().reloadTime;
        }
        self->batteryRoutineTime -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    for (float waited = 0; waited < def.perMissileTime; waited += Step())
        co_await engine::WaitForFixedUpdate();
    while (self->ReloadTime >= def.maxTime - def.perMissileTime) {
        self->ReloadTime -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    self->batteryRoutineTime = 0;
    self->BulletRoutine = engine::Coroutine();
}

// ---- flame ----

engine::Routine VehicleWeapons::FlameLogic(Vehicle* self) {
    engine::Ref<GameObject> f = self->flamethrower;
    if (!f) {
        self->FlameRoutine = engine::Coroutine();
        co_return;
    }
    const BulletDefinition& def = self->BulletDef;
    float time = 0;
    std::vector<engine::RaycastHit2D> hits;
    while (true) {
        if (!self->WantingToShoot) {
            self->SetFlamerActive(false);
            self->ReloadTime = 0;
            self->FlameRoutine = engine::Coroutine();
            co_return;
        }
        engine::Ref<engine::AudioSource> sound = WeaponSound::PlayLoop("flamerFiring", f.get());
        while (self->WantingToShoot && self->ReloadTime < def.maxTime && f) {
            self->SetFlamerActive(true);
            float dt = Step();
            float side = (self->Enemy ? -1.0f : 1.0f) * self->transform().localScale().x;
            Vector2 dir = f->transform().right() * side;
            int mask = (self->hitMask | LayerMask::GetMask("EnemyTankMain", "Flying")) &
                       ~(1 << self->gameObject()->layer());
            Physics2D::CircleCastAll(f->transform().position(), 1.5f, dir, Mathf::Lerp(1, 10, time),
                                     mask, hits);
            for (const auto& hit : hits) {
                GameObject* node = hit.collider->gameObject();
                if (auto* container = node->GetComponentInParent<BulletContainer>()) {
                    // Burnt: off the live list, disarmed, gone.
                    if (container->Bullet) {
                        if (auto* pool = ProjectilePool::instance.get())
                            pool->RemoveLive(container->Bullet);
                        container->Bullet->explodeDelayed = false;
                    }
                    GameObject::Destroy(container->gameObject());
                    continue;
                }
                float damage = self->Stats().damage * dt;
                if (ShieldTakes(node, self, hit.point, damage)) break;
                if (auto* v = node->GetComponentInParent<Vehicle>()) {
                    if (v == self) continue;
                    v->CurrentHealth -= damage;
                    v->LastDamageDealer = self;
                    break;
                }
            }
            time += dt;
            self->ReloadTime += dt;
            co_await engine::WaitForFixedUpdate();
        }
        self->SetFlamerActive(false);
        EndSound(sound);
        bool waited = false;
        while (self->ReloadTime > 0 &&
               !(self->WantingToShoot && self->ReloadTime < 0.7f * def.maxTime)) {
            self->ReloadTime -= Step();
            waited = true;
            co_await engine::WaitForFixedUpdate();
        }
        // A weapon without heat room would go round without a step.
        if (!waited) co_await engine::WaitForFixedUpdate();
    }
}

// ---- lightning ----

engine::Routine VehicleWeapons::LightningLogic(Vehicle* self) {
    const BulletDefinition& def = self->BulletDef;
    Electricity* e = self->electricity.get();
    self->ShootSound = WeaponSound::PlayLoop("lightningFiring", nullptr);
    self->TurnShootParticlesOn();
    float recoilTimer = 0;
    std::vector<engine::RaycastHit2D> chain;
    int fieldMask = self->hitMask & LayerMask::GetMask("ForceField", "ForceFieldRight");
    int unitMask = (LayerMask::GetMask("EnemyTankMain", "Flying") |
                    (self->hitMask & LayerMask::GetMask("PlayerTank", "PlayerTankRight"))) &
                   ~(1 << self->gameObject()->layer());
    while (self->WantingToShoot && self->ReloadTime < def.maxTime && self->electricity) {
        float dt = Step();
        e->AddTarget(e->gameObject());
        if (recoilTimer > 0.2f) {
            recoilTimer = 0;
            if (self->recoilRigidbody)
                self->recoilRigidbody->AddForce({-1, 0}, engine::ForceMode2D::Impulse);
        }
        recoilTimer += dt;
        Vector2 origin = e->transform().position();
        Vector2 right = e->transform().right();
        auto field = Physics2D::CircleCast(origin, 3, right, 15, fieldMask);
        auto unit = Physics2D::CircleCast(origin, 3, right, 15, unitMask);
        float damage = self->Stats().damage * dt;
        if (!unit) {
            Vector2 end = origin + right * 15;
            e->SetLightningEnd({end.x, end.y, e->transform().position().z});
            e->TargetEnd();
        } else if (field && ShieldTakes(field.collider->gameObject(), self, field.point, damage)) {
            e->SetLightningEnd({field.point.x, field.point.y, e->transform().position().z});
            e->TargetEnd();
        } else if (auto* v = unit.collider->gameObject()->GetComponentInParent<Vehicle>()) {
            e->AddTarget(v->gameObject());
            v->CurrentHealth -= damage;
            if (auto* sparkles = self->lightningSparkles.get()) {
                sparkles->transform().SetPosition(v->transform().position());
                sparkles->Emit(10);
            }
            Physics2D::CircleCastAll(v->transform().position(), 15, {1, 0}, 0, unitMask, chain);
            float k = 2;
            for (const auto& hit : chain) {
                auto* u = hit.collider->gameObject()->GetComponentInParent<Vehicle>();
                if (!u || u == v) continue;
                e->AddTarget(u->gameObject());
                u->CurrentHealth -= damage / k;
                k += 1;
                if (auto* sparkles = self->lightningSparkles.get()) {
                    sparkles->transform().SetPosition(u->transform().position());
                    sparkles->Emit(10);
                }
            }
        }
        self->ReloadTime += dt;
        co_await engine::WaitForFixedUpdate();
    }
    self->StopLightning();
    while (self->ReloadTime > 0 &&
           !(self->WantingToShoot && self->ReloadTime < 0.7f * def.maxTime)) {
        self->ReloadTime -= Step();
        co_await engine::WaitForFixedUpdate();
    }
    self->LightningRoutine = engine::Coroutine();
}

// ---- small bullets ----

namespace {

struct SmallGun {
    Vehicle* self;
    engine::Ref<GameObject> t;
    float warmup = 0, shotTimer = 0, barrelVelocity = 0;

    void Enter(Vehicle::SmallBulletState state) {
        const BulletDefinition& def = self->BulletDef;
        using S = Vehicle::SmallBulletState;
        if (state == S::Starting) {
            self->TurnMuzzlesOff();
            if (def.warmupTime == 0) {
                Enter(S::Shooting);
                return;
            }
            self->smallBulletState = S::Starting;
            if (t) WeaponSound::PlayAt(def.shootStartAudioName, t->transform().position());
            return;
        }
        if (state == S::Shooting) {
            self->smallBulletState = S::Shooting;
            self->BarrelRateScale = 1;
            self->MuzzlesOn = true;
            self->TurnShootParticlesOn();
            if (Loops(def.shootAudioName) && !self->ShootSound) {
                if (self->audioSourceShoot) {
                    WeaponSound::PlayOn(self->audioSourceShoot.get(), def.shootAudioName);
                    self->ShootSound = self->audioSourceShoot;
                } else if (t) {
                    self->ShootSound =
                        WeaponSound::PlayAt(def.shootAudioName, t->transform().position());
                }
            }
            return;
        }
        self->smallBulletState = S::Cooldown;
        if (t) WeaponSound::PlayAt(def.shootEndAudioName, t->transform().position());
        self->TurnShootParticlesOff();
        if (self->Enemy) {
            t = nullptr;
            return;
        }
        self->TurnMuzzlesOff();
        shotTimer = 0;
        self->StopShootSound();
    }
};

}  // namespace

engine::Routine VehicleWeapons::SmallBulletLogic(Vehicle* self) {
    using S = Vehicle::SmallBulletState;
    const BulletDefinition& def = self->BulletDef;
    SmallGun gun{self, self->gameObject()};
    self->StartShooting();
    self->smallBulletState = S::Starting;
    while (true) {
        float dt = Step();
        if (!gun.t || (self->Enemy && self->CurrentHealth <= 0)) {
            self->ShootTimeTotal = 0;
            // Forget the handle first: StopShooting must not stop this routine
            // from inside itself.
            self->BulletRoutine = engine::Coroutine();
            self->StopShooting();
            co_return;
        }
        switch (self->smallBulletState) {
            case S::Starting:
                self->BarrelRateScale =
                    Mathf::SmoothDamp(self->BarrelRateScale, 1, gun.barrelVelocity, def.warmupTime,
                                      Mathf::Infinity, dt);
                gun.warmup += dt;
                self->ShootTimeTotal = std::max(self->ShootTimeTotal - dt, 0.0f);
                if (gun.warmup > def.warmupTime)
                    gun.Enter(self->WantingToShoot ? S::Shooting : S::Cooldown);
                break;
            case S::Shooting:
                if (!self->WantingToShoot) {
                    // Without a warm-up the way back through Starting would
                    // shoot on: a release cools down at once.
                    gun.Enter(def.warmupTime == 0 ? S::Cooldown : S::Starting);
                    break;
                }
                self->MuzzlesOn = true;
                gun.shotTimer += dt;
                self->ShootTimeTotal += dt;
                if (self->ShootTimeTotal > def.maxTime) {
                    gun.Enter(S::Cooldown);
                } else if (gun.shotTimer > def.shootTime) {
                    gun.shotTimer -= def.shootTime;
                    SmallShot(self);
                }
                break;
            case S::Cooldown:
                self->ShootTimeTotal -= dt;
                gun.warmup = std::max(gun.warmup - dt, 0.0f);
                self->BarrelRateScale =
                    Mathf::SmoothDamp(self->BarrelRateScale, 0, gun.barrelVelocity, def.warmupTime,
                                      Mathf::Infinity, dt);
                if (self->ShootTimeTotal <= 0)
                    gun.t = nullptr;
                else if (self->WantingToShoot && gun.warmup == 0)
                    gun.Enter(S::Starting);
                break;
        }
        co_await engine::WaitForFixedUpdate();
    }
}

void VehicleWeapons::SmallShot(Vehicle* self) {
    const BulletDefinition& def = self->BulletDef;
    GameObject* s = self->GetCurrentShootTransform();
    if (!s) return;
    Vector3 from = s->transform().position();
    Vector2 d = self->transform().right() *
                ((self->Enemy ? -1.0f : 1.0f) * self->transform().localScale().x);
    d.y += engine::Random::Range(def.targetVarianceMin, def.targetVarianceMax);
    int mask = (self->hitMask | LayerMask::GetMask("Ground", "EnemyTankMain", "Flying")) &
               ~(1 << self->gameObject()->layer());
    std::vector<engine::RaycastHit2D> hits;
    if (self->Enemy)
        Physics2D::RaycastAll(from, d, def.maxDistance, mask, hits);
    else
        Physics2D::CircleCastAll(from, 0.25f, d, def.maxDistance, mask, hits);
    for (const auto& hit : hits) {
        GameObject* node = hit.collider->gameObject();
        Vehicle* v = node->GetComponentInParent<Vehicle>();
        if (v == self) continue;  // its own parts and shield
        float damage = VehicleVariables().GetDamageAdjustedWithPosition(
            from.x, hit.point.x, self->Stats().damage * def.shootTime);
        Vector3 to{hit.point.x, hit.point.y, from.z};
        if (ShieldTakes(node, self, hit.point, damage)) {
            WeaponSound::PlayAt("machineGunMiss", to);
            self->SpawnBullet(from, to, false);
            break;
        }
        bool ground = v == nullptr;
        if (ground) WeaponSound::PlayAt("machineGunMiss", to);
        if (!Loops(def.shootAudioName))
            WeaponSound::PlayAt(def.shootAudioName, self->transform().position());
        self->SpawnBullet(from, to, ground);
        if (v) {
            v->CurrentHealth -= damage;
            v->LastDamageDealer = self;
        }
        break;
    }
    self->AddRecoil(d * -def.recoil);
    if (!self->Enemy)
        if (auto* pool = ProjectilePool::instance.get())
            pool->cameraShake += Vector2{1, 1} * (VehicleVariables().cameraShakeExplosion * 0.1f);
}

// ---- the look of firing ----

engine::Routine VehicleWeapons::BulletLine(Vehicle* self, engine::LineRenderer* lineRaw,
                                           Vector3 from, Vector3 to) {
    engine::Ref<engine::LineRenderer> line = lineRaw;
    line->SetEnabled(true);
    line->SetUseWorldSpace(true);
    line->SetPositions({from, to});
    line->SetColors(Color::white(), Color::white());
    float elapsed = 0;
    float total = self->muzzleTime;
    while (line && elapsed < total) {
        Color c = Color::Lerp(Color::white(), Variables::Transparent, elapsed / total);
        line->SetColors(c, c);
        co_await engine::NextFrame();
        elapsed += Time::deltaTime();
    }
    if (line) line->SetEnabled(false);
}

engine::Routine VehicleWeapons::Barrel(Vehicle* self) {
    if (!self->rotateBarrel) {
        self->BarrelRoutine = engine::Coroutine();
        co_return;
    }
    // The barrel spins about its own length: seen from the side, its
    // height goes with the cosine of the turn.
    float angle = 0;
    float height = self->rotateBarrel->transform().localScale().y;
    while (self->rotateBarrel) {
        angle += self->barrelRotateRate * Time::deltaTime() * self->BarrelRateScale;
        Vector3 scale = self->rotateBarrel->transform().localScale();
        scale.y = height * (0.75f + 0.25f * std::cos(angle * Mathf::Deg2Rad));
        self->rotateBarrel->transform().SetLocalScale(scale);
        co_await engine::NextFrame();
    }
}

engine::Routine VehicleWeapons::Muzzles(Vehicle* self) {
    if (self->bulletMuzzles.empty()) {
        self->MuzzleRoutine = engine::Coroutine();
        co_return;
    }
    size_t current = 0;
    while (true) {
        while (!self->MuzzlesOn) co_await engine::NextFrame();
        auto& muzzle = self->bulletMuzzles[current];
        if (muzzle) muzzle->SetEnabled(!muzzle->enabled());
        co_await engine::WaitForSeconds(self->muzzleTime);
        if (muzzle) muzzle->SetEnabled(!muzzle->enabled());
        co_await engine::WaitForSeconds(self->muzzleTime);
        if (!self->MuzzlesOn && muzzle) muzzle->SetEnabled(false);
        size_t n = self->bulletMuzzles.size();
        current = self->randomizeMuzzles
                      ? static_cast<size_t>(engine::Random::Range(0, static_cast<int>(n)))
                      : (current + 1) % n;
        co_await engine::NextFrame();
    }
}

engine::Routine VehicleWeapons::Cannons(Vehicle* self) {
    if (self->cannons.empty()) {
        self->CannonRoutine = engine::Coroutine();
        co_return;
    }
    size_t i = 0;
    while (true) {
        auto& cannon = self->cannons[i];
        float total = self->muzzleTime * 2;
        Vector3 rest = i < self->cannonPositions_.size() ? self->cannonPositions_[i] : Vector3{};
        Vector3 out = rest + Vector3{self->cannonOffset, 0, 0};
        for (float e = 0; e < 0.1f * total; e += Time::deltaTime()) {
            if (cannon)
                cannon->transform().SetLocalPosition(Vector3::Lerp(rest, out, e / (0.1f * total)));
            co_await engine::NextFrame();
        }
        for (float e = 0; e < 0.9f * total; e += Time::deltaTime()) {
            if (cannon)
                cannon->transform().SetLocalPosition(Vector3::Lerp(out, rest, e / (0.9f * total)));
            co_await engine::NextFrame();
        }
        if (cannon) cannon->transform().SetLocalPosition(rest);
        if (total <= 0) co_await engine::NextFrame();
        i = (i + 1) % self->cannons.size();
    }
}

}  // namespace game
