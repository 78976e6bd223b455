#pragma once
// A chain of one-sided segments, open or closed into a loop: the cheap way to
// give a large terrain outline. Segments collide only from their right-hand
// side, so wind a loop counter-clockwise (solid inside, normals out). Under a
// mirror the winding is reversed in body space so the solid side stays the
// same. A chain is hollow: point tests and overlaps inside a loop find nothing.
// Points closer than the solver's tolerance are merged; a loop needs three
// distinct points, an open chain two, else it adds nothing and logs a warning.
#include <vector>

#include "engine/physics/collider2d.h"

namespace engine {

class ChainCollider2D : public Collider2D {
  public:
    ChainCollider2D() = default;
    explicit ChainCollider2D(std::vector<Vector2> points, bool loop = true,
                             const Collider2DDef& def = {});

    const std::vector<Vector2>& points() const { return points_; }
    bool loop() const { return loop_; }
    void SetPoints(std::vector<Vector2> points, bool loop = true);

  protected:
    void BuildShape(detail::ShapeBuilder& builder) const override;

  private:
    std::vector<Vector2> points_;
    bool loop_ = true;
};

}  // namespace engine
