#pragma once
// A spring between the two anchors: it pulls and pushes toward `distance`.
// Stiffness comes from the frequency, damping ratio and the bodies' masses.
#include "engine/physics/joint2d.h"

namespace engine {

class SpringJoint2D : public Joint2D {
  public:
    SpringJoint2D() = default;
    explicit SpringJoint2D(Rigidbody2D* connected, Vector2 anchor = {}, float frequency = 10,
                           float dampingRatio = 0);

    // With autoConfigureDistance (the default) the rest length is the anchors'
    // distance when the joint is made.
    float distance() const { return distance_; }
    void SetDistance(float distance);
    bool autoConfigureDistance() const { return autoDistance_; }
    void SetAutoConfigureDistance(bool autoDistance);
    float frequency() const { return frequency_; }
    void SetFrequency(float hz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

  protected:
    b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                    Vector2 connectedAnchor) override;
    void BeforeStep() override;

  private:
    void ApplySpring();
    float distance_ = 1;
    bool autoDistance_ = true;
    float frequency_ = 10;
    float dampingRatio_ = 0;
    float springMassA_ = -1, springMassB_ = -1;
};

}  // namespace engine
