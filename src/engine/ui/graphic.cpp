/*
 * Maps rectangles from a graphic's own space to screen quads and combines its colours. Quad puts
 * the four corners through ToScreen and hands them to the renderer, while DrawColor multiplies own
 * colour, state tint and group alpha. The RectTransform and Canvas are looked up at each call and
 * not kept.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/render/graphics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vector2 UiDrawContext::ToScreen(Vector2 local) const {
    Vector2 p = matrix.Apply(local);
    // Rounding comes after the matrix, so the corners land on whole screen pixels.
    if (pixelPerfect) p = {std::round(p.x), std::round(p.y)};
    return p;
}

void UiDrawContext::Quad(Texture* texture, Rect local, Rect uv, const Color colors[4]) const {
    const Vector2 corners[4] = {ToScreen({local.x, local.y}),
                                ToScreen({local.x + local.width, local.y}),
                                ToScreen({local.x + local.width, local.y + local.height}),
                                ToScreen({local.x, local.y + local.height})};
    const Vector2 uvs[4] = {{uv.x, uv.y + uv.height},
                            {uv.x + uv.width, uv.y + uv.height},
                            {uv.x + uv.width, uv.y},
                            {uv.x, uv.y}};
    Graphics::DrawQuad(texture, corners, colors, uvs);
}

RectTransform* Graphic::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

Color Graphic::DrawColor(float alpha) const {
    Color c = color_ * stateTint_;
    c.a *= alpha;
    return c;
}

void Graphic::Awake() {
    // An existing RectTransform is kept as it is.
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
