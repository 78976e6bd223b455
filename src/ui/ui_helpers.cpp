/*
 * Forwards clicks, tracks drags around the base scroll view's own handling, and turns the safe
 * area from pixels into anchors on every update.
 */
#include "ui/ui_helpers.h"

#include "core/utilities.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"

namespace game {

void TouchAreaButton::AddListener(std::function<void()> callback) {
    if (button) button->onClick.AddListener(std::move(callback));
}

void CustomScrollRect::OnBeginDrag(engine::PointerEventData& e) {
    dragging_ = true;
    engine::ScrollRect::OnBeginDrag(e);
}

void CustomScrollRect::OnEndDrag(engine::PointerEventData& e) {
    dragging_ = false;
    engine::ScrollRect::OnEndDrag(e);
}

engine::Rect UISafeAreaHandler::SafeAreaFor(engine::Rect safe, float width, float height) const {
    // A screen at least twice as wide as high that reports no left inset gets the normalized area
    // instead: 2400 x 1080 gives x = 0.0446 * 2400, about 107, and y = 0.04375 * 1080 = 47.25.
    if (height > 0 && width / height >= 2 && safe.x == 0) {
        const auto& n = AndroidNormalizedSafeArea;
        return {n.x * width, n.y * height, n.width * width, n.height * height};
    }
    return safe;
}

void UISafeAreaHandler::Update() {
    if (Utilities::IsIPhonePlus()) {
        engine::GameObject::Destroy(this);
        return;
    }
    auto* rt = gameObject()->GetComponent<engine::RectTransform>();
    auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    if (!rt || !canvas) return;
    float w = float(canvas->pixelWidth()), h = float(canvas->pixelHeight());
    if (w <= 0 || h <= 0) return;
    engine::Rect s = SafeAreaFor(engine::SafeArea::Get(), w, h);
    // Anchors are fractions of the canvas, so 107 of 2400 pixels becomes about 0.045; the size
    // check above keeps the divisors positive.
    rt->SetAnchors({s.x / w, s.y / h}, {(s.x + s.width) / w, (s.y + s.height) / h});
}

}  // namespace game
