// The firing side of Vehicle, what every weapon kind shares, and the look of
// firing.
#include "vehicles/weapon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/layer_mask.h"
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
#include "vehicles/weapon_battery.h"
#include "vehicles/weapon_cannon.h"
#include "vehicles/weapon_effects.h"
#include "vehicles/weapon_flame.h"
#include "vehicles/weapon_lightning.h"
#include "vehicles/weapon_missile.h"
#include "vehicles/weapon_projectiles.h"
#include "vehicles/weapon_small_gun.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::LayerMask;
using engine::Mathf;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

// A set made outside a battle is cleared away after this long (s).
constexpr float kPreviewSetLifetime = 1.2f;
// The shoot particles of a pooled set are put away after this long (s).
constexpr float kShootParticlesLifetime = 10;
// A projectile starts just in front of its shoot point.
constexpr float kLaunchDepth = -0.1f;
// Share of the configured shoot shake one projectile gives the camera.
constexpr float kLaunchShakeShare = 0.5f;
// Sparks at a small-bullet hit.
constexpr int kHitSparks = 10;
// A spinning barrel seen from the side is never thinner than this share of
// its height.
constexpr float kBarrelMinHeight = 0.75f;
// Share of a barrel kick spent going out; the rest is the way back.
constexpr float kKickOutShare = 0.1f;

// Rotates `v` counterclockwise and keeps its length: (1, 0) turned by 90 degrees becomes (0, 1).
Vector2 Turn(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

template <class Kind>
std::shared_ptr<Weapon> MakeKind(BulletType type) {
    return std::make_shared<Kind>(type);
}

void SetShown(const Vehicle::Sprite& sprite, bool shown) {
    if (sprite) sprite->SetEnabled(shown);
}

}  // namespace

// ---- what the kinds share ----

WeaponLayers WeaponLayers::Resolve() {
    WeaponLayers l;
    l.units = LayerMask::GetMask("EnemyTankMain", "Flying");
    l.ground = LayerMask::GetMask("Ground");
    l.fields = LayerMask::GetMask("ForceField", "ForceFieldRight");
    l.playerTanks = LayerMask::GetMask("PlayerTank", "PlayerTankRight");
    l.enemyBullet = LayerMask::NameToLayer("EnemyBullet");
    return l;
}

// The numeric value of `type` indexes the table, so a new or moved `BulletType` value needs the
// same change here. Values that share a class, such as the two missile entries, stay distinct
// through the `type` passed to the constructor. A value past the table's end gives a cannon weapon
// that reports `BulletType::Cannon`.
std::shared_ptr<Weapon> Weapon::Make(BulletType type) {
    using Factory = std::shared_ptr<Weapon> (*)(BulletType);
    // The kind of each `BulletType`, in the order of its values.
    static constexpr std::array<Factory, 8> kKinds = {
        MakeKind<CannonWeapon>,  MakeKind<FlameWeapon>,   MakeKind<SmallGun>,
        MakeKind<CannonWeapon>,  MakeKind<MissileWeapon>, MakeKind<LightningWeapon>,
        MakeKind<MissileWeapon>, MakeKind<BatteryWeapon>};
    auto index = static_cast<size_t>(type);
    return index < kKinds.size() ? kKinds[index](type) : MakeKind<CannonWeapon>(BulletType::Cannon);
}

Weapon::Weapon(BulletType type) : type_(type), layers_(WeaponLayers::Resolve()) {}

void Weapon::Tick(Vehicle&, float) {}

engine::GameObject* Weapon::NextShootPoint(Vehicle& unit) {
    return unit.turretMarker.get();
}

float Weapon::Launch(GameObject& point, float addAngle) {
    return point.transform().rotation() + addAngle;
}

float Weapon::Step() {
    return Time::fixedDeltaTime();
}

// The caller works out `hot` before the step is taken off, so a loop on this call ends up to one
// step below its threshold. With a threshold of 7, heat 7.01 and a step of 0.02, the last pass
// leaves 6.99. Nothing is clamped at 0 here.
bool Weapon::Cool(Vehicle& unit, bool hot) {
    if (hot) unit.ReloadTime -= Step();
    return hot;
}

// With a `maxTime` of 10 the limit is 7: a held input resumes at heat 6.9 but not at 7.1.
bool Weapon::Resumes(const Vehicle& unit) {
    return unit.WantingToShoot && unit.ReloadTime < kResumeHeatShare * unit.BulletDef.maxTime;
}

void Weapon::CoolWhileReleased(Vehicle& unit, float dt) {
    if (!unit.WantingToShoot) unit.ReloadTime = std::max(0.0f, unit.ReloadTime - dt);
}

// Health is not clamped, so it can drop below 0. Without a dealer the previous `LastDamageDealer`
// stays in place.
void Weapon::Hurt(Vehicle& target, float amount, Vehicle* dealer) {
    target.CurrentHealth -= amount;
    if (dealer) target.LastDamageDealer = dealer;
}

// Layers are bit positions in the mask: a unit on layer 8 has bit 8 (value 256) cleared.
int Weapon::WithoutOwnLayer(const Vehicle& unit, int mask) {
    return mask & ~(1 << unit.gameObject()->layer());
}

// `extra` is merged before the own layer is removed, so it cannot bring the shooter's layer back
// in.
int Weapon::ShooterMask(const Vehicle& unit, int extra) {
    return WithoutOwnLayer(unit, unit.hitMask | extra);
}

bool Weapon::ShieldTakes(GameObject* node, Vehicle* shooter, Vector2 point, float damage) {
    return ShieldHit && ShieldHit(node, shooter, point, damage);
}

bool Weapon::Loops(std::string_view name) {
    return SoundLoops ? SoundLoops(name) : WeaponSound::Loops(name);
}

// The routines are cancelled before the look is reset, because a routine cut off in the middle of
// a flash or a kick leaves a muzzle lit or a cannon displaced and would otherwise write over the
// reset.
void Weapon::Stop(Vehicle& unit) {
    for (engine::Coroutine* handle :
         {&barrelRoutine_, &muzzleRoutine_, &cannonRoutine_, &unit.BulletRoutine}) {
        if (*handle) unit.StopCoroutine(*handle);
        *handle = engine::Coroutine();
    }
    for (auto& muzzle : unit.bulletMuzzles) SetShown(muzzle, false);
    // Cannons and rest positions are matched by index; a cannon without a recorded rest position
    // stays where it is.
    const auto& rest = unit.cannonPositions();
    for (size_t i = 0; i < unit.cannons.size() && i < rest.size(); ++i)
        if (unit.cannons[i]) unit.cannons[i]->transform().SetLocalPosition(rest[i]);
    StopShootSound(unit);
    unit.TurnShootParticlesOff();
    barrelRateScale_ = 0;
    if (unit.electricity) unit.electricity->ClearTargets();
}

// The sound may play on the unit's own `audioSourceShoot` or on a separate object. The unit's own
// source is only stopped, so later shots can use it again; a separate one is destroyed with its
// object. The handle is cleared either way, which makes a repeated call harmless.
void Weapon::StopShootSound(Vehicle& unit) {
    if (!shootSound_) return;
    shootSound_->Stop();
    if (shootSound_.get() != unit.audioSourceShoot.get())
        GameObject::Destroy(shootSound_->gameObject());
    shootSound_ = nullptr;
}

void Weapon::EndShootSound() {
    if (!shootSound_) return;
    shootSound_->Stop();
    GameObject::Destroy(shootSound_->gameObject());
    shootSound_ = nullptr;
}

// ---- Vehicle: firing entry points ----

Weapon& Vehicle::Arm() {
    // The weapon is built on first use and replaced once `BulletDef.type` differs, so state kept
    // in the old one, such as its barrel spin, does not carry over. Look routines already started
    // hold a `shared_ptr` to their own weapon and keep it alive past the swap.
    if (!weapon_ || weapon_->type() != BulletDef.type) weapon_ = Weapon::Make(BulletDef.type);
    return *weapon_;
}

// Releasing only clears the flag. Nothing is cancelled here: a running burst such as the battery's
// sees the flag on its next pass and winds down by itself.
engine::GameObject* Vehicle::Shoot(bool val) {
    WantingToShoot = val;
    if (!val) return nullptr;
    return Arm().Fire(*this);
}

// Launches one projectile: picks the shoot point, obtains a projectile set, places and activates
// it, then adds recoil, particles and camera shake. It neither checks nor changes `ReloadTime`, so
// the calling weapon kind has to do both. Null means that nothing was fired.
engine::GameObject* Vehicle::ShootCannon(float addAngle) {
    Weapon& weapon = Arm();
    GameObject* t = GetCurrentShootTransform();
    if (!t) return nullptr;
    ProjectileHost* host = ProjectileHost::Current();
    // A host without pools counts as no host at all: the set is then created new, cleans itself up
    // on a timer, and gets no live-list entry or camera shake.
    if (host && !host->HasPools()) host = nullptr;
    std::optional<BulletObject> set =
        host ? host->TakeSet(BulletTypeIndex)
             : ProjectileHost::NewSet(
                   BulletDef, transform().parent() ? transform().parent()->gameObject() : nullptr);
    // No set (a kind without projectiles, a missing template): nothing is fired.
    if (!set || !set->bullet) return nullptr;
    // `Launch` may change the shoot point, as the battery does when it hides the rack slot, so it
    // is called only once a projectile is certain.
    float rotation = weapon.Launch(*t, addAngle);

    engine::Transform& tt = t->transform();
    WeaponSound::PlayAt(BulletDef.shootAudioName, tt.position());
    // Without a host nobody takes the set back, so each existing part gets its own timed
    // destruction.
    if (!host)
        for (auto* part : {set->bullet.get(), set->shootParticles.get(),
                           set->tankHitExplosion.get(), set->groundHitExplosion.get()})
            if (part) GameObject::Destroy(part, kPreviewSetLifetime);

    GameObject* p = set->bullet.get();
    // The search includes inactive children, so a picture that was switched off is found and shown
    // again. If it sits on a child, that child is activated too, since enabling the renderer alone
    // would not show it.
    if (auto* sprite = p->GetComponentInChildren<engine::SpriteRenderer>(true)) {
        if (sprite->gameObject() != p) sprite->gameObject()->SetActive(true);
        sprite->SetEnabled(true);
    }
    Vector3 at = tt.position() + Vector3{0, 0, kLaunchDepth};
    p->transform().SetPosition(at);
    p->transform().SetRotation(rotation);
    p->SetLayer(BulletLayer);
    if (auto* trail = p->GetComponentInChildren<engine::TrailRenderer>(true)) {
        trail->SetSortingLayerName("Trail");
        // The trail is cleared after the move to the muzzle; otherwise it could draw a streak from
        // the projectile's previous place.
        trail->Clear();
    }

    // The host's live list and the projectile's `BulletContainer` share this one record, so a
    // change made through either is seen by both.
    auto record = std::make_shared<Bullet>();
    record->transform = p;
    record->definition = BulletDef;
    record->owner = gameObject();
    record->damage = stats_.damage;
    record->startX = tt.position().x;
    record->bulletObject = *set;
    record->cacheIndex = BulletTypeIndex;
    record->hitMask = hitMask;
    // Only the plain shell goes off where it lands.
    record->explodeDelayed = BulletDef.type != BulletType::Cannon;
    record->guidedMissile = p->GetComponent<GuidedMissileBehaviour>();

    // A mirrored tank (an arena opponent) fires along its mirrored barrel.
    float c = (Enemy ? -1.0f : 1.0f) * (transform().localScale().x < 0 ? -1.0f : 1.0f);
    if (Enemy) p->SetLayer(weapon.layers().enemyBullet);
    if (host) host->AddLive(record);

    // Activation comes before the velocity is set. A guided missile starts its steering routine on
    // enable, and that routine waits until the body moves, so the launch velocity has to follow
    // here.
    p->SetActive(true);
    Vector2 d = Turn(tt.right(), addAngle);
    if (auto* body = p->GetComponent<engine::Rigidbody2D>()) {
        body->SetSimulated(true);
        body->SetPosition(at);
        body->SetRotation(rotation);
        // Spin left from an earlier flight would otherwise carry over to a reused body.
        body->SetAngularVelocity(0);
        // `c` is -1 for an enemy or for a mirrored unit, and 1 when both or neither apply. With
        // speed 20 and `c` at -1 the projectile leaves at 20 against the shoot point's right axis.
        body->SetVelocity(d * (BulletDef.speed * c));
        body->SetGravityScale(BulletDef.bulletGravityScale);
    }
    if (auto* container = p->GetComponent<BulletContainer>()) container->Bullet = record;

    // The push is opposite to the barrel's firing direction and leaves out `addAngle`, so a spread
    // shot kicks straight back.
    AddRecoil(tt.right() * -(BulletDef.recoil * c));

    if (GameObject* shoot = set->shootParticles.get()) {
        shoot->SetActive(true);
        shoot->transform().SetPosition(tt.position());
        shoot->transform().SetRotation(tt.rotation());
        if (auto* ps = shoot->GetComponent<engine::ParticleSystem>()) {
            // Clearing first makes the effect start from nothing even if the previous shot's
            // particles are still in the air.
            ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
            ps->Play();
        }
        if (host) {
            // The delayed call holds a `Ref` and tests it, because the object may be gone when the
            // time is up.
            engine::Ref<GameObject> handle = shoot;
            host->Delay(kShootParticlesLifetime, [handle] {
                if (handle) handle->SetActive(false);
            });
        }
    }
    TurnShootParticlesOn();
    if (host)
        host->AddCameraShake(
            Vector2{1, 1} *
            (shootShakeMultiplier * VehicleVariables().cameraShootShake * kLaunchShakeShare));
    DoCannonMove(stats_.reloadTime);
    return p;
}

engine::GameObject* Vehicle::GetCurrentShootTransform() {
    return Arm().NextShootPoint(*this);
}

// Maps the heat to a slot: with 4 slots and a `maxTime` of 8, heat 2 gives slot 1, and heat 3
// gives 1.5, which rounds to 2. A `maxTime` of 0 counts as cold.
int Vehicle::GetCurrentShootTransformIndex(bool clamped) const {
    int count = static_cast<int>(bulletShootTransforms.size());
    float heat = BulletDef.maxTime != 0 ? ReloadTime / BulletDef.maxTime : 0;
    // Halves go to even, as the rack's slots were counted.
    int index = static_cast<int>(std::nearbyint(count * Mathf::Clamp01(heat)));
    // Full heat yields `count`, one past the last slot, which the clamp pulls back. With no slots
    // the clamped result is still 0, so callers have to check the range before indexing.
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
    Arm().TurnMuzzlesOff(*this);
}

// Switching off sets the emission rate to 0 and does not stop the systems. A flamer without a
// recorded rate also gets 0. `Play` is called only on a system that is not emitting, so repeated
// calls do not restart a burning flame.
void Vehicle::SetFlamerActive(bool val) {
    for (size_t i = 0; i < flamerParticles.size(); ++i) {
        if (!flamerParticles[i]) continue;
        float rate = val && i < flamerEmissionRates.size() ? flamerEmissionRates[i] : 0;
        flamerParticles[i]->emission().rateOverTime = rate;
        if (val && !flamerParticles[i]->isEmitting()) flamerParticles[i]->Play();
    }
}

// Starts only the look of firing; projectiles come from `Shoot`.
void Vehicle::StartShooting() {
    Arm().StartLook(*this);
}

void Vehicle::StopShooting() {
    Arm().Stop(*this);
}

void Vehicle::StopLightning() {
    TurnShootParticlesOff();
    Arm().EndShootSound();
    if (electricity) electricity->ClearTargets();
}

void Vehicle::StopShootSound() {
    Arm().StopShootSound(*this);
}

// Shows a hit that has already been decided: sparks at `to` and a tracer from `from`. It deals no
// damage.
void Vehicle::SpawnBullet(Vector3 from, Vector3 to, bool hitGround) {
    for (auto& ps : hitGround ? bulletGroundSparks : bulletSparks) {
        if (!ps) continue;
        ps->transform().SetPosition(to);
        ps->Emit(kHitSparks);
    }
    int n = static_cast<int>(bulletLines.size());
    if (n == 0) return;
    // The search for a free line starts at a random index and wraps around: with 4 lines and a
    // start of 3 it tries 3, 0, 1, 2. An enabled line is still fading and is passed over; if none
    // is free, the shot has no tracer.
    int start = engine::Random::Range(0, n);
    for (int k = 0; k < n; ++k) {
        auto& line = bulletLines[(start + k) % n];
        if (!line || line->enabled()) continue;
        StartCoroutine(Weapon::BulletLine(this, line.get(), from, to));
        return;
    }
}

// ---- the look of firing ----

void Weapon::StartLook(Vehicle& unit) {
    auto self = shared_from_this();
    barrelRoutine_ = unit.StartCoroutine(Barrel(&unit, self));
    muzzleRoutine_ = unit.StartCoroutine(Muzzles(&unit, self));
    cannonRoutine_ = unit.StartCoroutine(Cannons(&unit, self));
}

void Weapon::TurnMuzzlesOff(Vehicle& unit) {
    muzzlesOn_ = false;
    for (auto& muzzle : unit.bulletMuzzles) SetShown(muzzle, false);
}

engine::Routine Weapon::BulletLine(Vehicle* unit, engine::LineRenderer* lineRaw, Vector3 from,
                                   Vector3 to) {
    engine::Ref<engine::LineRenderer> line = lineRaw;
    line->SetEnabled(true);
    line->SetUseWorldSpace(true);
    line->SetPositions({from, to});
    line->SetColors(Color::white(), Color::white());
    float elapsed = 0;
    // The fade follows `elapsed / total`: with a `muzzleTime` of 0.1 the line is half faded after
    // 0.05 s. A `muzzleTime` of 0 skips the loop, so there is no division by zero.
    float total = unit->muzzleTime;
    while (line && elapsed < total) {
        Color c = Color::Lerp(Color::white(), Variables::Transparent, elapsed / total);
        line->SetColors(c, c);
        co_await engine::NextFrame();
        elapsed += Time::deltaTime();
    }
    if (line) line->SetEnabled(false);
}

engine::Routine Weapon::Barrel(Vehicle* unit, std::shared_ptr<Weapon> self) {
    if (!unit->rotateBarrel) {
        self->barrelRoutine_ = engine::Coroutine();
        co_return;
    }
    // The barrel spins about its own length: seen from the side, its
    // height goes with the cosine of the turn.
    float angle = 0;
    // The height is read once, before the first change. Reading it inside the loop would scale an
    // already scaled barrel again each frame.
    float height = unit->rotateBarrel->transform().localScale().y;
    while (unit->rotateBarrel) {
        // A `barrelRateScale_` of 0 holds the barrel at its current angle while the routine keeps
        // running.
        angle += unit->barrelRotateRate * Time::deltaTime() * self->barrelRateScale_;
        Vector3 scale = unit->rotateBarrel->transform().localScale();
        scale.y =
            height * (kBarrelMinHeight + (1 - kBarrelMinHeight) * std::cos(angle * Mathf::Deg2Rad));
        unit->rotateBarrel->transform().SetLocalScale(scale);
        co_await engine::NextFrame();
    }
}

engine::Routine Weapon::Muzzles(Vehicle* unit, std::shared_ptr<Weapon> self) {
    if (unit->bulletMuzzles.empty()) {
        self->muzzleRoutine_ = engine::Coroutine();
        co_return;
    }
    size_t current = 0;
    while (true) {
        while (!self->muzzlesOn_) co_await engine::NextFrame();
        auto& muzzle = unit->bulletMuzzles[current];
        // One flash is two toggles with a `muzzleTime` wait after each, so a muzzle that began
        // dark ends dark.
        if (muzzle) muzzle->SetEnabled(!muzzle->enabled());
        co_await engine::WaitForSeconds(unit->muzzleTime);
        if (muzzle) muzzle->SetEnabled(!muzzle->enabled());
        co_await engine::WaitForSeconds(unit->muzzleTime);
        // If the muzzles were turned off during the first wait, the second toggle has just lit
        // this one again; this puts it out.
        if (!self->muzzlesOn_ && muzzle) muzzle->SetEnabled(false);
        size_t n = unit->bulletMuzzles.size();
        current = unit->randomizeMuzzles
                      ? static_cast<size_t>(engine::Random::Range(0, static_cast<int>(n)))
                      : (current + 1) % n;
        co_await engine::NextFrame();
    }
}

// Kicks one cannon at a time, in order and without pause, until `Stop` cancels it.
engine::Routine Weapon::Cannons(Vehicle* unit, std::shared_ptr<Weapon> self) {
    if (unit->cannons.empty()) {
        self->cannonRoutine_ = engine::Coroutine();
        co_return;
    }
    size_t i = 0;
    while (true) {
        auto& cannon = unit->cannons[i];
        float total = unit->muzzleTime * 2;
        const auto& positions = unit->cannonPositions();
        Vector3 rest = i < positions.size() ? positions[i] : Vector3{};
        Vector3 out = rest + Vector3{unit->cannonOffset, 0, 0};
        // With a `muzzleTime` of 0.05 the kick lasts 0.1 s: 0.01 s out and 0.09 s back.
        float outTime = kKickOutShare * total, backTime = (1 - kKickOutShare) * total;
        for (float e = 0; e < outTime; e += Time::deltaTime()) {
            if (cannon) cannon->transform().SetLocalPosition(Vector3::Lerp(rest, out, e / outTime));
            co_await engine::NextFrame();
        }
        for (float e = 0; e < backTime; e += Time::deltaTime()) {
            if (cannon)
                cannon->transform().SetLocalPosition(Vector3::Lerp(out, rest, e / backTime));
            co_await engine::NextFrame();
        }
        // The last step of the way back falls short of the end, so the exact rest position is set
        // here.
        if (cannon) cannon->transform().SetLocalPosition(rest);
        // With no kick time both loops above are skipped; without this wait the outer loop would
        // spin forever within one frame.
        if (total <= 0) co_await engine::NextFrame();
        i = (i + 1) % unit->cannons.size();
    }
}

}  // namespace game
