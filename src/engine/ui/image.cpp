/*
 * Draws a sprite or a raw texture over the context's rectangle. Image::Draw gives up early on a
 * fully transparent colour, then either cuts rectangle and texture coordinates together and sends
 * one quad, or leaves a partial radial fill to DrawRadial, which builds a triangle fan. Both kinds
 * of fill take their texture coordinates from UvAt, so the visible share shows what a full draw
 * would show in that place.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Where a local point of `r` falls in the texture rectangle `uv`.
Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    // A side of zero length gives the fraction 0 instead of a division by zero.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    // Local y runs up while v runs down, hence 1 - fy: the top edge (fy = 1) gives uv.y.
    return {uv.x + fx * uv.width, uv.y + (1 - fy) * uv.height};
}
}  // namespace

void Image::SetFillAmount(float f) {
    // NaN has to be caught here, as clamp alone would not bring it into the range.
    fillAmount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    if (auto* rt = rectTransform()) {
        // A sprite 64 pixels wide at 50 pixels per unit gives k = 2 and a width of 128.
        float k = 100.0f / sprite_->pixelsPerUnit();
        // Once both anchors meet in one point, the size delta is the whole size.
        rt->SetAnchorMax(rt->anchorMin());
        rt->SetSizeDelta({sprite_->rect().width * k, sprite_->rect().height * k});
    }
}

void Image::Draw(const UiDrawContext& ctx) {
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    Texture* texture = sprite_ && sprite_->texture() ? sprite_->texture().get() : nullptr;
    Rect uv = sprite_ ? Rect{sprite_->u0(), sprite_->v0(), sprite_->u1() - sprite_->u0(),
                             sprite_->v1() - sprite_->v0()}
                      : Rect{0, 0, 1, 1};
    Rect r = ctx.rect;
    if (type_ == Type::Filled) {
        if (fillAmount_ <= 0) return;
        if (fillMethod_ == FillMethod::Radial360) {
            // A full circle needs no fan and falls through to the single quad below.
            if (fillAmount_ < 1) return DrawRadial(ctx, texture, uv, c);
        } else if (fillMethod_ == FillMethod::Horizontal) {
            float w = r.width * fillAmount_;
            // Keeps the right edge in place: a width of 200 at 0.25 leaves w = 50 and moves x by
            // 150.
            if (fillOrigin_ == 1) r.x += r.width - w;
            r.width = w;
        } else {
            float h = r.height * fillAmount_;
            if (fillOrigin_ == 1) r.y += r.height - h;
            r.height = h;
        }
        // The texture is cut with the rectangle, not squeezed into it.
        Vector2 a = UvAt(ctx.rect, uv, {r.x, r.y + r.height});
        Vector2 b = UvAt(ctx.rect, uv, {r.x + r.width, r.y});
        uv = {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    const Color colors[4] = {c, c, c, c};
    ctx.Quad(texture, r, uv, colors);
}

void Image::DrawRadial(const UiDrawContext& ctx, Texture* texture, Rect uv, Color c) const {
    const Rect& r = ctx.rect;
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // Angles are measured on the unit square, so a sweep of a quarter always
    // reaches the next edge midpoint whatever the rectangle's shape.
    const float startAngles[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    float start = startAngles[std::clamp(fillOrigin_, 0, 3)];
    float sweep = fillAmount_ * 2 * kPi * (fillClockwise_ ? -1.0f : 1.0f);
    auto boundary = [&](float angle) {
        float dx = std::cos(angle), dy = std::sin(angle);
        // Stretches the direction until its longer component is 0.5, the edge of the unit square.
        // At 45 degrees both reach 0.5, which is a corner.
        float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        return Vector2{centre.x + dx * k * r.width, centre.y + dy * k * r.height};
    };
    std::vector<float> angles{start};
    // The square's corners lie at odd multiples of 45 degrees; take those the
    // sweep passes, in the order it passes them.
    const float dir = sweep < 0 ? -1.0f : 1.0f;
    std::vector<float> corners;
    // Start and sweep together stay within -450 to 540 degrees; these steps cover -1035 to 1125.
    for (int k = -12; k <= 12; ++k) {
        float a = kPi / 4 + float(k) * (kPi / 2);
        float along = (a - start) * dir;
        // Strict bounds, because the start and end points are added separately and would otherwise
        // appear twice.
        if (along > 0 && along < std::fabs(sweep)) corners.push_back(a);
    }
    std::sort(corners.begin(), corners.end(),
              [&](float x, float y) { return (x - start) * dir < (y - start) * dir; });
    angles.insert(angles.end(), corners.begin(), corners.end());
    angles.push_back(start + sweep);
    std::vector<Vertex> verts;
    verts.push_back({ctx.ToScreen(centre), c, UvAt(r, uv, centre)});
    for (float a : angles) {
        Vector2 p = boundary(a);
        verts.push_back({ctx.ToScreen(p), c, UvAt(r, uv, p)});
    }
    std::vector<int> idx;
    // Vertex 0 is the centre and the outline starts at 1. A clockwise quarter from the bottom
    // passes one corner, so it has three outline points and two triangles.
    for (size_t i = 1; i + 1 < verts.size(); ++i) {
        idx.push_back(0);
        idx.push_back(int(i));
        idx.push_back(int(i + 1));
    }
    Graphics::DrawGeometry(texture, verts, idx);
}

void RawImage::SetNativeSize() {
    if (!texture_) return;
    if (auto* rt = rectTransform()) {
        rt->SetAnchorMax(rt->anchorMin());
        // Only the shown part counts: a texture 256 pixels wide with a uvRect width of 0.5 gives
        // 128.
        rt->SetSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
    }
}

void RawImage::Draw(const UiDrawContext& ctx) {
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0 || !texture_) return;
    const Color colors[4] = {c, c, c, c};
    ctx.Quad(texture_.get(), ctx.rect, uvRect_, colors);
}

}  // namespace engine
