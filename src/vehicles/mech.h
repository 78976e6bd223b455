#pragma once
// A walker with a turret that rides the ground slope, kicks up when it fires
// and shows its missile rack by the heat of its weapon.
#include <vector>

#include "vehicles/walker.h"

namespace game {

class Mech : public Walker {
  public:
    // One group of emitters per rack slot.
    struct ParticleSystemGroup {
        std::vector<Particles> group;
    };

    // ---- template fields ----
    std::vector<ParticleSystemGroup> shootParticleGroups;
    float turretAngleMin = -15, turretAngleMax = 25;                         // degrees
    float recoilDelay = 0.1f, recoilTime = 0.5f, recoilReboundTime = 0.25f;  // seconds
    float turretAngleDampSpeed = 1;
    std::vector<Sprite> missileSprites;

    // ---- runtime state ----
    Node turretTransform;
    float turretAngularVelocity = 0;
    float currentTurretAngle = 0;
    float turretAngleTarget = 0;
    float recoilFactor = 0;
    engine::Coroutine turretRecoilRoutine;

    // Starts (or steps up) the turret kick; the force is not used.
    void AddRecoil(engine::Vector2 force) override;
    void TurnShootParticlesOn() override;
    void TurnShootParticlesOff() override;
    void SetDustColors(const std::vector<engine::Color>& colors) override;
    void PreDestroy() override;

    void Start() override;
    void Update() override;

  private:
    static engine::Routine TurretRecoilRoutine(Mech* self);
    std::vector<Particles>* CurrentShootGroup();
    void ShowRack();
};

}  // namespace game
