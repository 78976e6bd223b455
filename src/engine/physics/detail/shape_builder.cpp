#include "engine/physics/detail/shape_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/polygon_decomposition.h"

namespace engine::detail {

namespace {
// Box2D welds polygon points closer than half the linear slop and asserts on
// chain points closer than the slop; keep clear of both.
constexpr float kMinDistance = 2 * b2_linearSlop;
constexpr float kWeld = 0.5f * b2_linearSlop;
}  // namespace

ShapeBuilder::ShapeBuilder(const Affine& toBody) : m_(toBody) {
    float det = m_.a * m_.d - m_.b * m_.c;
    mirrored_ = det < 0;
    float sx = std::sqrt(m_.a * m_.a + m_.b * m_.b), sy = std::sqrt(m_.c * m_.c + m_.d * m_.d);
    radiusScale_ = std::max(sx, sy);
    degenerate_ = !std::isfinite(det) || std::fabs(det) < 1e-12f;
}

void ShapeBuilder::AddCircle(Vector2 center, float radius) {
    Vector2 c = Map(center);
    float r = radius * radiusScale_;
    if (!Finite(c) || !std::isfinite(r) || r < 0) {
        rejected = true;
        return;
    }
    if (r < b2_linearSlop) return;  // too small to collide
    b2CircleShape s;
    s.m_p = ToB2(c);
    s.m_radius = r;
    circles.push_back(s);
}

void ShapeBuilder::AddBox(Vector2 center, Vector2 size) {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    Vector2 pts[4] = {center + Vector2{-hx, -hy}, center + Vector2{hx, -hy},
                      center + Vector2{hx, hy}, center + Vector2{-hx, hy}};
    AddPolygon(pts);
}

void ShapeBuilder::AddConvex(std::span<const Vector2> ccw) {
    if (!AcceptableConvex(ccw, kWeld)) return;  // a sliver: nothing to collide with
    b2Vec2 v[b2_maxPolygonVertices];
    int n = 0;
    for (auto p : ccw) v[n++] = ToB2(p);
    b2PolygonShape s;
    s.Set(v, n);
    polygons.push_back(s);
}

void ShapeBuilder::AddPolygon(std::span<const Vector2> path) {
    std::vector<Vector2> mapped;
    mapped.reserve(path.size());
    for (auto p : path) mapped.push_back(Map(p));
    for (auto p : mapped)
        if (!Finite(p)) {
            rejected = true;
            return;
        }
    if (degenerate_) return;
    Path clean = CleanPolygon(mapped, kMinDistance);
    if (clean.empty()) {
        // Too small or flat for the solver; only too few points is a mistake.
        if (!path.empty() && path.size() < 3) rejected = true;
        return;
    }
    std::vector<Path> pieces;
    if (!DecomposeConvex(clean, b2_maxPolygonVertices, kMinDistance, pieces)) rejected = true;
    for (auto& piece : pieces) AddConvex(piece);
}

void ShapeBuilder::AddEdges(std::span<const Vector2> points) {
    std::vector<Vector2> mapped;
    for (auto p : points) mapped.push_back(Map(p));
    Path clean = CleanPolyline(mapped, kMinDistance, false);
    if (clean.size() < 2) {
        // Non-finite points, or too few distinct ones at a usable scale.
        if (!points.empty() && !degenerate_) rejected = true;
        return;
    }
    for (size_t i = 1; i < clean.size(); ++i) {
        b2EdgeShape e;
        e.SetTwoSided(ToB2(clean[i - 1]), ToB2(clean[i]));
        edges.push_back(e);
    }
}

void ShapeBuilder::AddChain(std::span<const Vector2> points, bool loop) {
    std::vector<Vector2> mapped;
    for (auto p : points) mapped.push_back(Map(p));
    // A mirror turns the winding round; turn it back so the solid side stays.
    if (mirrored_) std::reverse(mapped.begin(), mapped.end());
    Path clean = CleanPolyline(mapped, kMinDistance, loop);
    if (clean.size() < (loop ? 3u : 2u)) {
        if (!points.empty() && !degenerate_) rejected = true;
        return;
    }
    Chain c;
    c.loop = loop;
    for (auto p : clean) c.points.push_back(ToB2(p));
    chains.push_back(std::move(c));
}

}  // namespace engine::detail
