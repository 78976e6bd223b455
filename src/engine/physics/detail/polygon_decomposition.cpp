/*
 * Cleans point lists and cuts outlines into small convex pieces for Box2D. CleanPolygon gives the
 * counter-clockwise order that DecomposeConvex relies on; that in turn passes convex outlines
 * through or fans them, tries vertical columns for larger ones, and otherwise clips ears and
 * merges the triangles. AcceptableConvex tests a single piece against size limits. The convexity
 * and ear tests rest on the sign of Cross, which is positive for a left turn. No state outlives a
 * call; results are returned or appended to the caller's list.
 */
#include "engine/physics/detail/polygon_decomposition.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Twice the signed area of triangle o, a, b: (0, 0), (1, 0), (0, 1) gives 1, and swapping the last
// two gives -1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool AllFinite(std::span<const Vector2> pts) {
    for (auto p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Inside or on the edge of a counter-clockwise triangle.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// x-monotone polygons (terrain strips): walk the lower and the upper chain
// from left to right and emit one column per stretch between breakpoints.
bool MonotoneColumns(std::span<const Vector2> ccw, float minDistance, std::vector<Path>& out) {
    const int n = static_cast<int>(ccw.size());
    int lo = 0, hi = 0;
    for (int i = 1; i < n; ++i) {
        const Vector2 p = ccw[static_cast<size_t>(i)];
        const Vector2 l = ccw[static_cast<size_t>(lo)], h = ccw[static_cast<size_t>(hi)];
        // Ties in x go to the lowest leftmost and the highest rightmost point, so a vertical right
        // side ends up in the lower chain and a vertical left side in the upper one.
        if (p.x < l.x || (p.x == l.x && p.y < l.y)) lo = i;
        if (p.x > h.x || (p.x == h.x && p.y > h.y)) hi = i;
    }
    // Counter-clockwise: forward from the leftmost point runs along the bottom.
    Path lower, upper;
    for (int i = lo;; i = (i + 1) % n) {
        lower.push_back(ccw[static_cast<size_t>(i)]);
        if (i == hi) break;
    }
    for (int i = hi;; i = (i + 1) % n) {
        upper.push_back(ccw[static_cast<size_t>(i)]);
        if (i == lo) break;
    }
    std::reverse(upper.begin(), upper.end());
    for (size_t i = 1; i < lower.size(); ++i)
        if (lower[i].x < lower[i - 1].x) return false;
    for (size_t i = 1; i < upper.size(); ++i)
        if (upper[i].x < upper[i - 1].x) return false;

    // Breakpoints at every vertex x, thinned so no column is too narrow.
    std::vector<float> xs;
    xs.reserve(ccw.size());
    for (auto p : ccw) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    std::vector<float> cuts;
    for (float x : xs) {
        // With minDistance 0.1, x values 0, 0.5, 0.6 become cuts 0 and 0.6, since 0.6 is too close
        // to 0.5 but is the right end. A vertex that loses its cut no longer shapes the columns,
        // which run straight between cuts.
        if (cuts.empty() || x - cuts.back() >= 2 * minDistance)
            cuts.push_back(x);
        else if (x == xs.back())
            cuts.back() = x;  // keep the right end exact
    }
    if (cuts.size() < 2) return false;

    // y of a chain at x, with the segment search moving forward only. At a
    // vertical step, `rightSide` picks the value just right of x.
    struct Walker {
        // Holds a reference, so the chain must outlive the walker, and x must not decrease from
        // call to call because `seg` is not wound back.
        const Path& chain;
        size_t seg = 0;
        float At(float x, bool rightSide) {
            while (seg + 1 < chain.size() - 1 &&
                   (chain[seg + 1].x < x || (rightSide && chain[seg + 1].x <= x)))
                ++seg;
            Vector2 a = chain[seg], b = chain[seg + 1];
            if (b.x - a.x <= 0) return rightSide ? b.y : a.y;
            float t = std::clamp((x - a.x) / (b.x - a.x), 0.0f, 1.0f);
            return a.y + (b.y - a.y) * t;
        }
    };
    if (lower.size() < 2 || upper.size() < 2) return false;
    Walker wl{lower}, wu{upper};
    float yl0 = wl.At(cuts[0], true), yu0 = wu.At(cuts[0], true);
    for (size_t i = 1; i < cuts.size(); ++i) {
        float xa = cuts[i - 1], xb = cuts[i];
        float yl1 = wl.At(xb, false), yu1 = wu.At(xb, false);
        Path piece;
        piece.reserve(4);
        piece.push_back({xa, yl0});
        piece.push_back({xb, yl1});
        // A side lower than minDistance gets no upper corner: one such side leaves a triangle, two
        // leave just two points and no piece.
        if (yu1 - yl1 >= minDistance) piece.push_back({xb, yu1});
        if (yu0 - yl0 >= minDistance) piece.push_back({xa, yu0});
        if (piece.size() >= 3) out.push_back(std::move(piece));
        // Heights are read again just right of the cut, so that after a vertical step the next
        // column starts at its new height.
        yl0 = wl.At(xb, true);
        yu0 = wu.At(xb, true);
    }
    return true;
}

// Ear clipping; triangles as index triples into `ccw`.
bool EarClip(std::span<const Vector2> ccw, std::vector<std::vector<int>>& tris) {
    std::vector<int> idx(ccw.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    auto P = [&](int i) { return ccw[static_cast<size_t>(i)]; };
    while (idx.size() > 3) {
        const size_t m = idx.size();
        bool clipped = false;
        for (size_t k = 0; k < m; ++k) {
            int a = idx[(k + m - 1) % m], b = idx[k], c = idx[(k + 1) % m];
            if (Cross(P(a), P(b), P(c)) <= 0) continue;  // reflex or flat
            bool blocked = false;
            for (size_t j = 0; j < m && !blocked; ++j) {
                int q = idx[j];
                if (q == a || q == b || q == c) continue;
                Vector2 pq = P(q);
                // Another vertex at the same position as a corner would count as inside, because
                // InTriangle includes the edges, and would block the ear.
                if (pq == P(a) || pq == P(b) || pq == P(c)) continue;
                blocked = InTriangle(pq, P(a), P(b), P(c));
            }
            if (blocked) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
            // The indices have shifted, so the search starts over with the shorter outline.
            break;
        }
        if (!clipped) return false;  // self-crossing outline
    }
    if (Cross(P(idx[0]), P(idx[1]), P(idx[2])) > 0) tris.push_back(idx);
    return true;
}

bool ConvexIndices(std::span<const Vector2> pts, const std::vector<int>& poly) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = pts[static_cast<size_t>(poly[i])];
        Vector2 b = pts[static_cast<size_t>(poly[(i + 1) % n])];
        Vector2 c = pts[static_cast<size_t>(poly[(i + 2) % n])];
        if (Cross(a, b, c) < 0) return false;
    }
    return true;
}

// Merges pieces that share an edge while the union stays convex and small.
void MergePieces(std::span<const Vector2> pts, std::vector<std::vector<int>>& pieces,
                 int maxVertices) {
    bool merged = true;
    while (merged) {
        merged = false;
        // Each merge ends all the loops and starts over, since the erase shifts the pieces and
        // leaves A and B stale.
        for (size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                auto& A = pieces[i];
                auto& B = pieces[j];
                // The shared edge's two vertices are in both pieces: two triangles make 3 + 3 - 2
                // = 4.
                if (static_cast<int>(A.size() + B.size()) - 2 > maxVertices) continue;
                // Edge a->b of A that B runs as b->a.
                for (size_t ea = 0; ea < A.size() && !merged; ++ea) {
                    int a = A[ea], b = A[(ea + 1) % A.size()];
                    for (size_t eb = 0; eb < B.size(); ++eb) {
                        if (B[eb] != b || B[(eb + 1) % B.size()] != a) continue;
                        // For A = 0, 1, 2 and B = 0, 2, 3 the edge is 2->0, and `u` becomes 0, 1,
                        // 2, 3.
                        std::vector<int> u;
                        // A from b round to a, then B from a round to b, ends excluded.
                        for (size_t k = 0; k < A.size(); ++k)
                            u.push_back(A[(ea + 1 + k) % A.size()]);
                        for (size_t k = 2; k < B.size(); ++k) u.push_back(B[(eb + k) % B.size()]);
                        if (ConvexIndices(pts, u)) {
                            A = std::move(u);
                            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                            merged = true;
                        }
                        break;
                    }
                }
            }
        }
    }
}

}  // namespace

float SignedArea2(std::span<const Vector2> path) {
    float a = 0;
    const size_t n = path.size();
    // Shoelace sum with the last point joined to the first; a counter-clockwise unit square gives
    // 2, an empty path 0.
    for (size_t i = 0; i < n; ++i) {
        Vector2 p = path[i], q = path[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

Path CleanPolyline(std::span<const Vector2> points, float minDistance, bool loop) {
    Path out;
    if (!AllFinite(points)) return out;
    const float min2 = minDistance * minDistance;
    // p is measured from the last point kept: at minDistance 1, x values 0, 0.6, 1.2 keep 0 and
    // 1.2.
    for (auto p : points)
        if (out.empty() || (p - out.back()).SqrMagnitude() >= min2) out.push_back(p);
    if (loop)
        while (out.size() > 1 && (out.back() - out.front()).SqrMagnitude() < min2) out.pop_back();
    return out;
}

Path CleanPolygon(std::span<const Vector2> path, float minDistance) {
    Path pts = CleanPolyline(path, minDistance, true);
    // Points on a straight line add nothing and make slivers.
    const float flat = 0.25f * minDistance * minDistance;
    bool removed = true;
    // Removing a point gives its neighbours new triangles, so passes repeat until one removes
    // nothing. At minDistance 0.1 a triangle below area 0.0025 is flat.
    while (removed && pts.size() >= 3) {
        removed = false;
        for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            size_t n = pts.size();
            Vector2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            if (std::fabs(Cross(a, b, c)) * 0.5f < flat) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // Tests the point that moved into this slot. At i = 0 the unsigned value wraps and
                // ++i brings it back to 0.
                --i;
            }
        }
    }
    if (pts.size() < 3 || std::fabs(SignedArea2(pts)) * 0.5f < flat) return {};
    if (SignedArea2(pts) < 0) std::reverse(pts.begin(), pts.end());
    return pts;
}

bool IsConvex(std::span<const Vector2> ccw) {
    const size_t n = ccw.size();
    if (n < 3) return false;
    // Checks turns only, so the outline must not cross itself for the answer to hold.
    for (size_t i = 0; i < n; ++i)
        if (Cross(ccw[i], ccw[(i + 1) % n], ccw[(i + 2) % n]) < 0) return false;
    return true;
}

bool DecomposeConvex(std::span<const Vector2> ccw, int maxVertices, float minDistance,
                     std::vector<Path>& out) {
    const int n = static_cast<int>(ccw.size());
    if (n < 3) return true;
    if (IsConvex(ccw)) {
        if (n <= maxVertices) {
            out.emplace_back(ccw.begin(), ccw.end());
            return true;
        }
        // A fan of chunks around the first point, each convex.
        for (int start = 1; start < n - 1;) {
            // Neighbouring chunks share a point so no gap is left: 10 points with maxVertices 8
            // give 0 to 7 and then 0, 7, 8, 9. maxVertices must be at least 3, or `start` never
            // advances.
            int end = std::min(start + maxVertices - 2, n - 1);
            Path piece{ccw[0]};
            for (int k = start; k <= end; ++k) piece.push_back(ccw[static_cast<size_t>(k)]);
            out.push_back(std::move(piece));
            start = end;
        }
        return true;
    }
    if (n > 12) {
        size_t before = out.size();
        if (MonotoneColumns(ccw, minDistance, out)) return true;
        out.resize(before);
    }
    std::vector<std::vector<int>> pieces;
    bool ok = EarClip(ccw, pieces);
    // Runs even after a failed clip, so the triangles found so far are still kept and `ok` reports
    // the failure.
    MergePieces(ccw, pieces, maxVertices);
    for (auto& piece : pieces) {
        Path p;
        for (int i : piece) p.push_back(ccw[static_cast<size_t>(i)]);
        out.push_back(std::move(p));
    }
    return ok;
}

bool AcceptableConvex(std::span<const Vector2> ccw, float weldDistance) {
    // Pieces are small: the working lists live on the stack unless they are not.
    constexpr size_t kInline = 16;
    Vector2 uniqueInline[kInline], hullInline[kInline];
    std::vector<Vector2> uniqueHeap, hullHeap;
    Vector2* unique = uniqueInline;
    Vector2* hull = hullInline;
    if (ccw.size() > kInline) {
        uniqueHeap.resize(ccw.size());
        hullHeap.resize(ccw.size());
        unique = uniqueHeap.data();
        hull = hullHeap.data();
    }
    size_t nu = 0;
    const float w2 = weldDistance * weldDistance;
    for (auto p : ccw) {
        bool dup = false;
        // Compared with every kept point, not just the previous one, so points that meet again
        // across the outline are welded too.
        for (size_t k = 0; k < nu; ++k)
            if ((p - unique[k]).SqrMagnitude() < w2) dup = true;
        if (!dup) unique[nu++] = p;
    }
    if (nu < 3) return false;
    // Box2D drops points on a straight line and asserts on a tiny area or a
    // tiny edge among what is left.
    size_t nh = 0;
    // Corners with a tiny or right turn are left out, so the edge and area tests below see the
    // hull without them.
    for (size_t i = 0; i < nu; ++i) {
        Vector2 a = unique[(i + nu - 1) % nu], b = unique[i], c = unique[(i + 1) % nu];
        if (Cross(a, b, c) > 1e-7f) hull[nh++] = b;
    }
    if (nh < 3) return false;
    // Squared length: edges shorter than 0.0001 fail.
    for (size_t i = 0; i < nh; ++i)
        if ((hull[(i + 1) % nh] - hull[i]).SqrMagnitude() < 1e-8f) return false;
    return SignedArea2(std::span<const Vector2>(hull, nh)) * 0.5f > 1e-6f;
}

}  // namespace engine::detail
