/*
 * Keeps the paths as they were given and hands copies moved by the offset to the shape builder;
 * each edit marks the shape dirty.
 */
#include "engine/physics/polygon_collider2d.h"

#include "engine/physics/detail/shape_builder.h"

namespace engine {

namespace {
const std::vector<Vector2> kNoPath;
}

PolygonCollider2D::PolygonCollider2D(std::vector<Vector2> points, const Collider2DDef& def)
    : Collider2D(def) {
    paths_.push_back(std::move(points));
}

void PolygonCollider2D::SetPathCount(int count) {
    // A negative count clears the list; a larger one adds empty paths.
    paths_.resize(static_cast<size_t>(std::max(0, count)));
    MarkShapeDirty();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return kNoPath;
    return paths_[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) return;
    // Skipped places become empty paths: setting path 3 when only path 0 exists leaves 1 and 2
    // empty.
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    paths_[static_cast<size_t>(index)] = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider2D::BuildShape(detail::ShapeBuilder& builder) const {
    std::vector<Vector2> moved;
    for (const auto& path : paths_) {
        moved.assign(path.begin(), path.end());
        // Moves the copy, as shifting `paths_` would add the offset again at every rebuild.
        for (auto& p : moved) p += offset();
        builder.AddPolygon(moved);
    }
}

}  // namespace engine
