/*
 * Cuts a mesh's triangles at whole-number texture coordinates, and holds the mesh's own clearing
 * and bounds. SplitRepeatingUVs sends each valid triangle through SplitAxis for u, sends the
 * resulting pieces through it again for v, and fans the final polygons back into triangles.
 * Positions and colours are interpolated at a cut together with the uv, so neighbouring pieces
 * meet.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct V {
    Vector2 p;
    Vector2 uv;
    Color c;
};

V Lerp(const V& a, const V& b, float t) {
    return {Vector2::LerpUnclamped(a.p, b.p, t), Vector2::LerpUnclamped(a.uv, b.uv, t),
            Color{a.c.r + (b.c.r - a.c.r) * t, a.c.g + (b.c.g - a.c.g) * t,
                  a.c.b + (b.c.b - a.c.b) * t, a.c.a + (b.c.a - a.c.a) * t}};
}

float Coord(const V& v, int axis) {
    return axis == 0 ? v.uv.x : v.uv.y;
}

// Keeps the part of `in` where sign * (coord - edge) >= 0.
void Clip(const std::vector<V>& in, int axis, float edge, float sign, std::vector<V>& out) {
    out.clear();
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const V& a = in[i];
        const V& b = in[(i + 1) % n];
        // Zero or more is the side to keep. An edge that changes side also adds its crossing
        // point: da = 0.25 and db = -0.75 cut a quarter of the way from a to b. The two differ in
        // side there, so da - db is not zero.
        float da = sign * (Coord(a, axis) - edge), db = sign * (Coord(b, axis) - edge);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
    }
}

// Cuts a polygon into cells of whole numbers along `axis`, shifting each
// piece into 0..1; answers the pieces.
void SplitAxis(const std::vector<V>& poly, int axis, std::vector<std::vector<V>>& pieces) {
    float lo = Coord(poly[0], axis), hi = lo;
    for (const V& v : poly) {
        lo = std::min(lo, Coord(v, axis));
        hi = std::max(hi, Coord(v, axis));
    }
    int k0 = static_cast<int>(std::floor(lo));
    // A top value on a whole number belongs to the cell below it: 0 to 2 gives cells 0 and 1. The
    // max keeps one cell when lo and hi are the same whole number.
    int k1 = std::max(k0, static_cast<int>(std::ceil(hi)) - 1);
    // A runaway coordinate must not explode into millions of slivers.
    k1 = std::min(k1, k0 + 4096);
    std::vector<V> a, b;
    for (int k = k0; k <= k1; ++k) {
        const std::vector<V>* piece = &poly;
        if (k0 != k1) {
            Clip(poly, axis, static_cast<float>(k), +1, a);
            Clip(a, axis, static_cast<float>(k + 1), -1, b);
            if (b.size() < 3) continue;
            piece = &b;
        }
        std::vector<V> shifted = *piece;
        for (V& v : shifted) {
            float& c = axis == 0 ? v.uv.x : v.uv.y;
            // The whole piece shifts by its cell number, so in cell 2 a corner at 2.25 becomes
            // 0.25 and one at 3 becomes 1 rather than wrapping to 0. The clamp removes rounding
            // error from the cuts.
            c = std::clamp(c - static_cast<float>(k), 0.0f, 1.0f);
        }
        pieces.push_back(std::move(shifted));
    }
}

}  // namespace

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    ++version_;
}

Rect Mesh::bounds() const {
    if (vertices_.empty()) return {};
    float x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
    for (const auto& v : vertices_) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

SplitMesh SplitRepeatingUVs(const Mesh& mesh, bool repeatU, bool repeatV) {
    SplitMesh out;
    const auto& vs = mesh.vertices();
    const auto& uvs = mesh.uv();
    const auto& cs = mesh.colors();
    const auto& tris = mesh.triangles();
    const int n = static_cast<int>(vs.size());
    auto vertex = [&](int i) {
        return V{{vs[i].x, vs[i].y},
                 i < static_cast<int>(uvs.size()) ? uvs[i] : Vector2{},
                 i < static_cast<int>(cs.size()) ? cs[i] : Color::white()};
    };
    auto emit = [&](const std::vector<V>& poly) {
        int base = static_cast<int>(out.positions.size());
        for (const V& v : poly) {
            out.positions.push_back(v.p);
            out.uv.push_back({repeatU ? v.uv.x : std::clamp(v.uv.x, 0.0f, 1.0f),
                              repeatV ? v.uv.y : std::clamp(v.uv.y, 0.0f, 1.0f)});
            out.colors.push_back(v.c);
        }
        // A fan from the first corner works because cutting a triangle along straight lines leaves
        // convex pieces. Five corners give three triangles.
        for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) {
            out.indices.push_back(base);
            out.indices.push_back(base + i);
            out.indices.push_back(base + i + 1);
        }
    };
    std::vector<std::vector<V>> byU, byV;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        int a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // The vertex lambda reads positions unchecked, so a triangle with an index out of range is
        // skipped here. Missing uv or colours fall back to zero and white.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        std::vector<V> tri{vertex(a), vertex(b), vertex(c)};
        byU.clear();
        if (repeatU)
            SplitAxis(tri, 0, byU);
        else
            byU.push_back(tri);
        for (auto& piece : byU) {
            if (!repeatV) {
                emit(piece);
                continue;
            }
            byV.clear();
            SplitAxis(piece, 1, byV);
            for (auto& p : byV) emit(p);
        }
    }
    return out;
}

}  // namespace engine
