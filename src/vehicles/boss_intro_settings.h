#pragma once
// The framing steps of a boss's introduction, on the boss's vehicle or one
// of its children: the camera visits each target at its zoom and holds there
// for its time, in order. A boss without them gets one step on itself.
#include <vector>

#include "engine/object.h"

namespace game {

struct CameraZoomSettings {
    engine::Ref<engine::GameObject> target;  // where the camera goes
    float zoom = 5;                          // the camera's orthographic size there
    float time = 0.5f;                       // seconds of the hold
};

class BossIntroSettings : public engine::Component {
  public:
    std::vector<CameraZoomSettings> settings;  // in order of use, at least one
};

}  // namespace game
