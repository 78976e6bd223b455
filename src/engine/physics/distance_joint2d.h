#pragma once
// A rod (or, with maxDistanceOnly, a rope) keeping the anchors at `distance`.
#include "engine/physics/joint2d.h"

namespace engine {

class DistanceJoint2D : public Joint2D {
  public:
    DistanceJoint2D() = default;
    explicit DistanceJoint2D(Rigidbody2D* connected, Vector2 anchor = {});

    // With autoConfigureDistance (the default) the distance is the anchors'
    // distance when the joint is made.
    float distance() const { return distance_; }
    void SetDistance(float distance);
    bool autoConfigureDistance() const { return autoDistance_; }
    void SetAutoConfigureDistance(bool autoDistance);
    bool maxDistanceOnly() const { return maxDistanceOnly_; }
    void SetMaxDistanceOnly(bool maxOnly);

  protected:
    b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                    Vector2 connectedAnchor) override;

  private:
    void ApplyLength();
    float distance_ = 1;
    bool autoDistance_ = true;
    bool maxDistanceOnly_ = false;
};

}  // namespace engine
