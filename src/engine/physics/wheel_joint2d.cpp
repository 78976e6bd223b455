/*
 * Builds a Box2D wheel joint with a sprung axis and an optional motor. Spring and motor settings
 * reach a live joint directly, while a new axis angle needs the joint made again through Create.
 * ApplySpring derives the stiffness from both masses and records them; BeforeStep compares them
 * and calls it again after a change. Angles and speeds are degrees outside and radians in Box2D.
 */
#include "engine/physics/wheel_joint2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/joint_def.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

using detail::kDegToRad;
using detail::kRadToDeg;
using detail::ToB2;

WheelJoint2D::WheelJoint2D(Rigidbody2D* wheel, Vector2 anchor, const JointSuspension2D& suspension,
                           const JointMotor2D& motor, bool useMotor)
    : suspension_(suspension), motor_(motor), useMotor_(useMotor) {
    SetConnectedBody(wheel);
    SetAnchor(anchor);
}

namespace {
b2WheelJoint* AsWheel(b2Joint* j) {
    return static_cast<b2WheelJoint*>(j);
}
}  // namespace

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension) {
    const bool axisChanged = suspension.angle != suspension_.angle;
    suspension_ = suspension;
    if (axisChanged) {
        MarkDirty();  // the axis is fixed when the joint is made
        // Create calls ApplySpring itself, so the new frequency and damping ratio are not lost by
        // returning here.
        return;
    }
    if (joint_) ApplySpring();
}

void WheelJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    if (joint_) AsWheel(joint_)->EnableMotor(use);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor) {
    motor_ = motor;
    if (!joint_) return;
    // A non-finite speed or torque is stored in motor_, but the live joint keeps its previous
    // value.
    if (std::isfinite(motor.motorSpeed))
        AsWheel(joint_)->SetMotorSpeed(motor.motorSpeed * kDegToRad);
    if (std::isfinite(motor.maxMotorTorque))
        AsWheel(joint_)->SetMaxMotorTorque(std::max(0.0f, motor.maxMotorTorque));
}

float WheelJoint2D::jointTranslation() const {
    return joint_ ? AsWheel(joint_)->GetJointTranslation() : 0;
}

float WheelJoint2D::jointLinearSpeed() const {
    return joint_ ? AsWheel(joint_)->GetJointLinearSpeed() : 0;
}

float WheelJoint2D::jointSpeed() const {
    return joint_ ? AsWheel(joint_)->GetJointAngularSpeed() * kRadToDeg : 0;
}

void WheelJoint2D::ApplySpring() {
    b2WheelJoint* j = AsWheel(joint_);
    const b2Body* a = j->GetBodyA();
    const b2Body* b = j->GetBodyB();
    springMassA_ = a->GetMass();
    springMassB_ = b->GetMass();
    const float hz = std::isfinite(suspension_.frequency) ? suspension_.frequency : 0;
    if (hz <= 0) {
        // No spring: the wheel is held rigidly at its anchor.
        j->SetStiffness(0);
        j->SetDamping(0);
        // Both limits at zero stop all travel along the axis, which zero stiffness alone would
        // leave free.
        j->SetLimits(0, 0);
        j->EnableLimit(true);
        return;
    }
    float stiffness = 0, damping = 0;
    // The stiffness is the reduced mass times (2 pi hz) squared. With masses of 4 and 1 kg the
    // reduced mass is 0.8 kg, so 1 Hz gives about 31.6 N/m.
    b2LinearStiffness(stiffness, damping, hz, std::max(0.0f, suspension_.dampingRatio), a, b);
    // Lifts the lock that an earlier frequency of 0 may have left on this joint.
    j->EnableLimit(false);
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
}

void WheelJoint2D::BeforeStep() {
    b2Joint* j = joint_;
    // Exact comparison is enough: the stored values are unrounded copies of what GetMass returned.
    if (j->GetBodyA()->GetMass() != springMassA_ || j->GetBodyB()->GetMass() != springMassB_)
        ApplySpring();
}

b2Joint* WheelJoint2D::Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                              Vector2 connectedAnchor) {
    auto d = detail::AnchoredJointDef<b2WheelJointDef>(bodies.own, anchor, bodies.connected,
                                                       connectedAnchor, enableCollision());
    float angle = (std::isfinite(suspension_.angle) ? suspension_.angle : 90) * kDegToRad;
    // The axis is given in this object's frame, so a mirror turns it too.
    b2Vec2 axis(std::cos(angle), std::sin(angle));
    // An axis at 60 degrees, (0.5, 0.87), becomes (-0.5, 0.87), which is 120 degrees; a vertical
    // axis stays as it is.
    if (bodies.mirrored) axis.x = -axis.x;
    // Into the body's frame: the object and its body share their angle.
    d.localAxisA = axis;
    d.enableMotor = useMotor_;
    d.motorSpeed = std::isfinite(motor_.motorSpeed) ? motor_.motorSpeed * kDegToRad : 0;
    d.maxMotorTorque =
        std::isfinite(motor_.maxMotorTorque) ? std::max(0.0f, motor_.maxMotorTorque) : 0;
    b2Joint* j = world.CreateJoint(&d);
    // ApplySpring reads joint_, so this must come before it.
    joint_ = j;
    ApplySpring();
    return j;
}

}  // namespace engine
