#pragma once
// A wheel on a spring: this body is the chassis, `connectedBody` the wheel,
// which turns freely about the connected anchor and slides along the
// suspension axis against a spring. The spring's stiffness comes from its
// frequency and damping ratio and the two bodies' masses, and follows mass
// changes. With the motor on, the wheel is driven at `motorSpeed` relative to
// the chassis: a positive speed turns it counter-clockwise, which rolls a
// vehicle toward smaller x.
#include "engine/physics/joint2d.h"
#include "engine/physics/joint_types2d.h"

namespace engine {

class WheelJoint2D : public Joint2D {
  public:
    WheelJoint2D() = default;
    WheelJoint2D(Rigidbody2D* wheel, Vector2 anchor, const JointSuspension2D& suspension = {},
                 const JointMotor2D& motor = {}, bool useMotor = false);

    const JointSuspension2D& suspension() const { return suspension_; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(const JointMotor2D& motor);

    // Travel along the axis (m) and its rate (m/s); the wheel's spin relative
    // to the chassis (degrees per second).
    float jointTranslation() const;
    float jointLinearSpeed() const;
    float jointSpeed() const;

  protected:
    b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                    Vector2 connectedAnchor) override;
    void BeforeStep() override;

  private:
    void ApplySpring();
    JointSuspension2D suspension_;
    JointMotor2D motor_;
    bool useMotor_ = false;
    float springMassA_ = -1, springMassB_ = -1;
};

}  // namespace engine
