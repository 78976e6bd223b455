#pragma once
// A canvas: the root of a UI tree drawn over the world, in screen space.
//
// A root canvas fills the screen. Its scale factor maps canvas units to
// pixels: constant, or fitted to the window from a reference resolution
// (the two axes' ratios blended in log space by matchWidthOrHeight, 0 =
// width, 1 = height). Canvases draw in ascending sortingOrder, equal orders in
// the order they were first enabled. A canvas nested in another draws with
// its parent unless overrideSorting is set; then it draws by its own order.
#include <cstdint>

#include "engine/math_types.h"
#include "engine/object.h"

namespace engine {

class RectTransform;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
  public:
    int32_t sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int32_t order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }
    // Snaps what it draws to whole pixels (unrotated elements only).
    bool pixelPerfect() const;
    void SetPixelPerfect(bool on) { pixelPerfect_ = on; }

    CanvasScaleMode scaleMode() const { return scaleMode_; }
    void SetConstantScale(float scaleFactor);
    void SetReferenceResolution(Vector2 resolution, float matchWidthOrHeight = 0);
    Vector2 referenceResolution() const { return referenceResolution_; }
    float matchWidthOrHeight() const { return match_; }

    // Canvas units -> pixels (the root canvas's for a nested one).
    float scaleFactor() const;
    // The screen in pixels, and in canvas units.
    int pixelWidth() const;
    int pixelHeight() const;
    Vector2 size() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Whether this canvas draws as its own unit (root or override sorting).
    bool drawsAlone() const { return isRootCanvas() || overrideSorting_; }
    // The sorting order it draws by (its own when alone, else its unit's).
    int32_t effectiveSortingOrder() const;

    // Canvas space of a root canvas (relative to the screen's centre) -> pixels.
    Transform::Affine CanvasToScreen() const;
    // Screen pixels <-> this canvas's units (from its lower-left corner),
    // and viewport (0..1 of the screen).
    Vector2 ScreenToCanvasPoint(Vector2 screen) const;
    Vector2 CanvasToScreenPoint(Vector2 canvas) const;
    Vector2 ViewportToScreenPoint(Vector2 viewport) const;

    RectTransform* rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Engine internal: order of first enabling, the tie-breaker.
    uint64_t sequence() const { return sequence_; }

  private:
    int32_t sortingOrder_ = 0;
    bool overrideSorting_ = false;
    bool pixelPerfect_ = false;
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ConstantPixelSize;
    float constantScale_ = 1;
    Vector2 referenceResolution_{800, 600};
    float match_ = 0;
    uint64_t sequence_ = 0;
    // The fitted scale for the screen size it was worked out for (-1: none).
    mutable int fittedWidth_ = -1, fittedHeight_ = -1;
    mutable float fittedScale_ = 1;
};

}  // namespace engine
