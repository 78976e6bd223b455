#pragma once
// An open line of two-sided segments through `points` (object space, moved by
// the offset). Segments shorter than the solver's tolerance are dropped.
#include <vector>

#include "engine/physics/collider2d.h"

namespace engine {

class EdgeCollider2D : public Collider2D {
  public:
    EdgeCollider2D() = default;
    explicit EdgeCollider2D(std::vector<Vector2> points, const Collider2DDef& def = {});

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

  protected:
    void BuildShape(detail::ShapeBuilder& builder) const override;

  private:
    std::vector<Vector2> points_;
};

}  // namespace engine
