#pragma once
// A flickering exhaust flame: its node pulses in scale and its sprite blinks
// every 0.03 s of game time, for as long as it lives.
#include "engine/object.h"

namespace game {

class AfterBurner : public engine::Component {
  public:
    void Start() override;

  private:
    static engine::Routine Flicker(AfterBurner* self);
};

}  // namespace game
