#pragma once
// A circle: a centre (the offset) and a radius in the object's space. Under a
// non-uniform scale the radius follows the larger axis.
#include "engine/physics/collider2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    explicit CircleCollider2D(float radius = 0.5f, const Collider2DDef& def = {});

    float radius() const { return radius_; }
    void SetRadius(float radius);

  protected:
    void BuildShape(detail::ShapeBuilder& builder) const override;

  private:
    float radius_;
};

}  // namespace engine
