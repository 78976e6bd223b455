/*
 * Holds an electric beam on the nearest target and spreads part of its damage to the units around
 * it. Fire starts Beam as a coroutine on the unit; Beam fixes the collision masks, then calls
 * Strike once per physics step while the trigger is held and ReloadTime stays below maxTime, and
 * afterwards waits out the cooling. Strike decides where the bolt ends and who is hurt. Tick runs
 * beside the routine and shows the same ReloadTime as a liquid level, while Stop breaks the
 * routine off early and has to clean up what Beam would have ended itself.
 */
#include "vehicles/weapon_lightning.h"

#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "vehicles/vehicle.h"
#include "vehicles/weapon_effects.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::Physics2D;
using engine::Vector2;

namespace {

// The unit has one particle system for all its targets, so it is moved to each struck unit in turn
// and emits its burst there before the next move.
void Sparkle(Vehicle& unit, const Vehicle& at) {
    if (auto* sparkles = unit.lightningSparkles.get()) {
        sparkles->transform().SetPosition(at.transform().position());
        sparkles->Emit(LightningWeapon::kSparkles);
    }
}

}  // namespace

engine::GameObject* LightningWeapon::Fire(Vehicle& unit) {
    if (!unit.LightningRoutine.IsRunning())
        unit.LightningRoutine = unit.StartCoroutine(Beam(&unit, Self<LightningWeapon>()));
    return nullptr;
}

void LightningWeapon::Tick(Vehicle& unit, float dt) {
    CoolWhileReleased(unit, dt);
    if (!unit.lightningLiquidTank) return;
    float maxTime = unit.BulletDef.maxTime;
    engine::Transform& t = unit.lightningLiquidTank->transform();
    engine::Vector3 p = t.localPosition();
    // The level follows the heat: a ReloadTime of 1 with maxTime 4 puts the tank a quarter of the
    // way from the first height to the second. A maxTime of 0 leaves it at the first height
    // instead of dividing by zero.
    p.y = engine::Mathf::Lerp(unit.lightningLiquidTankMoveFrom, unit.lightningLiquidTankMoveTo,
                              maxTime != 0 ? unit.ReloadTime / maxTime : 0);
    t.SetLocalPosition(p);
}

void LightningWeapon::Stop(Vehicle& unit) {
    if (unit.LightningRoutine) {
        // Stopped with its path and sound, so a dead or disabled unit's bolt
        // does not run on.
        unit.StopLightning();
        // The handle is cleared after the coroutine is stopped, so that the next Fire finds
        // nothing running and can start a new beam.
        unit.StopCoroutine(unit.LightningRoutine);
        unit.LightningRoutine = engine::Coroutine();
    }
    Weapon::Stop(unit);
}

void LightningWeapon::Strike(Vehicle& unit, float dt) {
    Electricity* e = unit.electricity.get();
    Vector2 origin = e->transform().position();
    // A mirrored tank (an arena opponent) zaps along its mirrored coil.
    Vector2 right = e->transform().right() * (unit.transform().localScale().x < 0 ? -1.0f : 1.0f);
    // Shields and units are cast for separately along the same path, because a shield that takes
    // the damage ends the beam before any unit is hurt.
    auto field = Physics2D::CircleCast(origin, kBeamRadius, right, kReach, fieldMask_);
    auto hit = Physics2D::CircleCast(origin, kBeamRadius, right, kReach, unitMask_);
    float damage = unit.Stats().damage * dt;
    float z = e->transform().position().z;
    if (!hit) {
        // With no unit in reach the bolt is drawn to its full length of 15 and nothing is damaged.
        Vector2 end = origin + right * kReach;
        e->SetLightningEnd({end.x, end.y, z});
        e->TargetEnd();
        return;
    }
    if (field && ShieldTakes(field.collider->gameObject(), &unit, field.point, damage)) {
        e->SetLightningEnd({field.point.x, field.point.y, z});
        e->TargetEnd();
        return;
    }
    auto* v = hit.collider->gameObject()->GetComponentInParent<Vehicle>();
    if (!v) return;
    // The beam leaves the kill credit alone, on purpose: the killer named
    // when a tank dies is the last unit whose shell, bullet or flame hit it.
    e->AddTarget(v->gameObject());
    Hurt(*v, damage, nullptr);
    Sparkle(unit, *v);
    // A cast of length 0 is an overlap test: it collects the colliders within kChainRadius of the
    // struck unit, whatever the direction given.
    Physics2D::CircleCastAll(v->transform().position(), kChainRadius, {1, 0}, 0, unitMask_, chain_);
    // For a step's damage of 12 the struck unit takes 12 and the chained ones 6, 4 and 3.
    float share = 2;  // the first chained unit takes half, the next a third, ...
    for (const auto& link : chain_) {
        auto* u = link.collider->gameObject()->GetComponentInParent<Vehicle>();
        // Colliders without a vehicle and those of the unit already struck are skipped before
        // `share` grows, so they do not shrink the next unit's part.
        if (!u || u == v) continue;
        e->AddTarget(u->gameObject());
        Hurt(*u, damage / share, nullptr);
        share += 1;
        Sparkle(unit, *u);
    }
}

engine::Routine LightningWeapon::Beam(Vehicle* unit, std::shared_ptr<LightningWeapon> self) {
    const BulletDefinition& def = unit->BulletDef;
    self->shootSound_ = WeaponSound::PlayLoop("lightningFiring", nullptr);
    unit->TurnShootParticlesOn();
    float recoilTimer = 0;
    const WeaponLayers& l = self->layers();
    self->fieldMask_ = unit->hitMask & l.fields;
    // Strike does not compare its hits with the firing unit, so keeping that unit out of its own
    // beam rests on this mask.
    self->unitMask_ = WithoutOwnLayer(*unit, l.units | (unit->hitMask & l.playerTanks));
    while (unit->WantingToShoot && unit->ReloadTime < def.maxTime && unit->electricity) {
        float dt = Step();
        Electricity* e = unit->electricity.get();
        // The coil's own node is handed over first, ahead of the end point or the units that
        // Strike adds in the same step.
        e->AddTarget(e->gameObject());
        // The timer is tested before the step is added and restarts from 0. With steps of 0.06 s
        // the tests see 0, 0.06, 0.12, 0.18 and 0.24, so the first kick comes on the fifth step
        // and later ones every fourth.
        if (recoilTimer > kRecoilInterval) {
            recoilTimer = 0;
            if (unit->recoilRigidbody)
                unit->recoilRigidbody->AddForce({-kRecoil, 0}, engine::ForceMode2D::Impulse);
        }
        recoilTimer += dt;
        self->Strike(*unit, dt);
        unit->ReloadTime += dt;
        co_await engine::WaitForFixedUpdate();
    }
    unit->StopLightning();
    // The routine still counts as running while it cools, so a call to Fire in this time starts no
    // second beam.
    while (Cool(*unit, unit->ReloadTime > 0 && !Resumes(*unit)))
        co_await engine::WaitForFixedUpdate();
    unit->LightningRoutine = engine::Coroutine();
}

}  // namespace game
