/*
 * Builds a Box2D distance joint and keeps its softness in step with the settings and the masses.
 * Create makes the joint, and ApplySpring turns frequency and damping ratio into stiffness and
 * damping. Setters store their value first, so it also holds for a joint made later. BeforeStep
 * needs a live joint and reapplies the spring when a mass has changed.
 */
#include "engine/physics/spring_joint2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/joint_def.h"

namespace engine {

using detail::ToB2;

namespace {
b2DistanceJoint* AsDistance(b2Joint* j) {
    return static_cast<b2DistanceJoint*>(j);
}
}  // namespace

SpringJoint2D::SpringJoint2D(Rigidbody2D* connected, Vector2 anchor, float frequency,
                             float dampingRatio)
    : frequency_(frequency), dampingRatio_(dampingRatio) {
    SetConnectedBody(connected);
    SetAnchor(anchor);
}

void SpringJoint2D::SetDistance(float distance) {
    // A non-finite distance changes nothing, not even the automatic mode.
    if (!std::isfinite(distance)) return;
    distance_ = std::max(b2_linearSlop, distance);
    // Otherwise the next Create would measure the anchors and overwrite this length.
    autoDistance_ = false;
    if (joint_) AsDistance(joint_)->SetLength(distance_);
}

void SpringJoint2D::SetAutoConfigureDistance(bool autoDistance) {
    // The anchors are measured only in Create, so the joint has to be made again.
    autoDistance_ = autoDistance;
    MarkDirty();
}

void SpringJoint2D::SetFrequency(float hz) {
    frequency_ = hz;
    if (joint_) ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio) {
    dampingRatio_ = ratio;
    if (joint_) ApplySpring();
}

void SpringJoint2D::ApplySpring() {
    b2DistanceJoint* j = AsDistance(joint_);
    // Remembered so that BeforeStep can tell when the stiffness is out of date.
    springMassA_ = j->GetBodyA()->GetMass();
    springMassB_ = j->GetBodyB()->GetMass();
    float stiffness = 0, damping = 0;
    float hz = std::isfinite(frequency_) ? frequency_ : 0;
    if (hz > 0)
        b2LinearStiffness(stiffness, damping, hz, std::max(0.0f, dampingRatio_), j->GetBodyA(),
                          j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
    if (hz > 0) {
        j->SetMinLength(0);
        j->SetMaxLength(b2_maxFloat);
    } else {
        // Frequency 0: a rigid rod.
        j->SetMinLength(distance_);
        j->SetMaxLength(distance_);
    }
}

void SpringJoint2D::BeforeStep() {
    b2Joint* j = joint_;
    if (j->GetBodyA()->GetMass() != springMassA_ || j->GetBodyB()->GetMass() != springMassB_)
        ApplySpring();
}

b2Joint* SpringJoint2D::Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                               Vector2 connectedAnchor) {
    auto d = detail::AnchoredJointDef<b2DistanceJointDef>(bodies.own, anchor, bodies.connected,
                                                          connectedAnchor, enableCollision());
    if (autoDistance_) distance_ = detail::AnchorDistance(bodies, anchor, connectedAnchor);
    d.length = distance_;
    d.minLength = 0;
    d.maxLength = b2_maxFloat;
    // ApplySpring works through joint_, so it must be set first.
    joint_ = world.CreateJoint(&d);
    ApplySpring();
    return joint_;
}

}  // namespace engine
