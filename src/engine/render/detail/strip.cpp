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
    float total = 0;
    for (size_t i = 1; i < n; ++i) total += Vector2::Distance(p[i]->position, p[i - 1]->position);
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += Vector2::Distance(p[i]->position, p[i - 1]->position);
        Vector2 dirIn = i > 0 ? (p[i]->position - p[i - 1]->position).Normalized() : Vector2{};
        Vector2 dirOut = i + 1 < n ? (p[i + 1]->position - p[i]->position).Normalized() : Vector2{};
        Vector2 tangent = (dirIn + dirOut).Normalized();
        if (tangent.SqrMagnitude() < 1e-8f) tangent = i > 0 ? dirIn : dirOut;
        Vector2 normal{-tangent.y, tangent.x};
        Vector2 segNormal = i + 1 < n ? Vector2{-dirOut.y, dirOut.x} : Vector2{-dirIn.y, dirIn.x};
        float cosine = Vector2::Dot(normal, segNormal);
        float miter = cosine > 0.5f ? 1.0f / cosine : 2.0f;
        Vector2 off = normal * (p[i]->width * 0.5f * miter);
        float u = total > 0 ? along / total : 0;
        SDL_Color colour = ToDeviceColor(p[i]->color);
        vertices.push_back(MakeDeviceVertex(ctx.ToDevice(p[i]->position + off), colour, {u, 0}));
        vertices.push_back(MakeDeviceVertex(ctx.ToDevice(p[i]->position - off), colour, {u, 1}));
        if (i > 0) {
            int b = static_cast<int>(2 * i);
            indices.insert(indices.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
        }
    }
    Graphics::SubmitDevice(texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
}

}  // namespace engine::detail
