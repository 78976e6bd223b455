/*
 * Hands a line of points to the shape builder as edges and marks the shape dirty when the points
 * are replaced.
 */
#include "engine/physics/edge_collider2d.h"

#include "engine/physics/detail/shape_builder.h"

namespace engine {

EdgeCollider2D::EdgeCollider2D(std::vector<Vector2> points, const Collider2DDef& def)
    : Collider2D(def), points_(std::move(points)) {}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

void EdgeCollider2D::BuildShape(detail::ShapeBuilder& builder) const {
    // Shifts a copy: points_ stays free of the offset, so a rebuild can't add it twice.
    std::vector<Vector2> moved(points_);
    for (auto& p : moved) p += offset();
    builder.AddEdges(moved);
}

}  // namespace engine
