/*
 * Records where an object has been and draws the path as a strip that tapers and fades with age.
 * LateUpdate drops expired points and adds new ones; Render and WorldBounds also include the
 * object's current position through LivePoint, so the strip reaches the object between drops.
 * Points stay ordered oldest first.
 */
#include "engine/render/trail_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/render/detail/strip.h"
#include "engine/time.h"

namespace engine {

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail starts where its object is, not where it was last shown.
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    float now = static_cast<float>(Time::time());
    // Runs before the emitting check, so an existing trail still dies away after emission stops.
    std::erase_if(points_, [&](const Point& p) { return now - p.born >= time_; });
    if (!emitting_) return;
    Vector2 here = transform().position();
    // The small floor keeps a still object from adding a point every frame when the minimum
    // distance is 0.
    if (points_.empty() ||
        Vector2::Distance(points_.back().position, here) >= std::max(minVertexDistance_, 1e-5f))
        points_.push_back({here, now});
}

int TrailRenderer::positionCount() const {
    Vector2 live;
    return static_cast<int>(points_.size()) + (LivePoint(live) ? 1 : 0);
}

Vector3 TrailRenderer::GetPosition(int i) const {
    if (i >= 0 && i < static_cast<int>(points_.size())) return points_[i].position;
    // The index just past the stored points means the live position, when there is one.
    if (i == static_cast<int>(points_.size()) && i < positionCount()) return transform().position();
    return {};
}

bool TrailRenderer::LivePoint(Vector2& out) const {
    if (!emitting_ || !gameObject()) return false;
    out = transform().position();
    // False when the newest point is already here, which avoids a segment of zero length.
    return points_.empty() || !(points_.back().position == out);
}

bool TrailRenderer::WorldBounds(Rect& out) const {
    if (points_.empty()) return false;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    auto add = [&](Vector2 p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    for (const Point& p : points_) add(p.position);
    Vector2 live;
    if (LivePoint(live)) add(live);
    float pad = std::max(startWidth_, endWidth_);
    out = {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    return true;
}

void TrailRenderer::Render(const RenderContext& ctx) {
    Vector2 live;
    bool withLive = LivePoint(live);
    // A strip needs two points, and a zero lifetime would divide by zero below.
    if (points_.size() + (withLive ? 1 : 0) < 2 || time_ <= 0) return;
    float now = static_cast<float>(Time::time());
    auto& pts = strip_.points;
    pts.clear();
    auto add = [&](Vector2 position, float born) {
        // 0 at the object, 1 at the end of a point's life.
        float t = std::clamp((now - born) / time_, 0.0f, 1.0f);
        // With a lifetime of 5 and widths 0.1 to 0, a point aged 2.5 gets t 0.5 and width 0.05.
        pts.push_back({position, startWidth_ + (endWidth_ - startWidth_) * t,
                       Color::Lerp(startColor_, endColor_, t)});
    };
    for (const Point& p : points_) add(p.position, p.born);
    // Born now, so it gets the start width and colour, and added last to keep the order.
    if (withLive) add(live, now);
    detail::DrawStrip(ctx, pts, texture_.get(), strip_);
}

}  // namespace engine
