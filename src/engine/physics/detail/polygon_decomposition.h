#pragma once
// Turning outlines into shapes the solver accepts: clean-up of point lists and
// the split of simple polygons into small convex pieces.
#include <span>
#include <vector>

#include "engine/math_types.h"

namespace engine::detail {

using Path = std::vector<Vector2>;

// Twice the signed area (positive for counter-clockwise).
float SignedArea2(std::span<const Vector2> path);

// Drops points closer than `minDistance` to the previous kept one (the closing
// pair included) and points on a straight line through their neighbours, and
// makes the result counter-clockwise. Empty when a point is not finite or
// fewer than three points enclose a real area.
Path CleanPolygon(std::span<const Vector2> path, float minDistance);

// Drops points closer than `minDistance` to the previous kept one (for a loop,
// also the last against the first). Empty when a point is not finite.
Path CleanPolyline(std::span<const Vector2> points, float minDistance, bool loop);

bool IsConvex(std::span<const Vector2> ccw);

// Splits a clean counter-clockwise simple polygon into convex pieces of at most
// `maxVertices` points, each counter-clockwise. A polygon monotone in x is cut
// into vertical columns (linear time); others are triangulated by ear clipping
// and the triangles merged back where the result stays convex. Answers false
// when the outline crosses itself (the pieces found so far are kept).
bool DecomposeConvex(std::span<const Vector2> ccw, int maxVertices, float minDistance,
                     std::vector<Path>& out);

// Whether the solver will take this convex counter-clockwise polygon as it is:
// enough distinct points and a real area.
bool AcceptableConvex(std::span<const Vector2> ccw, float weldDistance);

}  // namespace engine::detail
