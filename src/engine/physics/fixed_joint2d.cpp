/*
 * Welds two bodies at a remembered relative angle, with an optional angular spring. Create takes
 * or reuses that angle, and ApplySpring turns frequency and damping ratio into Box2D's stiffness
 * and damping. Those depend on the bodies' inertia, so BeforeStep works them out again when it
 * changes.
 */
#include "engine/physics/fixed_joint2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/joint_def.h"

namespace engine {

using detail::ToB2;

namespace {
b2WeldJoint* AsWeld(b2Joint* j) {
    return static_cast<b2WeldJoint*>(j);
}
}  // namespace

FixedJoint2D::FixedJoint2D(Rigidbody2D* connected, Vector2 anchor) {
    SetConnectedBody(connected);
    SetAnchor(anchor);
}

void FixedJoint2D::SetFrequency(float hz) {
    frequency_ = hz;
    if (joint_) ApplySpring();
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    dampingRatio_ = ratio;
    if (joint_) ApplySpring();
}

void FixedJoint2D::ApplySpring() {
    b2WeldJoint* j = AsWeld(joint_);
    // Kept for BeforeStep to compare with; the coefficients below hold only for these inertias.
    springInertiaA_ = j->GetBodyA()->GetInertia();
    springInertiaB_ = j->GetBodyB()->GetInertia();
    float stiffness = 0, damping = 0;
    float hz = std::isfinite(frequency_) ? frequency_ : 0;
    // Zero, negative and non-finite frequencies leave both coefficients at 0, which makes the weld
    // rigid.
    if (hz > 0)
        b2AngularStiffness(stiffness, damping, hz, std::max(0.0f, dampingRatio_), j->GetBodyA(),
                           j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
}

// Reads joint_ unchecked, so the joint must be built. A rigid weld doesn't depend on inertia and
// is skipped.
void FixedJoint2D::BeforeStep() {
    b2Joint* j = joint_;
    if (frequency_ > 0 && (j->GetBodyA()->GetInertia() != springInertiaA_ ||
                           j->GetBodyB()->GetInertia() != springInertiaB_))
        ApplySpring();
}

b2Joint* FixedJoint2D::Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                              Vector2 connectedAnchor) {
    auto d = detail::AnchoredJointDef<b2WeldJointDef>(bodies.own, anchor, bodies.connected,
                                                      connectedAnchor, enableCollision());
    // Measured once per connection: a rebuild while the spring is bent must not take the bent pose
    // as rest. Own at 30 degrees and connected at 90 give 60; after a mirror that becomes -60, and
    // a second mirror restores 60.
    if (freshConnection_) {
        reference_ = bodies.connectedAngle - bodies.ownAngle;
        referenceMirrored_ = bodies.mirrored;
    } else if (bodies.mirrored != referenceMirrored_) {
        reference_ = -reference_;
        referenceMirrored_ = bodies.mirrored;
    }
    d.referenceAngle = reference_;
    joint_ = world.CreateJoint(&d);
    ApplySpring();
    return joint_;
}

}  // namespace engine
