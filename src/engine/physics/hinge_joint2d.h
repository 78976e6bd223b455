#pragma once
// A pin: this body turns about the anchor relative to `connectedBody` (or the
// world). The joint angle is this body's rotation relative to the connected
// one since the joint was made, in degrees, counter-clockwise.
#include "engine/physics/joint2d.h"
#include "engine/physics/joint_types2d.h"

namespace engine {

class HingeJoint2D : public Joint2D {
  public:
    HingeJoint2D() = default;
    explicit HingeJoint2D(Rigidbody2D* connected, Vector2 anchor = {});

    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    // As given; see JointAngleLimits2D.
    const JointAngleLimits2D& limits() const { return limits_; }
    void SetLimits(const JointAngleLimits2D& limits);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(const JointMotor2D& motor);

    float jointAngle() const;  // degrees
    float jointSpeed() const;  // degrees per second
    float referenceAngle() const { return referenceAngle_; }

  protected:
    b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                    Vector2 connectedAnchor) override;

  private:
    void ApplyLimits();
    bool useLimits_ = false;
    JointAngleLimits2D limits_;
    bool useMotor_ = false;
    JointMotor2D motor_;
    float referenceAngle_ = 0;
    float reference_ = 0;  // radians, for the mirror state below
    bool referenceMirrored_ = false;
};

}  // namespace engine
