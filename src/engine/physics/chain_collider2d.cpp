/*
 * Stores an outline without the offset and adds it whenever the shape is built.
 */
#include "engine/physics/chain_collider2d.h"

#include "engine/physics/detail/shape_builder.h"

namespace engine {

ChainCollider2D::ChainCollider2D(std::vector<Vector2> points, bool loop, const Collider2DDef& def)
    : Collider2D(def), points_(std::move(points)), loop_(loop) {}

void ChainCollider2D::SetPoints(std::vector<Vector2> points, bool loop) {
    points_ = std::move(points);
    loop_ = loop;
    MarkShapeDirty();
}

void ChainCollider2D::BuildShape(detail::ShapeBuilder& builder) const {
    // Shifting a copy keeps repeated builds from adding the offset twice: point (1, 0) with offset
    // (2, 0) gives (3, 0) each time.
    std::vector<Vector2> moved(points_);
    for (auto& p : moved) p += offset();
    builder.AddChain(moved, loop_);
}

}  // namespace engine
