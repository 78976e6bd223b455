#pragma once
// The objects the boosters put into a battle, acting on their own once made:
// the force field that shields its vehicle and absorbs foreign shells, the
// shock wave that throws vehicles away, the mine that arms, waits and blows
// up, and the napalm shell that bursts into fire blobs sticking to vehicles.
// Every vehicle they keep is a weak handle: an owner or host that dies or is
// removed mid-effect ends the effect's part for it, never a stale reference.
// Their template objects are built here as well (the art is our own vector
// shapes).
#include <memory>
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicles/booster_behaviour.h"

namespace engine {
class Collider2D;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class Vehicle;
class NapalmFireBehaviour;

// Drops the handles whose vehicle is gone; answers whether `v` is in the set.
bool HasVehicle(std::vector<engine::Ref<Vehicle>>& set, const Vehicle* v);

class ForceField : public BoosterBehaviour {
  public:
    static constexpr float kGrowTime = 0.5f;

    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    float minHealth = 0.1f, maxHealth = 0.2f;
    float minPushForce = 100, maxPushForce = 200;

    engine::Ref<Vehicle> attachedVehicle;
    float fullHealth = 0, health = 0, pushForce = 0;
    std::vector<engine::Ref<Vehicle>> vehiclesDamaged;

    static engine::GameObject* Build(engine::GameObject* parent);

    // A hit on the field: it loses `damage` and fades with its health.
    void Absorb(engine::Vector2 position, float damage);

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

  private:
    static engine::Routine Grow(ForceField* self);
    engine::Ref<engine::SpriteRenderer> sprite_;
};

class Shockwave : public engine::Component {
  public:
    float progress = 0;
    float time = 2;
    float radius = 15;
    float minDamage = 5, maxDamage = 10;
    float enterMinForce = 10, enterMaxForce = 20;
    float enterMinTorque = 2, enterMaxTorque = 5;
    float stayMinForce = 10, stayMaxForce = 20;
    float stayMinTorque = 2, stayMaxTorque = 5;

    engine::Ref<Vehicle> Owner;
    std::vector<engine::Ref<Vehicle>> vehiclesHit;
    // Set by the battle in the two-versus-two arena: every kick is halved.
    static bool HalvedKicks();

    static engine::GameObject* Build(engine::GameObject* parent);

    float Damage() const;

    void OnEnable() override;
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;

  private:
    static engine::Routine Expand(Shockwave* self);
};

class Mine : public BoosterBehaviour {
  public:
    static constexpr float kGrowTime = 0.75f;
    static constexpr float kFreezeAfter = 2;
    static constexpr int kBlinks = 5;

    engine::Ref<engine::ParticleSystem> particles;
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::Collider2D> trigger;
    int layerMask = 0;
    engine::Ref<engine::SpriteRenderer> mainSprite, glowSprite;
    // What grows in: the sprites' holder (the body keeps its size, so the
    // mine rests on the ground from the start).
    engine::Ref<engine::GameObject> visual;
    float timeAtMinLevel = 2.5f, timeAtMaxLevel = 1.5f;
    float damageAtMinLevel = 10, damageAtMaxLevel = 10;
    float damageRangeAtMinLevel = 2.5f, damageRangeAtMaxLevel = 3;
    float forceAtMinLevel = 10, forceAtMaxLevel = 20;

    bool Detonated = false;
    engine::Coroutine explosionRoutine;
    int beeps = 0;  // how often the glow came on

    static engine::GameObject* Build(engine::GameObject* parent);

    void IgnoreLayer(const engine::GameObject* go);
    float CountdownTime() const;
    float Range() const;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

  private:
    static engine::Routine Arm(Mine* self);
    static engine::Routine Explosion(Mine* self);
};

class NapalmBulletBehaviour : public BoosterBehaviour {
  public:
    static constexpr int kBlobs = 5;
    int sortOrderStart = 0;
    int hitMask = 0;
    bool exploded = false;

    static engine::GameObject* Build(engine::GameObject* parent);
    // The burst: the explosion effect, its sound and five fire blobs.
    void Burst();

    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

class NapalmFireBehaviour : public engine::Component {
  public:
    int hitMask = 0;
    engine::Ref<engine::Collider2D> parentCollider;
    engine::Ref<engine::ParticleSystem> bigParticles, smallParticles;
    float damage = 0, maxDuration = 0, durationAttached = 0;

    engine::Ref<Vehicle> attachedVehicle;
    std::vector<engine::Ref<Vehicle>> damageVehicles;
    bool canAttachToVehicles = false;
    float dps = 0, time = 0;
    bool stopped = true;
    engine::Ref<engine::Rigidbody2D> parentRigidbody;

    // The blob (inactive) under `parent`: a small body, its fire trigger and flames.
    static engine::GameObject* Build(engine::GameObject* parent);

    void Init();
    void Stop();

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

  private:
    void Release();
    bool stopDone_ = false;
};

class NapalmCollisionBehaviour : public engine::Component {
  public:
    engine::Ref<NapalmFireBehaviour> fireBehaviour;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

// The air-strike missile (inactive) under `parent`.
engine::GameObject* BuildAirstrikeMissile(engine::GameObject* parent);

}  // namespace game
