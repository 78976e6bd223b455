/*
 * Turns a list of points into a textured triangle ribbon and hands it to Graphics in device space.
 * Repeated points are dropped first, then segment lengths and directions are worked out, and each
 * kept point becomes one vertex on either side of the line, pushed out along the join's normal.
 * The working arrays live in the caller's scratch and are overwritten by each call.
 */
#include "engine/render/detail/strip.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/render/graphics.h"

namespace engine::detail {

void DrawStrip(const RenderContext& ctx, const std::vector<StripPoint>& pts, Texture* texture,
               StripScratch& scratch) {
    auto& vertices = scratch.vertices;
    auto& indices = scratch.indices;
    vertices.clear();
    indices.clear();
    // Drop repeated points: they have no direction.
    auto& p = scratch.kept;
    p.clear();
    for (const auto& s : pts)
        if (p.empty() || (s.position - p.back()->position).SqrMagnitude() > 1e-10f) p.push_back(&s);
    const size_t n = p.size();
    if (n < 2) return;
    // Each segment's length and direction, worked out once (the same sums
    // as Distance and Normalized, so the same values).
    auto& seg = scratch.segments;
    seg.resize(n - 1);
    float total = 0;
    for (size_t i = 1; i < n; ++i) {
        Vector2 d = p[i]->position - p[i - 1]->position;
        float length = d.Magnitude();
        seg[i - 1] = {length, length > 1e-5f ? Vector2{d.x / length, d.y / length} : Vector2{}};
        total += length;
    }
    vertices.resize(2 * n);
    indices.resize(6 * (n - 1));
    SDL_Vertex* vout = vertices.data();
    int* iout = indices.data();
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += seg[i - 1].length;
        Vector2 dirIn = i > 0 ? seg[i - 1].direction : Vector2{};
        Vector2 dirOut = i + 1 < n ? seg[i].direction : Vector2{};
        Vector2 tangent = (dirIn + dirOut).Normalized();
        // Two opposite directions cancel out, so a full reversal keeps the incoming direction.
        if (tangent.SqrMagnitude() < 1e-8f) tangent = i > 0 ? dirIn : dirOut;
        Vector2 normal{-tangent.y, tangent.x};
        Vector2 segNormal = i + 1 < n ? Vector2{-dirOut.y, dirOut.x} : Vector2{-dirIn.y, dirIn.x};
        float cosine = Vector2::Dot(normal, segNormal);
        // Stretching by 1 / cosine keeps both edges half a width from the line through a join: a
        // right-angle turn has cosine 0.707 and stretches by 1.41. From 0.5 down the stretch stays
        // at 2, so a sharp turn grows no long spike.
        float miter = cosine > 0.5f ? 1.0f / cosine : 2.0f;
        Vector2 off = normal * (p[i]->width * 0.5f * miter);
        float u = total > 0 ? along / total : 0;
        SDL_Color colour = ToDeviceColor(p[i]->color);
        *vout++ = MakeDeviceVertex(ctx.ToDevice(p[i]->position + off), colour, {u, 0});
        *vout++ = MakeDeviceVertex(ctx.ToDevice(p[i]->position - off), colour, {u, 1});
        if (i > 0) {
            int b = static_cast<int>(2 * i);
            // b - 2 and b - 1 are the previous point's pair: point 1 gives triangles 0, 1, 2 and
            // 1, 3, 2.
            const int quad[6] = {b - 2, b - 1, b, b - 1, b + 1, b};
            for (int k : quad) *iout++ = k;
        }
    }
    Graphics::SubmitDevice(texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
}

}  // namespace engine::detail
