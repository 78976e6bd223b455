/*
 * Turns a sprite into four corners, in world space for bounds and in device space for drawing.
 * Both paths begin with LocalCorners, so a flip counts in the bounds as well as in the picture.
 * Render keeps the vertices it last made and builds them again when the matrix, sprite, texture
 * stamp, tint or a flip differs, then submits them as two triangles either way.
 */
#include "engine/render/sprite_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/render/graphics.h"

namespace engine {
namespace {

// A flip negates both edges without swapping them: x from -1 to 3 becomes 1 and -3, so corner 0
// now lies right of corner 1. Texture coordinates stay tied to the corner numbers, which is what
// mirrors the picture.
void LocalCorners(const Sprite& s, bool flipX, bool flipY, Vector2 out[4]) {
    Rect b = s.localBounds();
    float x0 = b.x, x1 = b.x + b.width, y0 = b.y, y1 = b.y + b.height;
    if (flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY) {
        y0 = -y0;
        y1 = -y1;
    }
    out[0] = {x0, y0};  // bottom-left of the image
    out[1] = {x1, y0};
    out[2] = {x1, y1};
    out[3] = {x0, y1};  // top-left of the image
}

}  // namespace

Rect SpriteRenderer::bounds() const {
    Rect r;
    if (!WorldBounds(r)) {
        Vector3 p = transform().position();
        return {p.x, p.y, 0, 0};
    }
    return r;
}

bool SpriteRenderer::WorldBounds(Rect& out) const {
    if (!sprite_) return false;
    Vector2 c[4];
    LocalCorners(*sprite_, flipX_, flipY_, c);
    auto m = transform().LocalToWorld();
    Vector2 p = m.Apply(c[0]);
    // Rotation or a flip can make any corner the outermost, so all four are compared.
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (int i = 1; i < 4; ++i) {
        p = m.Apply(c[i]);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void SpriteRenderer::Render(const RenderContext& ctx) {
    if (!sprite_ || !sprite_->texture() || color_.a <= 0) return;
    // The view is part of the compared matrix, so a changed view rebuilds the corners too.
    auto m = ctx.worldToDevice * transform().LocalToWorld();
    const Sprite& s = *sprite_;
    Texture* texture = s.texture().get();
    // Compared bit for bit: equal inputs give equal corners.
    bool same = drawn_.sprite == &s && drawn_.stamp == texture->stamp() && drawn_.flipX == flipX_ &&
                drawn_.flipY == flipY_ && std::memcmp(&drawn_.toDevice, &m, sizeof m) == 0 &&
                std::memcmp(&drawn_.color, &color_, sizeof color_) == 0;
    if (!same) {
        Vector2 c[4];
        LocalCorners(s, flipX_, flipY_, c);
        const Vector2 uv[4] = {
            {s.u0(), s.v1()}, {s.u1(), s.v1()}, {s.u1(), s.v0()}, {s.u0(), s.v0()}};
        for (int i = 0; i < 4; ++i)
            drawn_.vertices[i] = MakeDeviceVertex(m.Apply(c[i]), color_, uv[i]);
        drawn_.toDevice = m;
        drawn_.sprite = &s;
        drawn_.stamp = texture->stamp();
        drawn_.color = color_;
        drawn_.flipX = flipX_;
        drawn_.flipY = flipY_;
    }
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Graphics::SubmitDevice(texture, drawn_.vertices, 4, kIdx, 6);
}

}  // namespace engine
