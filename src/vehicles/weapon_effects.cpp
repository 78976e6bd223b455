/*
 * Steers guided missiles in flight and draws the lightning bolt. A missile's routine starts on
 * enable, waits for a definition and a moving body, then sets velocity and rotation at every
 * physics step until its time runs out. The bolt is a list of objects that callers fill in order;
 * their positions are read anew each frame, so it follows moving targets.
 */
#include "vehicles/weapon_effects.h"

#include <cmath>
#include <numbers>

#include "core/utilities.h"
#include "engine/mathf.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/random.h"
#include "engine/render/line_renderer.h"
#include "engine/time.h"
#include "vehicles/vehicle.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 Turn(Vector2 v, float degrees) {
    float r = degrees * engine::Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

GuidedMissileBehaviour::Launch RandomLaunch(const BulletDefinition& def) {
    GuidedMissileBehaviour::Launch launch;
    launch.frequencyFactor = def.frequencyOverTimeFactor.Random() + 1;
    launch.amplitudeFactor = def.amplitudeOverTimeFactor.Random() + 1;
    float pi = std::numbers::pi_v<float>;
    // This phase starts the wave at its peak: at time 0 the sine is taken of `phase * frequency`,
    // which is pi/2. The extra half period below flips it to the opposite peak, so missiles swing
    // to either side first. A frequency of 0 would divide by zero and gets phase 0.
    launch.phase = def.frequency != 0 ? pi / (def.frequency * 2) : 0;
    if (Utilities::GetRandomBool() && def.frequency != 0) launch.phase += pi / def.frequency;
    return launch;
}

}  // namespace

void GuidedMissileBehaviour::SetBulletDefinition(const BulletDefinition& def) {
    bulletDefinition_ = def;
    hasDefinition_ = true;
}

void GuidedMissileBehaviour::OnEnable() {
    rb = GetComponent<engine::Rigidbody2D>();
    StartCoroutine(SeekingBehaviour(this));
}

engine::Routine GuidedMissileBehaviour::SeekingBehaviour(GuidedMissileBehaviour* self) {
    // Launched rockets get their velocity after they are enabled: wait for it.
    while (!self->gameObject()->activeInHierarchy() || !self->rb ||
           self->rb->velocity().SqrMagnitude() <= 0 || !self->hasDefinition_)
        co_await engine::NextFrame();

    const BulletDefinition& def = self->bulletDefinition_;
    float r2 = def.seekRadius * def.seekRadius;
    Launch launch = ChooseLaunch ? ChooseLaunch(def) : RandomLaunch(def);
    engine::Transform& tr = self->transform();
    Vector2 right = tr.right();
    Vector2 v = right * self->rb->velocity().Magnitude();
    // `theta` is measured from the horizontal axis on the missile's own side, since `v.x` already
    // carries the sign. A missile pointing at 150 degrees gets -30 from the left axis.
    float theta = Vector2::SignedAngle({v.x >= 0 ? 1.0f : -1.0f, 0}, right);
    co_await engine::WaitForSecondsRealtime(engine::Random::Range(0.0f, 0.01f));

    float t = 0;
    while (t < kSteerTime && self->rb) {
        v.y = std::sin((t + launch.phase) * (def.frequency + t * launch.frequencyFactor)) *
              (def.amplitude + launch.amplitudeFactor * t);
        // The factor is applied to the previous result, so growth compounds: 1 at the start, about
        // 1.075 per step after one second.
        v.x = engine::Mathf::Clamp(v.x * (1 + 0.25f * std::log10(t + 1)), -def.maxSpeed,
                                   def.maxSpeed);
        if (self->seekTarget) {
            Vector2 to = Vector2(self->seekTarget->transform().position()) - Vector2(tr.position());
            if (to.SqrMagnitude() < r2) {
                float turn = Vector2::SignedAngle(self->rb->velocity(), to);
                // The turn adds up over the steps: a target 40 degrees off with a `maxSeekAngle`
                // of 3 adds 3 per step.
                theta += engine::Mathf::Clamp(turn, -def.maxSeekAngle, def.maxSeekAngle);
            }
        }
        Vector2 vel = Turn(v, theta);
        self->rb->SetVelocity(vel);
        float ax = std::fabs(vel.x);
        // The sign of the horizontal speed is dropped, so (10, 10) and (-10, 10) both give 45
        // degrees. A horizontal speed of 0 is replaced by 1 to avoid dividing by zero.
        float angle = std::atan(vel.y / (ax == 0 ? 1.0f : ax)) * engine::Mathf::Rad2Deg;
        self->rb->SetRotation(angle);
        tr.SetRotation(angle);
        co_await engine::WaitForFixedUpdate();
        t += engine::Time::fixedDeltaTime();
    }
}

// ---- lightning ----

void Electricity::OnEnable() {
    if (lightningEnd) lightningEndOriginal = lightningEnd->transform().position();
    ClearTargets();
}

// The emitter goes back in at once, so the path starts with it.
void Electricity::ClearTargets() {
    path_.clear();
    path_.emplace_back(gameObject());
}

void Electricity::AddTarget(engine::GameObject* target) {
    if (target) path_.emplace_back(target);
}

void Electricity::SetLightningEnd(Vector3 pos) {
    if (lightningEnd) lightningEnd->transform().SetPosition(pos);
}

void Electricity::ResetLightningEnd() {
    SetLightningEnd(lightningEndOriginal);
}

void Electricity::TargetEnd() {
    ClearTargets();
    if (lightningEnd) path_.emplace_back(lightningEnd.get());
}

void Electricity::LateUpdate() {
    if (!lightningBolt) return;
    std::vector<Vector3> points;
    points.reserve(path_.size());
    for (auto& node : path_)
        if (node) points.push_back(node->transform().position());
    // A path of the emitter alone draws nothing.
    if (points.size() < 2) points.clear();
    lightningBolt->SetUseWorldSpace(true);
    // An empty list is passed on too, which removes the bolt drawn before.
    lightningBolt->SetPositions(std::move(points));
}

}  // namespace game
