#pragma once
// The body of every wheeled tank (and the base of the legged ones): turns the
// driving speed into wheel motors, keeps the suspension at the configured
// spring, drives the track strips, dust and fumes and the engine sound, puts a
// skin's sprites on the body parts, slides the barrel back after a shot and
// mirrors the whole body for the right-hand side of an arena match.
//
// A positive speed goes to every wheel motor unchanged: a positive motor
// speed turns a wheel counter-clockwise, which rolls the body toward smaller x.
#include <vector>

#include "core/tank.h"
#include "vehicles/vehicle.h"

namespace game {

class TankContainer : public Vehicle {
  public:
    // ---- template fields ----
    PlayerTankType tankType = PlayerTankType::Viper;
    Node airControlPointBack;
    std::vector<Sprite> gunSprite, gunRecoilSprite, turretSprite, chassisLowerSprite,
        chassisTopSprite, cogwheelSprite, smallWheelSprite, wheelSprite, suspensionSprite;
    std::vector<Node> componentsToFlip;

    // ---- runtime state ----
    engine::Ref<engine::Rigidbody2D> Rigidbody;  // the body's own, taken when created
    bool Flipped = false;

    // Shows each part of the skin on its renderers; a part the skin lacks keeps
    // what it shows.
    void SetSkin(const TankSkin& skin);
    void SetFumeEmission(float emission);
    // Dust only while the ground lies within `dustRaycastDistance` below.
    void SetDustEmission(float emission, float xMultiplier);
    void HideMuzzles();
    // Stops a running recoil slide and puts the barrel back.
    void ResetCannon();
    // Mirrors the body: joints, track strips and the extra components follow.
    // Flipping twice restores it.
    void Flip();

    void SetSpeed(float speed, float movement) override;
    void SetDustColors(const std::vector<engine::Color>& colors) override;
    void DisableAliveStuff() override;
    void AddRecoil(engine::Vector2 force) override;
    void DoCannonMove(float time) override;

    void Awake() override;
    // The engine loop plays from the start, as the template's source is set to.
    void OnEnable() override;

  protected:
    // The wheeled body's SetSpeed, for the bodies that extend it.
    void TankSetSpeed(float speed, float movement);
    // Starts the recoil slide over `time` unless one runs.
    void StartCannonMove(float time);
    bool IsLegged() const {
        return tankType == PlayerTankType::Crawler || tankType == PlayerTankType::Golem;
    }

  private:
    static engine::Routine CannonLogic(TankContainer* self, float time);
};

}  // namespace game
