/*
 * Gives a collider its circular outline: a changed radius marks the shape dirty, and BuildShape
 * passes the offset and radius to the builder.
 */
#include "engine/physics/circle_collider2d.h"

#include <cmath>

#include "engine/physics/detail/shape_builder.h"

namespace engine {

CircleCollider2D::CircleCollider2D(float radius, const Collider2DDef& def)
    : Collider2D(def), radius_(radius) {}

void CircleCollider2D::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    MarkShapeDirty();
}

void CircleCollider2D::BuildShape(detail::ShapeBuilder& builder) const {
    builder.AddCircle(offset(), radius_);
}

}  // namespace engine
