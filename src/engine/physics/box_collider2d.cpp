/*
 * Passes the builder a box centred on the offset; setting an equal size returns early, so the
 * shape is not marked dirty.
 */
#include "engine/physics/box_collider2d.h"

#include "engine/physics/detail/shape_builder.h"

namespace engine {

BoxCollider2D::BoxCollider2D(Vector2 size, const Collider2DDef& def)
    : Collider2D(def), size_(size) {}

void BoxCollider2D::SetSize(Vector2 size) {
    if (size == size_) return;
    size_ = size;
    MarkShapeDirty();
}

void BoxCollider2D::BuildShape(detail::ShapeBuilder& builder) const {
    builder.AddBox(offset(), size_);
}

}  // namespace engine
