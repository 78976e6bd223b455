/*
 * Compares the draw commands of two frames and finds the parts of the canvas that differ.
 * FindDamage skips the commands both frames share at the start and the end, takes the bounds of
 * the changed ones in both frames, and lets MergeRects bring them down to a few rectangles. It
 * answers false when the comparison can't be relied on or the damage reaches three quarters of the
 * canvas.
 */
#include "engine/render/detail/damage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace engine::detail {
namespace {

using Command = SoftRaster::Command;

int64_t Area(const SDL_Rect& r) {
    // Widened before multiplying, so large rectangles don't overflow an int.
    return static_cast<int64_t>(r.w) * r.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Touch(const SDL_Rect& a, const SDL_Rect& b) {
    // Shared edges and corners count: x from 0 to 10 touches x from 10 to 20.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// A fill of the whole canvas: whatever the canvas held before, the frame
// decides every pixel.
bool ReplacesAll(const Command& c, int w, int h) {
    return c.kind == Command::Fill && c.x0 <= 0 && c.y0 <= 0 && c.x1 >= w && c.y1 >= h;
}

}  // namespace

SDL_Rect CommandBounds(const Command& c, const SDL_Vertex* vertices, const int* indices) {
    if (c.x0 >= c.x1 || c.y0 >= c.y1) return {0, 0, 0, 0};
    if (c.kind == Command::Fill) return {c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool finite = true;
    for (int k = c.firstIndex; k < c.firstIndex + c.indexCount; ++k) {
        const SDL_FPoint& p = vertices[indices[k]].position;
        // std::min and std::max pass over a NaN here because comparing with it is false, so this
        // flag is what catches one.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Rows and columns whose pixel centres the triangles may cover; a point
    // too far out to trust is held to the clip.
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    if (finite) {
        // Rounds outward, but not past the clip: x from 2.3 to 7.6 in a clip of 0 to 5 gives
        // columns 2 up to 5, the end not included.
        auto lo = [](float f, int clip) {
            return f <= static_cast<float>(clip) ? clip : static_cast<int>(std::floor(f));
        };
        auto hi = [](float f, int clip) {
            return f >= static_cast<float>(clip) ? clip : static_cast<int>(std::ceil(f));
        };
        x0 = lo(minX, c.x0);
        y0 = lo(minY, c.y0);
        x1 = hi(maxX, c.x1);
        y1 = hi(maxY, c.y1);
    }
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool SameCommand(const Command& a, const FrameView& fa, const Command& b, const FrameView& fb) {
    if (a.kind != b.kind || a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1 ||
        std::memcmp(&a.color, &b.color, sizeof a.color) != 0 || a.texture != b.texture ||
        a.stamp != b.stamp || a.edges != b.edges || a.indexCount != b.indexCount)
        return false;
    if (a.kind == Command::Fill) return true;
    // Vertices are compared through the indices, not by index value, because the same shape may
    // sit elsewhere in the other frame's buffers. The comparison is by bytes, so 0.0 and -0.0
    // count as different.
    for (int k = 0; k < a.indexCount; ++k) {
        const SDL_Vertex& va = fa.vertices[fa.indices[a.firstIndex + k]];
        const SDL_Vertex& vb = fb.vertices[fb.indices[b.firstIndex + k]];
        if (std::memcmp(&va, &vb, sizeof va) != 0) return false;
    }
    return true;
}

bool FindDamage(const FrameView& before, const FrameView& after, int w, int h,
                std::vector<SDL_Rect>& rects) {
    rects.clear();
    const auto& a = before.commands;
    const auto& b = after.commands;
    if (a.empty() || b.empty() || !ReplacesAll(b.front(), w, h)) return false;
    const size_t na = a.size(), nb = b.size();
    // The same commands at the start and at the end; between them, the
    // commands pair up one to one when both frames have as many there, and
    // otherwise all of them count as changed.
    size_t p = 0;
    while (p < na && p < nb && SameCommand(a[p], before, b[p], after)) ++p;
    size_t s = 0;
    // Stops short of the prefix so that no command is counted twice. For A A against A, the prefix
    // takes one A and the suffix none, leaving the second A as changed.
    while (s < na - p && s < nb - p && SameCommand(a[na - 1 - s], before, b[nb - 1 - s], after))
        ++s;
    auto add = [&](const Command& c, const FrameView& f) {
        SDL_Rect r = CommandBounds(c, f.vertices.data(), f.indices.data());
        if (r.w <= 0 || r.h <= 0) return;
        rects.push_back(r);
        // Keeps the list short while it grows, since merging compares every pair.
        if (rects.size() > 64) MergeRects(rects, 16);
    };
    const size_t ma = na - s, mb = nb - s;
    // For A B C D against A X C D, p is 1 and s is 2, so just B and X are compared. Both bounds
    // are added: the old place must be repainted as well as the new one.
    if (ma - p == mb - p) {
        for (size_t i = p; i < ma; ++i)
            if (!SameCommand(a[i], before, b[i], after)) {
                add(a[i], before);
                add(b[i], after);
            }
    } else {
        for (size_t i = p; i < ma; ++i) add(a[i], before);
        for (size_t i = p; i < mb; ++i) add(b[i], after);
    }
    MergeRects(rects, 8);
    int64_t area = 0;
    for (const SDL_Rect& r : rects) area += Area(r);
    // Under three quarters, in whole numbers: on 100 by 100, an area of 7499 passes and 7500
    // doesn't. Equal frames pass with an empty list.
    return area * 4 < static_cast<int64_t>(w) * h * 3;
}

void MergeRects(std::vector<SDL_Rect>& rects, size_t limit) {
    // Overlapping or touching rectangles become their bounds.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (Touch(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    // j stays put, since the next rectangle has moved into its place.
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
    // Still too many: join the pair whose bounds add the least area. Two 10 by 10 squares 2 apart
    // in a row cost 220 - 200 = 20. One rectangle remains even for a limit of 0.
    while (rects.size() > limit && rects.size() > 1) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                int64_t extra = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace engine::detail
