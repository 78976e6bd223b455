#pragma once
// What the boosters put on or beside a vehicle: the common base of the booster
// effects (the booster record they read their strength from), the circle saw
// (fitted to a vehicle that carries it, cutting whatever it touches) and small
// builders of effect art shared by the effects.
#include <array>

#include "core/booster.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/physics/raycast_hit2d.h"

namespace engine {
class AudioSource;
class Collider2D;
class ParticleSystem;
}  // namespace engine

namespace game {

class ConstantRotation;
class TankContainer;

class BoosterBehaviour : public engine::Component {
  public:
    // The deploying vehicle's booster, set right after the effect is made.
    ::game::Booster Booster;
};

class CircleSaw : public BoosterBehaviour {
  public:
    // Push on the sawing tank at its rear point: back and up.
    static constexpr float kPushBack = -30, kPushUp = 10;
    static constexpr int kSparksPerStep = 10;

    engine::Ref<engine::ParticleSystem> particles;
    engine::Ref<engine::Collider2D> damageCollider;
    engine::Ref<ConstantRotation> rotation;
    engine::Ref<engine::AudioSource> startSound, damageSound, endSound;

    bool didStart = false;
    bool didEnd = true;
    engine::Ref<TankContainer> thisVehicle;

    // The saw object (inactive) under `parent`: blade sprite, trigger circle,
    // spin, sparks and its three sound sources.
    static engine::GameObject* Build(engine::GameObject* parent);

    // One cutting step; answers the vehicle cut, if any.
    class Vehicle* Step(float dt);

    void OnEnable() override;
    void FixedUpdate() override;

  private:
    std::array<engine::Collider2D*, 10> result_{};
};

namespace booster_art {
// A burst emitter of small sparks (not playing) under `parent`.
engine::ParticleSystem* Sparks(engine::GameObject* parent, engine::Color color, int sortingOrder);
}  // namespace booster_art

}  // namespace game
