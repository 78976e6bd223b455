#pragma once
// What every joint definition shares: its two bodies, their anchors and
// whether the two bodies still collide.
#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/detail/conversions.h"

namespace engine::detail {

// Def with bodyA held at anchorA and bodyB at anchorB, each in its body's frame.
template <class Def>
Def AnchoredJointDef(b2Body* a, Vector2 anchorA, b2Body* b, Vector2 anchorB,
                     bool collideConnected) {
    Def d;
    d.bodyA = a;
    d.bodyB = b;
    d.localAnchorA = ToB2(anchorA);
    d.localAnchorB = ToB2(anchorB);
    d.collideConnected = collideConnected;
    return d;
}

// The anchors' distance now (metres), never below Box2D's slop: the rest
// length of a joint that configures its distance itself.
template <class Bodies>
float AnchorDistance(const Bodies& bodies, Vector2 anchor, Vector2 connectedAnchor) {
    Vector2 pa = bodies.OwnWorld(anchor), pb = bodies.ConnectedWorld(connectedAnchor);
    return std::max(b2_linearSlop, Vector2::Distance(pa, pb));
}

}  // namespace engine::detail
