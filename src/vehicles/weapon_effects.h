#pragma once
// The parts of a weapon that live on their own objects: the steering of a
// homing rocket and the driver of the lightning bolt's path.
#include <vector>

#include "core/bullet_definition.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class LineRenderer;
class Rigidbody2D;
}  // namespace engine

namespace game {

class Vehicle;

// On a homing rocket: a sideways wave that grows with flight time, a forward
// speed that grows to a cap, and a limited turn toward `seekTarget` once it is
// near. Steers for 2.5 s after each enable, then leaves the body to physics.
class GuidedMissileBehaviour : public engine::Component {
  public:
    static constexpr float kSteerTime = 2.5f;

    engine::Ref<Vehicle> seekTarget;  // chosen by the battle's projectile walk

    void SetBulletDefinition(const BulletDefinition& def);
    bool hasDefinition() const { return hasDefinition_; }
    const BulletDefinition& bulletDefinition() const { return bulletDefinition_; }
    // The wave phase and growth factors are random per launch; tests pin them.
    struct Launch {
        float phase = 0;  // o
        float frequencyFactor = 1, amplitudeFactor = 1;
    };
    // Answers the per-launch values; a replaced chooser is used by the next launch.
    static inline Launch (*ChooseLaunch)(const BulletDefinition&) = nullptr;

    void OnEnable() override;

  private:
    static engine::Routine SeekingBehaviour(GuidedMissileBehaviour* self);

    engine::Ref<engine::Rigidbody2D> rb;
    BulletDefinition bulletDefinition_;
    bool hasDefinition_ = false;
};

// On the lightning weapon's emitter: the bolt runs through an ordered path of
// objects, starting at the emitter. A line on the emitter, when present,
// draws the path.
class Electricity : public engine::Component {
  public:
    engine::Ref<engine::GameObject> lightningEnd;  // where a bolt into the air ends
    engine::Ref<engine::LineRenderer> lightningBolt;

    void ClearTargets();
    void AddTarget(engine::GameObject* target);
    void SetLightningEnd(engine::Vector3 pos);
    void ResetLightningEnd();
    void TargetEnd();
    const std::vector<engine::Ref<engine::GameObject>>& path() const { return path_; }

    void OnEnable() override;
    void LateUpdate() override;

  private:
    std::vector<engine::Ref<engine::GameObject>> path_;
    engine::Vector3 lightningEndOriginal;
};

}  // namespace game
