#pragma once
// A legged tank (the Crawler and Golem types): a kinematic body moved every
// physics step along the terrain under its two foot points, with a walking
// animation, footfall dust and a soft stop against other vehicles and the
// level's walls. In the garage (layer "GarageTank", or no battle) it only
// stands.
#include <utility>
#include <vector>

#include "core/min_max.h"
#include "engine/render/animator.h"
#include "vehicles/tank_container.h"

namespace engine {
class SpringJoint2D;
}

namespace game {

class Walker : public TankContainer, public engine::AnimationEventReceiver {
  public:
    static constexpr float kDefaultEngineMaxPitch = 1.075f;

    // Something that cannot be pushed, or something that can, lies on that side.
    struct CollisionMatrix {
        bool immovableLeft = false;
        bool immovableRight = false;
        bool movableLeft = false;
        bool movableRight = false;
    };

    // ---- template fields ----
    float animationSpeedMultiplier = 1.1f;
    float collisionSpeedMultiplier = 0.2f;
    float engineMaxPitch = kDefaultEngineMaxPitch;
    float collisionRadius = 2;
    Node pivotBack, pivotFront;
    Node chassis;  // tilted by the chassis routine (Crawler only)
    std::vector<engine::Ref<engine::SpringJoint2D>> springJoints;
    Node frontStepParticlePosition, backStepParticlePosition;
    std::vector<Particles> walkParticles;

    // ---- runtime state ----
    engine::Ref<engine::Animator> animator;
    float chassisRotationTarget = 0;  // degrees, the ground slope
    float animationSpeed = 0;
    engine::Vector2 centerOffset, back, center, front;
    CollisionMatrix collisionMatrix;
    // Partners met, with the squared distance at first contact.
    std::vector<std::pair<engine::Ref<TankContainer>, float>> activeCollisions;
    MinMaxFloat moveBoundaries;
    bool destroyed = false;
    bool inGarage = false;

    void SetSpeed(float speed, float movement) override;
    void AddRecoil(engine::Vector2 force) override;
    void DoCannonMove(float time) override;
    void PreDestroy() override;
    // A footfall of the walking animation: the dust puffs at the leading foot.
    void OnAnimationStep();

    void OnAnimationEvent(const engine::AnimationEvent& e) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    // The angle a node appears at in the world, degrees (mirrors factored out).
    static float VisualAngle(const engine::Transform& t);
    // Turns a node so that it appears at `degrees` in the world.
    static void SetVisualAngle(engine::Transform& t, float degrees);

  protected:
    void WalkerStart();
    void WalkerUpdate();
    void WalkingStep();
    void UpdateCollisions();
    void UpdateAnimation();

  private:
    static engine::Routine ChassisRotationRoutine(Walker* self);
    // The chassis angle as the turn rule measures it: the mirrored side reads negated.
    float ChassisAngle() const;
    void SetChassisAngle(float degrees);
};

}  // namespace game
