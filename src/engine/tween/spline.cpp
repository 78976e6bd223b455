/*
 * Samples a path by picking the segment a fraction falls in and blending the points around it.
 */
#include "engine/tween/spline.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Leaves p1 with the slope (p2 - p0) / 2; the neighbouring segment arrives with the same slope, so
// joins are smooth.
Vector3 Spline::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vector3 Spline::Point(float fraction) const {
    const size_t n = points_.size();
    if (n == 0) return {};
    if (n == 1) return points_[0];
    // NaN and both infinities become 0, the start of the path.
    float u = std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f);
    if (n < 4) {
        float pos = u * float(n - 1);
        size_t i = std::min(size_t(pos), n - 2);
        return Vector3::Lerp(points_[i], points_[i + 1], pos - float(i));
    }
    const int segments = int(n) - 3;
    float pos = u * float(segments);
    // At u = 1 pos equals segments; the cap keeps i + 3 on the last point.
    int i = std::min(int(pos), segments - 1);
    return CatmullRom(points_[i], points_[i + 1], points_[i + 2], points_[i + 3], pos - float(i));
}

}  // namespace engine
