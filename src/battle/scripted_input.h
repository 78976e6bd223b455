#pragma once
// A scripted driver for tests, benchmarks and --autoplay: it holds the
// player's touch buttons as a player would, driving toward the nearest
// opponent until it is in range (a lobbing gun: until its shells land on it)
// and keeping the fire button down. It drives the registered touch
// controller, never a second one, so the vehicle gets one movement a frame.
#include "engine/object.h"

namespace game {

class TouchScreenController;

class ScriptedInput : public engine::Component {
  public:
    // Stops this far from the target, world units.
    float engageDistance = 12;
    // Closer than this it holds position and fires; beyond it a lobbing gun
    // is moved until its shells land within the tolerance of the target.
    float pointBlank = 6;
    float landingTolerance = 1.5f;
    // When nothing has been killed for this long (game seconds) the driver
    // sweeps its distance from point blank out past the engage distance and
    // back, `sweepSeconds` each way: shells judged to land can still strike
    // a rise in between, and an enemy that keeps its distance would
    // otherwise hold the match for ever.
    float stallSeconds = 10;
    // Units further behind than this are left to the battle.
    float behindTolerance = 2;
    float sweepSeconds = 6;
    // With no opponent in sight the tank drives on toward larger x, where
    // enemies come from, stopping this far short of an arena's front wall
    // (the wall pushes wheels back, and a tank held against it bunches up).
    bool advanceWithoutTarget = true;
    float wallDistance = 4;

    void Update() override;
    void OnDisable() override;

  private:
    TouchScreenController* Controller() const;
    void Hold(bool left, bool right, bool fire);

    int kills_ = 0;
    float sinceKill_ = 0;
};

}  // namespace game
