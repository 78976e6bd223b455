/*
 * Bounds how far apart two anchors may be, using Box2D's distance joint. Create settles the
 * length, either measured between the anchors or taken from SetDistance, and ApplyLength passes it
 * on as limits. Switching the measuring goes through a rebuild, since only Create is given both
 * anchors.
 */
#include "engine/physics/distance_joint2d.h"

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

DistanceJoint2D::DistanceJoint2D(Rigidbody2D* connected, Vector2 anchor) {
    SetConnectedBody(connected);
    SetAnchor(anchor);
}

void DistanceJoint2D::SetDistance(float distance) {
    if (!std::isfinite(distance)) return;
    // Zero and negative input end up at b2_linearSlop. Clearing autoDistance_ keeps the next
    // rebuild from measuring over the given value.
    distance_ = std::max(b2_linearSlop, distance);
    autoDistance_ = false;
    if (joint_) ApplyLength();
}

void DistanceJoint2D::SetAutoConfigureDistance(bool autoDistance) {
    autoDistance_ = autoDistance;
    MarkDirty();
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly) {
    maxDistanceOnly_ = maxOnly;
    if (joint_) ApplyLength();
}

void DistanceJoint2D::ApplyLength() {
    b2DistanceJoint* j = AsDistance(joint_);
    j->SetLength(distance_);
    // A minimum of 0 lets the anchors come together, like the ends of a slack rope.
    j->SetMinLength(maxDistanceOnly_ ? 0 : distance_);
    j->SetMaxLength(distance_);
}

b2Joint* DistanceJoint2D::Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                                 Vector2 connectedAnchor) {
    auto d = detail::AnchoredJointDef<b2DistanceJointDef>(bodies.own, anchor, bodies.connected,
                                                          connectedAnchor, enableCollision());
    // The measured value replaces the stored one, so distance() reports it from here on.
    if (autoDistance_) distance_ = detail::AnchorDistance(bodies, anchor, connectedAnchor);
    d.length = distance_;
    d.minLength = distance_;
    d.maxLength = distance_;
    d.stiffness = 0;
    d.damping = 0;
    joint_ = world.CreateJoint(&d);
    ApplyLength();
    return joint_;
}

}  // namespace engine
