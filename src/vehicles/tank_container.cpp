/*
 * Carries out what the driving code decides for a tank body. Each SetSpeed call passes one speed
 * to the wheel joints and track strips, and derives dust, fumes and engine sound from the speed
 * and the movement input. The barrel is moved by a single coroutine whose handle, cannonRoutine,
 * tells whether a slide is running, and cannonPos holds the rest position that both the slide and
 * ResetCannon return to. Flip mirrors the root first and then corrects the joints, strips and
 * listed nodes.
 */
#include "vehicles/tank_container.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/hinge_joint2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/spring_joint2d.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "vehicles/chain.h"
#include "vehicles/vehicle_art.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/walker.h"

namespace game {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// A name for which no sprite is found is treated like an empty one: the renderers keep their
// present sprite instead of going blank.
void ShowOn(const std::vector<Vehicle::Sprite>& renderers, const std::string& spriteName) {
    if (renderers.empty() || spriteName.empty()) return;
    auto sprite = VehicleArt::GetSprite(spriteName);
    if (!sprite) return;
    for (auto& r : renderers)
        if (r) r->SetSprite(sprite);
}

// 180 degrees about the vertical axis: a mirror in x, its rotation kept.
void TurnAboutY(engine::Transform& t) {
    Vector3 s = t.localScale();
    t.SetLocalScale({-s.x, s.y, s.z});
}

// Both anchors change sign in x, since each end of the joint has its own; y stays, so the joint
// keeps its height. An anchor at (1.5, -0.4) becomes (-1.5, -0.4).
template <class J>
void NegateAnchors(J* joint) {
    Vector2 a = joint->anchor();
    Vector2 c = joint->connectedAnchor();
    joint->SetAnchor({-a.x, a.y});
    joint->SetConnectedAnchor({-c.x, c.y});
}

}  // namespace

void TankContainer::Awake() {
    Vehicle::Awake();
    Rigidbody = GetComponent<engine::Rigidbody2D>();
}

void TankContainer::OnEnable() {
    Vehicle::OnEnable();
    if (audioSourceEngine && audioSourceEngine->clip() && !audioSourceEngine->isPlaying())
        audioSourceEngine->Play();
}

void TankContainer::SetSkin(const TankSkin& skin) {
    ShowOn(gunSprite, skin.gun);
    ShowOn(gunRecoilSprite, skin.gunRecoil);
    ShowOn(turretSprite, skin.turret);
    ShowOn(chassisLowerSprite, skin.chassisLower);
    ShowOn(chassisTopSprite, skin.chassisTop);
    ShowOn(cogwheelSprite, skin.cogwheel);
    ShowOn(smallWheelSprite, skin.smallWheel);
    ShowOn(wheelSprite, skin.wheel);
    ShowOn(suspensionSprite, skin.suspension);
}

void TankContainer::SetSpeed(float speed, float movement) {
    TankSetSpeed(speed, movement);
}

void TankContainer::TankSetSpeed(float speed, float movement) {
    const Variables& vars = VehicleVariables();
    for (auto& joint : wheelJoints) {
        if (!joint) continue;
        // The suspension is read, changed and set as a whole, so settings other than frequency and
        // damping keep the joint's own values. The motor below is handled the same way.
        engine::JointSuspension2D suspension = joint->suspension();
        suspension.frequency = vars.wheelSuspensionFrequency;
        suspension.dampingRatio = vars.wheelSuspensionDampening;
        joint->SetSuspension(suspension);
        engine::JointMotor2D motor = joint->motor();
        motor.motorSpeed = speed;
        joint->SetMotor(motor);
    }
    for (auto& chain : chains)
        if (chain) chain->wheelSpeed = speed;

    float emission = 0;
    if (movement != 0 && vars.maxDustParticleSpeed > 0) {
        // Dust is thickest when the tank pulls away and thins out linearly with speed. With a
        // maxDustParticleSpeed of 400, a speed of 100 in either direction gives 0.75 of the full
        // rate, and 400 or more gives none.
        float f = Mathf::Clamp01(1 - std::fabs(speed) / vars.maxDustParticleSpeed);
        emission = static_cast<float>(vars.maxDustPartices) * f;
    }
    SetDustEmission(emission, movement * 10);
    SetFumeEmission(vars.defaultFumes + std::fabs(movement) * vars.speedFumes);

    if (audioSourceEngine) {
        // Without input the sound winds down twice as fast as it winds up. The same step is used
        // for pitch and volume, and deltaTime keeps the rate independent of the frame rate.
        float k = movement != 0 ? 1.0f : -2.0f;
        float step = k * vars.engineSoundAlteringSpeed * engine::Time::deltaTime();
        float maxPitch = vars.engineMaxPitch;
        float minVolume = vars.engineMinVolume;
        // Legged bodies may fall fully silent when idle and have their own pitch limit; the
        // default applies when the object is not a Walker.
        if (IsLegged()) {
            auto* walker = dynamic_cast<Walker*>(this);
            maxPitch = walker ? walker->engineMaxPitch : Walker::kDefaultEngineMaxPitch;
            minVolume = 0;
        }
        engine::AudioSource& source = *audioSourceEngine;
        // The std::max keeps the upper bound from falling below the lower one if the configured
        // maximum is smaller, so the clamp range stays valid.
        source.SetPitch(Mathf::Clamp(source.pitch() + step, 1.0f, std::max(1.0f, maxPitch)));
        source.SetVolume(Mathf::Clamp(source.volume() + step, minVolume,
                                      std::max(minVolume, vars.engineMaxVolume)));
    }
}

void TankContainer::SetFumeEmission(float emission) {
    for (auto& fume : fumes)
        if (fume) fume->emission().rateOverTime = fumeMultiplier * emission;
}

void TankContainer::SetDustEmission(float emission, float xMultiplier) {
    engine::Transform& t = transform();
    Vector2 down = -t.up();
    // The ray follows the body's own down direction, so a tilted tank probes along its tilt. One
    // hit test decides for all the emitters.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(t.position(), down, dustRaycastDistance,
                                                          engine::LayerMask::GetMask("Ground"));
    for (auto& dust : dustParticles) {
        if (!dust) continue;
        dust->emission().rateOverTime = hit ? emission : 0;
        dust->velocityOverLifetime().linear.x = xMultiplier;
    }
}

void TankContainer::SetDustColors(const std::vector<engine::Color>& colors) {
    for (size_t i = 0; i < dustParticles.size() && i < colors.size(); ++i) {
        if (!dustParticles[i]) continue;
        dustParticles[i]->main().startColor = colors[i];
        dustParticles[i]->main().startColor2 = colors[i];
    }
}

void TankContainer::DisableAliveStuff() {
    Vehicle::DisableAliveStuff();
    SetFumeEmission(0);
    SetDustEmission(0, 0);
}

void TankContainer::HideMuzzles() {
    for (auto& muzzle : bulletMuzzles)
        if (muzzle) muzzle->SetEnabled(false);
    // Puts back every cannon, not just the sliding first one, at the positions Vehicle::OnEnable
    // recorded; the second bound covers a call made before that.
    for (size_t i = 0; i < cannons.size() && i < cannonPositions_.size(); ++i)
        if (cannons[i]) cannons[i]->transform().SetLocalPosition(cannonPositions_[i]);
}

void TankContainer::ResetCannon() {
    if (!cannonRoutine.IsRunning()) return;
    StopCoroutine(cannonRoutine);
    // Relies on cannonPos, which the slide stores as it begins; that is why nothing is moved
    // unless a slide is running.
    if (!cannons.empty() && cannons[0]) cannons[0]->transform().SetLocalPosition(cannonPos);
    cannonRoutine = engine::Coroutine();
}

void TankContainer::DoCannonMove(float time) {
    StartCannonMove(time);
}

void TankContainer::StartCannonMove(float time) {
    // A shot during a slide does not restart it: CannonLogic would take the displaced barrel for
    // the rest position, and the barrel would creep away with each shot.
    if (cannons.empty() || cannonRoutine.IsRunning()) return;
    cannonRoutine = StartCoroutine(CannonLogic(this, time));
}

engine::Routine TankContainer::CannonLogic(TankContainer* self, float time) {
    // Looked up again at every step, because the cannon may be gone after a wait.
    auto barrel = [self]() -> engine::Transform* {
        return !self->cannons.empty() && self->cannons[0] ? &self->cannons[0]->transform()
                                                          : nullptr;
    };
    if (engine::Transform* b = barrel()) self->cannonPos = b->localPosition();
    const Vector3 rest = self->cannonPos;
    const Vector3 back = rest + Vector3{self->cannonOffset, 0, 0};
    float t = 0;
    // The kick back takes 5% of the time and the return 95%: for a time of 1 second, 0.05 and 0.95
    // seconds. A time of zero skips both loops.
    const float out = 0.05f * time;
    while (t < out) {
        if (engine::Transform* b = barrel())
            b->SetLocalPosition(Vector3::Lerp(rest, back, t / out));
        t += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    t = 0;
    const float in = 0.95f * time;
    while (t < in) {
        if (engine::Transform* b = barrel()) b->SetLocalPosition(Vector3::Lerp(back, rest, t / in));
        t += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // The loops end on the last step before t reaches its limit, so the exact rest position is set
    // here.
    if (engine::Transform* b = barrel()) b->SetLocalPosition(rest);
    self->cannonRoutine = engine::Coroutine();
}

void TankContainer::AddRecoil(Vector2 force) {
    if (recoilRigidbody) recoilRigidbody->AddForce(force);
}

void TankContainer::Flip() {
    Flipped = !Flipped;
    TurnAboutY(transform());
    for (auto* hinge : GetComponentsInChildren<engine::HingeJoint2D>(true)) {
        NegateAnchors(hinge);
        engine::JointAngleLimits2D limits = hinge->limits();
        limits.min = -limits.min;
        limits.max = -limits.max;
        hinge->SetLimits(limits);
    }
    for (auto* spring : GetComponentsInChildren<engine::SpringJoint2D>(true)) NegateAnchors(spring);
    for (auto* wheel : GetComponentsInChildren<engine::WheelJoint2D>(true)) NegateAnchors(wheel);
    for (auto& chain : chains) {
        if (!chain) continue;
        if (engine::GameObject* parent = chain->gameObject()->parent())
            TurnAboutY(parent->transform());
        chain->Flip();
    }
    for (auto& node : componentsToFlip) {
        if (!node) continue;
        engine::Transform& t = node->transform();
        TurnAboutY(t);
        Vector3 p = t.localPosition();
        // Scale and position are both mirrored. For a direct child of the body this cancels the
        // body's own mirror: a local x of 2 becomes -2, which the mirrored parent places back at
        // 2.
        t.SetLocalPosition({-p.x, p.y, p.z});
    }
}

}  // namespace game
