#pragma once
// A solid polygon, or several: each path is a simple polygon (either winding)
// in the object's space, moved by the offset. Concave paths are split into
// convex pieces; a path that is monotone in x (a terrain strip) is split into
// vertical columns, in time linear in its length. Points closer together than
// the solver's tolerance are merged; a path that cannot be used (fewer than
// three distinct points, non-finite values) adds nothing and logs a warning.
#include <vector>

#include "engine/physics/collider2d.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
  public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vector2> points, const Collider2DDef& def = {});

    int pathCount() const { return static_cast<int>(paths_.size()); }
    void SetPathCount(int count);
    // Empty for an index out of range.
    const std::vector<Vector2>& GetPath(int index) const;
    // Grows the path list when needed.
    void SetPath(int index, std::vector<Vector2> points);
    // Path 0.
    const std::vector<Vector2>& points() const { return GetPath(0); }
    void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }

  protected:
    void BuildShape(detail::ShapeBuilder& builder) const override;

  private:
    std::vector<std::vector<Vector2>> paths_;
};

}  // namespace engine
