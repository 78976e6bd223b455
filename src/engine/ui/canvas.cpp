/*
 * Resolves a canvas's scale, sorting order and coordinate conversions, climbing the game object's
 * parents when it is nested. A nested canvas takes its scale and pixel snapping from its root, and
 * size and the unit conversions all go through scaleFactor. Enabling and disabling add the canvas
 * to the UI system and take it out again.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::SetConstantScale(float scaleFactor) {
    scaleMode_ = CanvasScaleMode::ConstantPixelSize;
    // Non-finite, negative and tiny factors become 1, because size and ScreenToCanvasPoint divide
    // by the scale.
    constantScale_ = std::isfinite(scaleFactor) && scaleFactor > 1e-3f ? scaleFactor : 1.0f;
}

void Canvas::SetReferenceResolution(Vector2 resolution, float matchWidthOrHeight) {
    scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
    // At least 1 per axis, so the ratios in scaleFactor stay finite.
    referenceResolution_ = {std::max(1.0f, resolution.x), std::max(1.0f, resolution.y)};
    match_ = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // No screen width equals -1, so the next scaleFactor call refits even at an unchanged screen
    // size.
    fittedWidth_ = -1;
}

namespace {
// The first enabled canvas on `obj`.
Canvas* EnabledCanvas(const GameObject* obj) {
    Canvas* found = nullptr;
    obj->ForEachComponent<Canvas>([&](Canvas* c) {
        if (c->enabled()) found = c;
        return found == nullptr;
    });
    return found;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (EnabledCanvas(p)) return false;
    return true;
}

// Each enabled canvas met on the climb replaces the last, so the outermost wins; without one
// above, the canvas answers itself.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        p->ForEachComponent<Canvas>([&](Canvas* c) {
            if (c->enabled()) root = c;
            return true;
        });
    return root;
}

bool Canvas::pixelPerfect() const {
    if (isRootCanvas()) return pixelPerfect_;
    return const_cast<Canvas*>(this)->rootCanvas()->pixelPerfect_;
}

float Canvas::scaleFactor() const {
    // Goes one call deep at most, since a root has no enabled canvas above it.
    if (!isRootCanvas()) return const_cast<Canvas*>(this)->rootCanvas()->scaleFactor();
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScale_;
    // Asked many times a frame; the screen's size seldom changes.
    const int pw = pixelWidth(), ph = pixelHeight();
    if (pw != fittedWidth_ || ph != fittedHeight_) {
        float w = std::log2(float(pw) / referenceResolution_.x);
        float h = std::log2(float(ph) / referenceResolution_.y);
        // For a 1600x600 screen, an 800x600 reference and match 0.5, w is 1 and h is 0, giving
        // 2^0.5, about 1.41.
        fittedScale_ = std::exp2(w + (h - w) * match_);
        fittedWidth_ = pw;
        fittedHeight_ = ph;
    }
    return fittedScale_;
}

int Canvas::pixelWidth() const {
    return Screen::width();
}

int Canvas::pixelHeight() const {
    return Screen::height();
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {float(pixelWidth()) / s, float(pixelHeight()) / s};
}

// A canvas that does not draw alone takes the order of the nearest ancestor that does, which may
// lie below the root.
int32_t Canvas::effectiveSortingOrder() const {
    if (drawsAlone()) return sortingOrder_;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        const Canvas* alone = nullptr;
        p->ForEachComponent<Canvas>([&](Canvas* c) {
            if (c->enabled() && c->drawsAlone()) alone = c;
            return alone == nullptr;
        });
        if (alone) return alone->sortingOrder_;
    }
    return sortingOrder_;
}

Transform::Affine Canvas::CanvasToScreen() const {
    // Pivot-relative canvas units -> pixels: the screen's centre is the origin.
    float s = scaleFactor();
    return {s, 0, 0, s, float(pixelWidth()) * 0.5f, float(pixelHeight()) * 0.5f};
}

// Only scales, with no shift to the centre, unlike CanvasToScreen.
Vector2 Canvas::ScreenToCanvasPoint(Vector2 screen) const {
    float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 canvas) const {
    float s = scaleFactor();
    return {canvas.x * s, canvas.y * s};
}

Vector2 Canvas::ViewportToScreenPoint(Vector2 viewport) const {
    return {viewport.x * float(pixelWidth()), viewport.y * float(pixelHeight())};
}

RectTransform* Canvas::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

void Canvas::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem& ui = UISystem::Current();
    // Zero means never enabled; the number is kept afterwards, so toggling a canvas does not
    // change its place among equal orders.
    if (sequence_ == 0) sequence_ = ui.NextSequence();
    ui.AddCanvas(this);
}

void Canvas::OnDisable() {
    if (auto* ui = UISystem::Find()) ui->RemoveCanvas(this);
}

}  // namespace engine
