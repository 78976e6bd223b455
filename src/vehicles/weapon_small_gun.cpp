/*
 * Runs a machine gun as a state machine with a warm-up, a firing and a cooling state. Fire starts
 * Burst as a coroutine on the unit; Burst advances the state once per physics step, Run::Enter
 * carries out the sounds and particles of a change, and Shot resolves one hit-scan shot. The heat
 * is ShootTimeTotal on the unit, while the warm-up and shot timers belong to the single run.
 * Clearing the run's node `t` is the signal to finish: the next step sees it and ends the routine.
 */
#include "vehicles/weapon_small_gun.h"

#include <algorithm>

#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/random.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/weapon_projectiles.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::GameObject;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using S = SmallGun::SmallBulletState;

// What one routine of the gun keeps: the unit's node (forgotten to end it)
// and its timers.
struct SmallGun::Run {
    Vehicle* unit;
    // A plain pointer is enough because Burst holds the owning shared pointer in the same
    // coroutine frame as this Run.
    SmallGun* gun;
    engine::Ref<GameObject> t;
    float warmup = 0, shotTimer = 0, barrelVelocity = 0;

    // Changes the state together with its side effects. Starting may pass straight on to Shooting,
    // so the state after the call need not be the one asked for.
    void Enter(S state) {
        const BulletDefinition& def = unit->BulletDef;
        if (state == S::Starting) {
            unit->TurnMuzzlesOff();
            // Without a warm-up the gun fires at once and the start sound is skipped.
            if (def.warmupTime == 0) {
                Enter(S::Shooting);
                return;
            }
            gun->state_ = S::Starting;
            if (t) WeaponSound::PlayAt(def.shootStartAudioName, t->transform().position());
            return;
        }
        if (state == S::Shooting) {
            gun->state_ = S::Shooting;
            gun->barrelRateScale_ = 1;
            gun->muzzlesOn_ = true;
            unit->TurnShootParticlesOn();
            // Only a looping sound is started here; others are played per hit in Shot. A
            // shootSound_ that is still set means the loop already plays, so coming back into this
            // state does not start a second one.
            if (Loops(def.shootAudioName) && !gun->shootSound_) {
                if (unit->audioSourceShoot) {
                    WeaponSound::PlayOn(unit->audioSourceShoot.get(), def.shootAudioName);
                    gun->shootSound_ = unit->audioSourceShoot;
                } else if (t) {
                    gun->shootSound_ =
                        WeaponSound::PlayAt(def.shootAudioName, t->transform().position());
                }
            }
            return;
        }
        gun->state_ = S::Cooldown;
        if (t) WeaponSound::PlayAt(def.shootEndAudioName, t->transform().position());
        unit->TurnShootParticlesOff();
        // An enemy does not go through the cooling steps: with its node forgotten, Burst ends on
        // the next step and resets the heat to zero.
        if (unit->Enemy) {
            t = nullptr;
            return;
        }
        unit->TurnMuzzlesOff();
        shotTimer = 0;
        unit->StopShootSound();
    }
};

engine::GameObject* SmallGun::Fire(Vehicle& unit) {
    if (!unit.BulletRoutine.IsRunning())
        unit.BulletRoutine = unit.StartCoroutine(Burst(&unit, Self<SmallGun>()));
    return nullptr;
}

engine::GameObject* SmallGun::NextShootPoint(Vehicle& unit) {
    auto& points = unit.bulletShootTransforms;
    if (points.empty()) return nullptr;
    // The list may have become shorter since the last call, so the index is checked before use.
    // With three points the calls give 0, 1, 2 and then 0 again.
    if (nextShootPoint_ >= static_cast<int>(points.size())) nextShootPoint_ = 0;
    GameObject* t = points[nextShootPoint_].get();
    nextShootPoint_ = (nextShootPoint_ + 1) % static_cast<int>(points.size());
    return t;
}

engine::Routine SmallGun::Burst(Vehicle* unit, std::shared_ptr<SmallGun> self) {
    const BulletDefinition& def = unit->BulletDef;
    Run run{unit, self.get(), unit->gameObject()};
    unit->StartShooting();
    self->state_ = S::Starting;
    while (true) {
        float dt = Step();
        // The end is tested before the state is handled, so a dead enemy does not get one more
        // shot in this step.
        if (!run.t || (unit->Enemy && unit->CurrentHealth <= 0)) {
            unit->ShootTimeTotal = 0;
            // Forget the handle first: StopShooting must not stop this routine
            // from inside itself.
            unit->BulletRoutine = engine::Coroutine();
            unit->StopShooting();
            co_return;
        }
        switch (self->state_) {
            case S::Starting:
                self->barrelRateScale_ =
                    Mathf::SmoothDamp(self->barrelRateScale_, 1, run.barrelVelocity, def.warmupTime,
                                      Mathf::Infinity, dt);
                // `warmup` keeps its value through Shooting. When a release leads back to Starting
                // it is already past warmupTime, so the very next step chooses again: Shooting if
                // the trigger is held once more, Cooldown if not.
                run.warmup += dt;
                unit->ShootTimeTotal = std::max(unit->ShootTimeTotal - dt, 0.0f);
                if (run.warmup > def.warmupTime)
                    run.Enter(unit->WantingToShoot ? S::Shooting : S::Cooldown);
                break;
            case S::Shooting:
                if (!unit->WantingToShoot) {
                    // Without a warm-up the way back through Starting would
                    // shoot on: a release cools down at once.
                    run.Enter(def.warmupTime == 0 ? S::Cooldown : S::Starting);
                    break;
                }
                self->muzzlesOn_ = true;
                run.shotTimer += dt;
                unit->ShootTimeTotal += dt;
                // The heat limit is tested ahead of the shot timer, so the step that passes
                // maxTime cools down and does not fire, even if a shot was due.
                if (unit->ShootTimeTotal > def.maxTime) {
                    run.Enter(S::Cooldown);
                } else if (run.shotTimer > def.shootTime) {
                    // The remainder is carried over to keep the rate even: with a shootTime of 0.1
                    // and steps of 0.04 the timer reaches 0.12, one shot goes off and 0.02 stays.
                    // At most one shot is fired per step.
                    run.shotTimer -= def.shootTime;
                    self->Shot(*unit);
                }
                break;
            case S::Cooldown:
                unit->ShootTimeTotal -= dt;
                // The warm-up runs down as fast as it built up, and the trigger restarts the gun
                // only once it is back at 0. If the heat runs out first, the run ends, and a later
                // Fire begins a new one with fresh timers.
                run.warmup = std::max(run.warmup - dt, 0.0f);
                self->barrelRateScale_ =
                    Mathf::SmoothDamp(self->barrelRateScale_, 0, run.barrelVelocity, def.warmupTime,
                                      Mathf::Infinity, dt);
                if (unit->ShootTimeTotal <= 0)
                    run.t = nullptr;
                else if (unit->WantingToShoot && run.warmup == 0)
                    run.Enter(S::Starting);
                break;
        }
        co_await engine::WaitForFixedUpdate();
    }
}

void SmallGun::Shot(Vehicle& unit) {
    const BulletDefinition& def = unit.BulletDef;
    GameObject* s = unit.GetCurrentShootTransform();
    if (!s) return;
    Vector3 from = s->transform().position();
    Vector2 d =
        unit.transform().right() * ((unit.Enemy ? -1.0f : 1.0f) * unit.transform().localScale().x);
    // The spread is added to the slope of the direction, not as an angle, and the recoil at the
    // end uses the same altered vector.
    d.y += engine::Random::Range(def.targetVarianceMin, def.targetVarianceMax);
    int mask = ShooterMask(unit, layers().ground | layers().units);
    if (unit.Enemy)
        engine::Physics2D::RaycastAll(from, d, def.maxDistance, mask, hits_);
    else
        engine::Physics2D::CircleCastAll(from, kShotRadius, d, def.maxDistance, mask, hits_);
    // The shot stops at the first shield, other vehicle or ground in the list; only the unit's own
    // colliders are passed through.
    for (const auto& hit : hits_) {
        GameObject* node = hit.collider->gameObject();
        Vehicle* v = node->GetComponentInParent<Vehicle>();
        if (v == &unit) continue;  // its own parts and shield
        // The damage rate is turned into the amount for one shot interval, for example 30 per
        // second * 0.1 s = 3, before the adjustment by the two x positions.
        float damage = VehicleVariables().GetDamageAdjustedWithPosition(
            from.x, hit.point.x, unit.Stats().damage * def.shootTime);
        Vector3 to{hit.point.x, hit.point.y, from.z};
        // The shield is asked before the vehicle is hurt, so damage it takes does not reach the
        // unit behind it.
        if (ShieldTakes(node, &unit, hit.point, damage)) {
            WeaponSound::PlayAt("machineGunMiss", to);
            unit.SpawnBullet(from, to, false);
            break;
        }
        bool ground = v == nullptr;
        if (ground) WeaponSound::PlayAt("machineGunMiss", to);
        if (!Loops(def.shootAudioName))
            WeaponSound::PlayAt(def.shootAudioName, unit.transform().position());
        unit.SpawnBullet(from, to, ground);
        if (v) Hurt(*v, damage, &unit);
        break;
    }
    // The recoil pushes against the shot's direction and is applied whether or not anything was
    // hit.
    unit.AddRecoil(d * -def.recoil);
    if (!unit.Enemy)
        if (ProjectileHost* host = ProjectileHost::Current())
            host->AddCameraShake(Vector2{1, 1} *
                                 (VehicleVariables().cameraShakeExplosion * kShotShakeShare));
}

}  // namespace game
