#pragma once
// Keeps a unit's body from tipping over: every physics step its rotation is
// held within [-angle, angle] degrees.
#include "engine/object.h"

namespace engine {
class Rigidbody2D;
}

namespace game {

class RigidbodyRotationConstraint : public engine::Component {
  public:
    float angle = 60;  // degrees

    void Awake() override;
    void FixedUpdate() override;

  private:
    engine::Ref<engine::Rigidbody2D> body_;
};

}  // namespace game
