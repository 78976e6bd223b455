#pragma once
// A track strip: every frame it builds a band of quads through the points of
// its way points (wheels and rollers), scrolling its texture with the wheel
// speed. The strip and its way points are siblings under one node, and the way
// points' local positions are the mesh's coordinates. Its mesh is drawn by the
// MeshRenderer on the same object.
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class ChainWayPoint;

class Chain : public engine::Component {
  public:
    static inline float tiling = 6;    // texture repeats per unit of length
    static inline float size = 0.15f;  // thickness, and the scroll factor

    float wheelSpeed = 0;  // the wheel motor speed, written by SetSpeed
    float offset = 0;      // texture scroll position
    // The strip's points in order, the first repeated at the end.
    std::vector<engine::Ref<ChainWayPoint>> chainWayPoints;
    std::vector<engine::Vector3> vertices;  // inner edge first, then outer
    std::vector<engine::Vector2> uvs;
    std::vector<int> indices;

    // Mirrors the way points (all but the repeated last one) in x.
    void Flip();
    // Points on the strip now: the sum of the way points' angle counts.
    int PointCount() const;

    void OnEnable() override;
    void Update() override;

  private:
    void CollectWayPoints();
    void Rebuild();
};

}  // namespace game
