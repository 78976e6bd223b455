/*
 * Projects a list of points to 2D, gives each a width and colour from its fraction of the total
 * length, and hands them to the shared strip code to draw. WorldBounds and Render choose between
 * world and local points by the same flag, so a change to one must be made in the other. strip_ is
 * a member so that its point buffer is reused between frames.
 */
#include "engine/render/line_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/render/detail/strip.h"

namespace engine {

Vector3 LineRenderer::GetPosition(int i) const {
    return i >= 0 && i < positionCount() ? positions_[i] : Vector3{};
}

void LineRenderer::SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < positionCount()) positions_[i] = p;
}

bool LineRenderer::WorldBounds(Rect& out) const {
    if (positions_.empty()) return false;
    auto m = transform().LocalToWorld();
    // The blended width lies between the two end widths, so the larger one is enough padding for
    // the whole line.
    float pad = std::max(startWidth_, endWidth_);
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const auto& p3 : positions_) {
        Vector2 p = useWorldSpace_ ? Vector2(p3) : m.Apply(p3);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    out = {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    return true;
}

void LineRenderer::Render(const RenderContext& ctx) {
    if (positions_.size() < 2) return;
    auto m = transform().LocalToWorld();
    // Length fractions place the widths and colours along the line.
    auto& pts = strip_.points;
    pts.resize(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i)
        pts[i].position = useWorldSpace_ ? Vector2(positions_[i]) : m.Apply(positions_[i]);
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        total += Vector2::Distance(pts[i].position, pts[i - 1].position);
    float along = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) along += Vector2::Distance(pts[i].position, pts[i - 1].position);
        // If all points coincide, total is 0 and t stays 0 instead of dividing by zero. Points at
        // 0, 1 and 4 along a line get t of 0, 0.25 and 1.
        float t = total > 0 ? along / total : 0;
        pts[i].width = startWidth_ + (endWidth_ - startWidth_) * t;
        pts[i].color = Color::Lerp(startColor_, endColor_, t);
    }
    detail::DrawStrip(ctx, pts, texture_.get(), strip_);
}

}  // namespace engine
