#pragma once
// The rectangle of a UI element, beside its object's Transform (which keeps
// the element's scale and rotation and mirrors its position).
//
// Within the parent's rectangle, the anchors (0..1 of the parent) mark a
// reference area; the element's size is that area's size plus sizeDelta, and
// its pivot (0..1 of its own rectangle) sits at the matching point of the
// area moved by anchoredPosition. offsetMin / offsetMax are the distances of
// the element's lower-left and upper-right corners from the anchors'.
//
// Units are canvas units; the canvas maps them to screen pixels (bottom-left
// origin, y up) by its scale factor. World positions of UI elements are
// screen pixels.
#include "engine/math_types.h"
#include "engine/object.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
  public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(Vector2 size);

    // The element's rectangle in its own space: x, y the lower-left corner
    // relative to the pivot.
    Rect rect() const;
    Vector2 size() const;
    // The parent's rectangle in the parent's own space (zero at the top).
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;
    Canvas* canvas() const;

    // Where the pivot sits in the parent's space (relative to its pivot).
    Vector2 localPivotPosition() const;
    // Own space (relative to the pivot) -> screen pixels, and back.
    Transform::Affine LocalToWorld() const;
    Vector2 TransformPoint(Vector2 local) const { return LocalToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const {
        return LocalToWorld().Inverse().Apply(world);
    }
    // The four corners in screen pixels, counter-clockwise from the lower-left.
    void GetWorldCorners(Vector2 out[4]) const;
    // The pivot in screen pixels; setting it moves anchoredPosition.
    Vector2 position() const;
    void SetPosition(Vector2 world);
    bool Contains(Vector2 world) const;

    // Writes the pivot position into the object's Transform (the canvas does
    // this for its whole tree every frame).
    void SyncTransform();

    void Awake() override { SyncTransform(); }

    // The same, given the parent's rectangle (the canvas walks its tree top
    // down with these instead of climbing from every element).
    Vector2 SizeIn(const Rect& parent) const;
    Vector2 PivotIn(const Rect& parent) const;
    Transform::Affine LocalMatrixIn(const Rect& parent) const;

  private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
