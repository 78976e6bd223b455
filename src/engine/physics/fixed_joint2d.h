#pragma once
// Holds the two bodies in the placement they had when the joint was made;
// rigid with frequency 0, springy in angle otherwise.
#include "engine/physics/joint2d.h"

namespace engine {

class FixedJoint2D : public Joint2D {
  public:
    FixedJoint2D() = default;
    explicit FixedJoint2D(Rigidbody2D* connected, Vector2 anchor = {});

    float frequency() const { return frequency_; }
    void SetFrequency(float hz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

  protected:
    b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                    Vector2 connectedAnchor) override;
    void BeforeStep() override;

  private:
    void ApplySpring();
    float frequency_ = 0;
    float dampingRatio_ = 0;
    float springInertiaA_ = -1, springInertiaB_ = -1;
    float reference_ = 0;  // radians, for the mirror state below
    bool referenceMirrored_ = false;
};

}  // namespace engine
