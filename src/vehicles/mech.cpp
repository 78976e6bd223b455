/*
 * Drives a walking vehicle's turret and missile rack on top of the Walker behaviour. Each frame
 * the turret eases towards the ground slope plus a recoil offset; AddRecoil starts a coroutine
 * that only moves that offset, so Update does the actual turning. The rack display follows
 * ReloadTime.
 */
#include "vehicles/mech.h"

#include <algorithm>

#include "engine/mathf.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"

namespace game {

using engine::Mathf;

void Mech::Start() {
    WalkerStart();
    turretAngularVelocity = 0;
    if (!bulletShootTransforms.empty() && bulletShootTransforms[0])
        turretTransform = bulletShootTransforms[0]->parent();
}

void Mech::Update() {
    WalkerUpdate();
    float dt = engine::Time::deltaTime();
    // The slope is negated when flipped, and the result is negated again when written out. A slope
    // of 10 with no recoil gives -10 here and a visual angle of 10.
    float g = chassisRotationTarget * (Flipped ? -1.0f : 1.0f);
    float angle = Mathf::SmoothDampAngle(
        currentTurretAngle, g + Mathf::Clamp(turretAngleTarget, turretAngleMin, turretAngleMax),
        turretAngularVelocity, turretAngleDampSpeed * dt, Mathf::Infinity, dt);
    if (turretTransform) SetVisualAngle(turretTransform->transform(), Flipped ? -angle : angle);
    currentTurretAngle = angle;

    // The weapon cools only while nobody wants to shoot and no burst is running.
    if (!WantingToShoot && !BulletRoutine.IsRunning()) ReloadTime = std::max(0.0f, ReloadTime - dt);
    if (CurrentHealth > 0 || inGarage) ShowRack();
}

void Mech::ShowRack() {
    float heat = BulletDef.maxTime != 0 ? ReloadTime / BulletDef.maxTime : 0;
    int count = static_cast<int>(missileSprites.size());
    // Hides the first k sprites. With 4 missiles and a heat of 0.5, k is 2 and the last two remain
    // visible.
    int k = Mathf::RoundToInt(Mathf::Lerp(0, static_cast<float>(count), heat));
    for (int i = 0; i < count; ++i)
        if (missileSprites[i]) missileSprites[i]->SetEnabled(i >= k);
}

// Each shot during a running kick adds 0.167, so the sixth reaches the routine's cap of 1. The
// target is held at the current angle until the restarted routine's delay passes.
void Mech::AddRecoil(engine::Vector2) {
    if (turretRecoilRoutine.IsRunning()) {
        turretAngleTarget = currentTurretAngle;
        recoilFactor += 0.167f;
        StopCoroutine(turretRecoilRoutine);
    } else {
        recoilFactor = 0.167f;
    }
    turretRecoilRoutine = StartCoroutine(TurretRecoilRoutine(this));
}

// Swings to the maximum angle, then the minimum, then back to rest. Clearing the handle makes the
// next shot start from the small factor again.
engine::Routine Mech::TurretRecoilRoutine(Mech* self) {
    co_await engine::WaitForSeconds(self->recoilDelay);
    self->turretAngleTarget = self->turretAngleMax * std::min(self->recoilFactor, 1.0f);
    co_await engine::WaitForSeconds(self->recoilTime);
    self->turretAngleTarget = self->turretAngleMin * std::min(self->recoilFactor, 1.0f);
    co_await engine::WaitForSeconds(self->recoilReboundTime);
    self->turretAngleTarget = 0;
    self->turretRecoilRoutine = engine::Coroutine();
}

// Gives null for a slot without emitters, which the callers treat as nothing to play.
std::vector<Vehicle::Particles>* Mech::CurrentShootGroup() {
    int k = GetCurrentShootTransformIndex(true);
    if (k < 0 || k >= static_cast<int>(shootParticleGroups.size())) return nullptr;
    auto& group = shootParticleGroups[k].group;
    return group.empty() ? nullptr : &group;
}

void Mech::TurnShootParticlesOn() {
    if (auto* group = CurrentShootGroup())
        for (auto& ps : *group)
            if (ps) ps->Play();
}

void Mech::TurnShootParticlesOff() {
    if (auto* group = CurrentShootGroup())
        for (auto& ps : *group)
            if (ps) ps->Stop();
}

void Mech::SetDustColors(const std::vector<engine::Color>& colors) {
    for (size_t i = 0; i < walkParticles.size() && i < colors.size(); ++i) {
        if (!walkParticles[i]) continue;
        walkParticles[i]->main().startColor = colors[i];
        walkParticles[i]->main().startColor2 = colors[i];
    }
}

void Mech::PreDestroy() {
    Walker::PreDestroy();
    for (auto& missile : missileSprites)
        if (missile) missile->SetEnabled(false);
}

}  // namespace game
