#pragma once
// A Catmull-Rom path through points. The first and last points are control
// points only: the curve runs from the second point to the last but one, so a
// path that should start at s and end at t lists them twice (s, s, ..., t, t).
// Sampling is by fraction of the path, uniform per segment: each of the
// n - 3 segments takes an equal share of [0, 1].
#include <vector>

#include "engine/math_types.h"

namespace engine {

class Spline {
  public:
    Spline() = default;
    explicit Spline(std::vector<Vector3> points) : points_(std::move(points)) {}

    // The point at `fraction` (clamped into [0, 1]). With fewer than four
    // points there is no curve: the points are joined by straight lines
    // (one point is answered as is; none answers zero).
    Vector3 Point(float fraction) const;
    const std::vector<Vector3>& points() const { return points_; }
    int segmentCount() const { return points_.size() >= 4 ? int(points_.size()) - 3 : 0; }

    // One uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1).
    static Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);

  private:
    std::vector<Vector3> points_;
};

}  // namespace engine
