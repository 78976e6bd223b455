#pragma once
// One result of a ray, circle or collider cast.
#include "engine/math_types.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    // The collider hit; empty (and the hit reads false) when nothing was hit.
    Collider2D* collider = nullptr;
    // World point of contact on the collider's surface; the cast's origin for
    // a shape that already contains it.
    Vector2 point;
    // Surface normal at `point`, pointing out of the collider; the reverse of
    // the cast direction for a shape that contains the origin.
    Vector2 normal;
    // Where the cast shape's centre was at the hit (the point itself for rays).
    Vector2 centroid;
    // Distance travelled along the cast direction, in metres.
    float distance = 0;
    // `distance` as a fraction of the cast length.
    float fraction = 0;

    explicit operator bool() const { return collider != nullptr; }
    // The collider's attached body, or none for a collider without one.
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

}  // namespace engine
