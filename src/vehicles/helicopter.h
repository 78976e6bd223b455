#pragma once
// A hovering PvE unit: it floats a set height above the player's tank (never
// less than 2 above the ground), bobs, drifts sideways by its drive input,
// tilts into its motion and can be pushed by a shock wave. Its body is
// kinematic and moved once per physics step; at death the body is removed so
// the wreck no longer hovers.
#include "vehicles/vehicle.h"

namespace game {

class Helicopter : public Vehicle {
  public:
    // ---- template fields ----
    float minAngle = 0, maxAngle = 0;    // tilt while moving, by direction (degrees)
    float heightOscillationTime = 0.5f;  // bobbing, cycles per second
    float heightOscillation = 0.5f;      // bobbing amplitude
    float unitsAbovePlayer = 5;
    Sprite mainRotor, rearRotor;

    // ---- runtime state ----
    float targetSpeed = 0, targetMovement = 0;
    float currentSpeed = 0, currentMovement = 0;
    engine::Vector2 currentExtra;  // velocity of the push decay
    engine::Vector2 ExtraMove;     // an extra velocity from pushes (the shock wave)

    void SetSpeed(float speed, float movement) override;
    void DisableAliveStuff() override;

    void Start() override;

  private:
    static engine::Routine HelicopterRoutine(Helicopter* self);
};

}  // namespace game
