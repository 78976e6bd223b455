#pragma once
// A box of `size` centred on the offset, in the object's space.
#include "engine/physics/collider2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    explicit BoxCollider2D(Vector2 size = {1, 1}, const Collider2DDef& def = {});

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

  protected:
    void BuildShape(detail::ShapeBuilder& builder) const override;

  private:
    Vector2 size_;
};

}  // namespace engine
