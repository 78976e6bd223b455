/*
 * Pins two bodies together at an anchor with Box2D's revolute joint, with optional angle limits
 * and a motor. The public side speaks degrees and Box2D radians, so values are converted on the
 * way in and out. Setters store their value and also write it to a live joint; without one, Create
 * picks the stored values up later.
 */
#include "engine/physics/hinge_joint2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/joint_def.h"

namespace engine {

using detail::kDegToRad;
using detail::kRadToDeg;
using detail::ToB2;

namespace {
b2RevoluteJoint* AsHinge(b2Joint* j) {
    return static_cast<b2RevoluteJoint*>(j);
}
}  // namespace

HingeJoint2D::HingeJoint2D(Rigidbody2D* connected, Vector2 anchor) {
    SetConnectedBody(connected);
    SetAnchor(anchor);
}

void HingeJoint2D::SetUseLimits(bool use) {
    useLimits_ = use;
    if (joint_) AsHinge(joint_)->EnableLimit(use);
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits) {
    limits_ = limits;
    if (joint_) ApplyLimits();
}

// Non-finite bounds count as 0, and limits_ keeps what was given. A min of 90 with a max of -45
// reaches the solver as -45 to 90. Needs a live joint.
void HingeJoint2D::ApplyLimits() {
    float lo = std::isfinite(limits_.min) ? limits_.min : 0;
    float hi = std::isfinite(limits_.max) ? limits_.max : 0;
    if (lo > hi) std::swap(lo, hi);  // the solver wants them in order
    AsHinge(joint_)->SetLimits(lo * kDegToRad, hi * kDegToRad);
}

void HingeJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    if (joint_) AsHinge(joint_)->EnableMotor(use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor) {
    motor_ = motor;
    if (!joint_) return;
    // A non-finite speed or torque leaves the running joint's value alone; Create uses 0 in its
    // place. Negative torque is raised to 0, as it is a maximum.
    if (std::isfinite(motor.motorSpeed))
        AsHinge(joint_)->SetMotorSpeed(motor.motorSpeed * kDegToRad);
    if (std::isfinite(motor.maxMotorTorque))
        AsHinge(joint_)->SetMaxMotorTorque(std::max(0.0f, motor.maxMotorTorque));
}

// Reads 0 while no joint is built, which includes the time between a change that calls for a
// rebuild and the rebuild itself.
float HingeJoint2D::jointAngle() const {
    return joint_ ? AsHinge(joint_)->GetJointAngle() * kRadToDeg : 0;
}

float HingeJoint2D::jointSpeed() const {
    return joint_ ? AsHinge(joint_)->GetJointSpeed() * kRadToDeg : 0;
}

b2Joint* HingeJoint2D::Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                              Vector2 connectedAnchor) {
    // Box2D measures bodyB against bodyA: this body turns relative to the connected one.
    auto d = detail::AnchoredJointDef<b2RevoluteJointDef>(bodies.connected, connectedAnchor,
                                                          bodies.own, anchor, enableCollision());
    // The rest angle is taken once; a mirror since then turns it round, as it
    // turns every relative angle round.
    if (freshConnection_) {
        // With this body at 30 degrees and the connected one at 10, the reference is 20 and the
        // joint angle starts at 0. If this body has turned to 50 when the joint is rebuilt, the
        // kept 20 makes the angle 30, so limits still count from the first pose.
        reference_ = bodies.ownAngle - bodies.connectedAngle;
        referenceMirrored_ = bodies.mirrored;
    } else if (bodies.mirrored != referenceMirrored_) {
        reference_ = -reference_;
        referenceMirrored_ = bodies.mirrored;
    }
    d.referenceAngle = reference_;
    // The copy in degrees that referenceAngle() returns; it changes sign along with reference_.
    referenceAngle_ = reference_ * kRadToDeg;
    d.enableLimit = useLimits_;
    d.enableMotor = useMotor_;
    d.motorSpeed = std::isfinite(motor_.motorSpeed) ? motor_.motorSpeed * kDegToRad : 0;
    d.maxMotorTorque =
        std::isfinite(motor_.maxMotorTorque) ? std::max(0.0f, motor_.maxMotorTorque) : 0;
    joint_ = world.CreateJoint(&d);
    // The definition carries no bounds, so they are set here, in order and in radians, before the
    // joint is used.
    ApplyLimits();
    return joint_;
}

}  // namespace engine
