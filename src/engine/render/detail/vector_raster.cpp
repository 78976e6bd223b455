/*
 * Rasterises closed contours by turning them into a coverage mask and blending paint through that
 * mask onto a float canvas. Fill makes one mask from all its contours together, so one can cut a
 * hole in another; Stroke merges many small shapes into one mask and blends it once. The canvas
 * stays premultiplied throughout, while paint comes in with straight alpha and ToArgb goes back to
 * straight alpha on the way out.
 */
#include "engine/render/detail/vector_raster.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {

constexpr int kSubRows = 4;

// The number of sides grows with the radius, which keeps them about 4 pixels long in the middle
// range: r = 20 gives 30 sides, while r = 2 is held at 8 and r = 64 or more at 96.
Contour CircleContour(Vector2 c, float r) {
    int n = std::clamp(static_cast<int>(r * 1.5f), 8, 96);
    Contour out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * i / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

}  // namespace

// Projects p onto the line between the two end points, so colour changes only along that line; a
// line of no length gives t = 0. Stops must already be in rising order of t, as nothing sorts them
// here.
Color Paint::At(Vector2 p) const {
    if (!gradient || stops.empty()) return color;
    Vector2 d = to - from;
    float len2 = d.SqrMagnitude();
    float t = len2 > 0 ? Vector2::Dot(p - from, d) / len2 : 0;
    if (t <= stops.front().t) return stops.front().color;
    if (t >= stops.back().t) return stops.back().color;
    // The first stop at or past t closes the pair: of two stops at 0.5, t = 0.5 reads the earlier,
    // and anything just beyond blends from the later.
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            return Color::Lerp(stops[i - 1].color, stops[i].color,
                               span > 0 ? (t - stops[i - 1].t) / span : 1);
        }
    return stops.back().color;
}

// px_ is sized from w_ and h_, so those must stay declared before it. A size of zero or less
// becomes one pixel.
Canvas::Canvas(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(static_cast<size_t>(w_) * h_ * 4, 0) {}

Canvas::Mask Canvas::Coverage(const std::vector<Contour>& contours) const {
    Mask m;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& c : contours)
        for (const auto& p : c) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // With no points the bounds are still inverted, and the mask returned has no width or height.
    if (minX > maxX) return m;
    m.x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, w_);
    m.y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, h_);
    int x1 = std::clamp(static_cast<int>(std::ceil(maxX)) + 1, 0, w_);
    int y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + 1, 0, h_);
    m.w = x1 - m.x0;
    m.h = y1 - m.y0;
    if (m.w <= 0 || m.h <= 0) return m;
    m.cov.assign(static_cast<size_t>(m.w) * m.h, 0);
    struct Crossing {
        float x;
        int winding;
    };
    std::vector<Crossing> xs;
    for (int y = m.y0; y < y1; ++y) {
        float* row = &m.cov[static_cast<size_t>(y - m.y0) * m.w];
        for (int s = 0; s < kSubRows; ++s) {
            // Samples the middle of each sub-row: y + 0.125, 0.375, 0.625 and 0.875.
            float sy = y + (s + 0.5f) / kSubRows;
            xs.clear();
            for (const auto& c : contours) {
                size_t n = c.size();
                if (n < 3) continue;
                for (size_t i = 0; i < n; ++i) {
                    Vector2 a = c[i], b = c[(i + 1) % n];
                    if (a.y == b.y) continue;
                    bool down = a.y < b.y;
                    float lo = down ? a.y : b.y, hi = down ? b.y : a.y;
                    // Half-open, so where an outline passes through a corner lying exactly on the
                    // sample row, one of its two edges counts and not both; a double count would
                    // upset the winding.
                    if (sy < lo || sy >= hi) continue;
                    float t = (sy - a.y) / (b.y - a.y);
                    xs.push_back({a.x + (b.x - a.x) * t, down ? 1 : -1});
                }
            }
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(),
                      [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
            int winding = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                // Winding is added up before the span is cut to the mask, so edges left of the
                // canvas still decide what is inside it.
                winding += xs[i].winding;
                if (winding == 0) continue;
                float sx0 = std::max(xs[i].x, static_cast<float>(m.x0));
                float sx1 = std::min(xs[i + 1].x, static_cast<float>(m.x0 + m.w));
                if (sx1 <= sx0) continue;
                int p0 = static_cast<int>(std::floor(sx0)), p1 = static_cast<int>(std::ceil(sx1));
                for (int p = p0; p < p1; ++p) {
                    // A span from 2.25 to 4.5 overlaps pixels 2, 3 and 4 by 0.75, 1 and 0.5, and
                    // each pixel gains a quarter of that.
                    float overlap = std::min(sx1, p + 1.0f) - std::max(sx0, static_cast<float>(p));
                    if (overlap > 0) row[p - m.x0] += overlap / kSubRows;
                }
            }
        }
        for (int i = 0; i < m.w; ++i) row[i] = std::min(row[i], 1.0f);
    }
    return m;
}

void Canvas::MaxInto(Mask& into, const Mask& m) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            int ix = m.x0 + x - into.x0, iy = m.y0 + y - into.y0;
            if (ix < 0 || iy < 0 || ix >= into.w || iy >= into.h) continue;
            float& d = into.cov[static_cast<size_t>(iy) * into.w + ix];
            d = std::max(d, m.cov[static_cast<size_t>(y) * m.w + x]);
        }
}

void Canvas::Composite(const Mask& m, const Paint& paint, float opacity) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float c = m.cov[static_cast<size_t>(y) * m.w + x];
            if (c <= 0) continue;
            int px = m.x0 + x, py = m.y0 + y;
            Color col = paint.At({px + 0.5f, py + 0.5f});
            float a = std::clamp(col.a * c * opacity, 0.0f, 1.0f);
            if (a <= 0) continue;
            float* d = &px_[(static_cast<size_t>(py) * w_ + px) * 4];
            // Multiplying by a premultiplies the paint: opaque red at half coverage over a clear
            // pixel stores 0.5, 0, 0, 0.5.
            d[0] = col.r * a + d[0] * (1 - a);
            d[1] = col.g * a + d[1] * (1 - a);
            d[2] = col.b * a + d[2] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
}

void Canvas::Fill(const std::vector<Contour>& contours, const Paint& paint, float opacity) {
    Mask m = Coverage(contours);
    if (m.w > 0 && m.h > 0) Composite(m, paint, opacity);
}

void Canvas::Stroke(const std::vector<Contour>& contours, float width, const Paint& paint,
                    float opacity) {
    if (width <= 0) return;
    float half = width * 0.5f;
    // The whole stroke's mask, then each segment and round joint merged into
    // it, so overlaps never double the colour.
    Mask all;
    all.x0 = 0;
    all.y0 = 0;
    all.w = w_;
    all.h = h_;
    all.cov.assign(static_cast<size_t>(w_) * h_, 0);
    bool any = false;
    for (const auto& c : contours) {
        size_t n = c.size();
        if (n < 2) continue;
        // The last point joins back to the first. Each segment brings the circle at its own start,
        // which is enough to round every corner of a closed loop.
        for (size_t i = 0; i < n; ++i) {
            Vector2 a = c[i], b = c[(i + 1) % n];
            Vector2 d = (b - a).Normalized();
            if (d.SqrMagnitude() == 0) continue;
            Vector2 off{-d.y * half, d.x * half};
            MaxInto(all, Coverage({{a + off, b + off, b - off, a - off}}));
            MaxInto(all, Coverage({CircleContour(a, half)}));
            any = true;
        }
    }
    if (any) Composite(all, paint, opacity);
}

std::vector<uint32_t> Canvas::ToArgb() const {
    std::vector<uint32_t> out(static_cast<size_t>(w_) * h_);
    auto ch = [](float v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (size_t i = 0; i < out.size(); ++i) {
        const float* p = &px_[i * 4];
        float a = p[3];
        if (a <= 0) {
            out[i] = 0;
            continue;
        }
        // Dividing by alpha undoes the premultiplying: 0.5, 0, 0, 0.5 becomes 0x80FF0000.
        out[i] = (ch(a) << 24) | (ch(p[0] / a) << 16) | (ch(p[1] / a) << 8) | ch(p[2] / a);
    }
    return out;
}

Color Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color::clear();
    const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace engine::detail
