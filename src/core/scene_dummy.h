#pragma once
#include "engine/object.h"

namespace game {

// Marks an object in a scene; does nothing.
class SceneDummy : public engine::Component {
  public:
    void Start() override {}
};

}  // namespace game
