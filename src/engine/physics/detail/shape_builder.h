#pragma once
// Collects a collider's shapes, already placed in its body's frame and made
// acceptable to the solver (see polygon_decomposition.h).
#include <box2d/box2d.h>

#include <span>
#include <vector>

#include "engine/math_types.h"
#include "engine/physics/detail/conversions.h"

namespace engine::detail {

class ShapeBuilder {
  public:
    // `toBody` maps the collider object's local space into the body's frame.
    explicit ShapeBuilder(const Affine& toBody);

    void AddCircle(Vector2 center, float radius);
    void AddBox(Vector2 center, Vector2 size);
    // A simple polygon, either winding; concave ones are split.
    void AddPolygon(std::span<const Vector2> path);
    // Two-sided segments through the points.
    void AddEdges(std::span<const Vector2> points);
    // One-sided chain; a loop is closed from the last point to the first.
    void AddChain(std::span<const Vector2> points, bool loop);

    struct Chain {
        std::vector<b2Vec2> points;
        bool loop = true;
    };
    std::vector<b2CircleShape> circles;
    std::vector<b2PolygonShape> polygons;
    std::vector<b2EdgeShape> edges;
    std::vector<Chain> chains;
    // Something given could not be used (non-finite values, a crossing
    // outline, too few distinct points). Degenerate sizes (a scale of 0) are
    // not counted: they are normal while an object grows from nothing.
    bool rejected = false;

    bool empty() const {
        return circles.empty() && polygons.empty() && edges.empty() && chains.empty();
    }

  private:
    Vector2 Map(Vector2 p) const { return m_.Apply(p); }
    void AddConvex(std::span<const Vector2> ccw);
    Affine m_;
    bool mirrored_;
    float radiusScale_;
    bool degenerate_;
};

}  // namespace engine::detail
