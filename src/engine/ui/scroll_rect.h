#pragma once
// A scroll view: the content rectangle moves inside the viewport as the
// pointer drags it, glides on with inertia after release, and with elastic
// ends is pulled past its edges against a rubber band and springs back.
// Runs on real time. Subclasses may hook the drag (OnBeginDrag/OnEndDrag)
// and must call the base versions.
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* rt) { content_ = rt; }
    // The clipping rectangle; the scroll view's own when not set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* rt) { viewport_ = rt; }

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed kept per second
    float scrollSensitivity = 1.0f;   // canvas units per wheel step

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    bool dragging() const { return dragging_; }

    // 0 at the left/bottom end, 1 at the right/top end; setting it moves the
    // content there (and stops it).
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    void StopMovement() { velocity_ = {}; }

    UiEvent<Vector2> onValueChanged;  // the normalized position after a move
    UiEvent<> onBeginDrag;
    UiEvent<> onEndDrag;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

    // How far the content must move to sit inside the viewport (zero when it
    // does), after moving it by `delta` (viewport units).
    Vector2 CalculateOffset(Vector2 delta) const;
    // The pull left after stretching `overStretching` past an edge of a view
    // `viewSize` long: less and less the further it goes.
    static float RubberDelta(float overStretching, float viewSize);

  private:
    // Content bounds and view bounds in the viewport's own space.
    void Bounds(Rect& view, Rect& content) const;
    Vector2 PointerInViewport(Vector2 screen) const;
    void SetContentAnchoredPosition(Vector2 p);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
    Vector2 previousPosition_{};
};

}  // namespace engine
