/*
 * Scrolls by changing the content's anchored position, driven by drags, the wheel, leftover speed
 * and direct calls. Bounds measures content and view in the viewport's space, CalculateOffset
 * turns that into the correction needed at the edges, and SetContentAnchoredPosition applies the
 * move and raises onValueChanged. A drag runs from OnBeginDrag, which records the start, through
 * OnDrag to OnEndDrag. LateUpdate measures the speed meanwhile, then uses it to glide, or springs
 * the content back.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

void ScrollRect::Bounds(Rect& view, Rect& content) const {
    RectTransform* vp = viewport();
    RectTransform* c = content_.get();
    view = vp ? vp->rect() : Rect{};
    // Without a content or viewport the two rectangles stay equal, so no correction is asked for
    // at rest.
    content = view;
    if (!c || !vp) return;
    // The content's corners in the viewport's space.
    Transform::Affine toView = vp->LocalToWorld().Inverse() * c->LocalToWorld();
    content = toView.Bounds(c->rect());
    // Content smaller than the view is held as if it were the view's size,
    // pinned by its pivot, so it neither drifts nor jitters.
    Vector2 pivot = c->pivot();
    if (content.width < view.width) {
        // Content 60 wide in a view 100 wide with pivot 0.5 grows by 40, and its left edge moves
        // 20 to the left.
        float grow = view.width - content.width;
        content.x -= grow * pivot.x;
        content.width = view.width;
    }
    if (content.height < view.height) {
        float grow = view.height - content.height;
        content.y -= grow * pivot.y;
        content.height = view.height;
    }
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view, content;
    Bounds(view, content);
    float minX = content.x + delta.x, maxX = content.x + content.width + delta.x;
    float minY = content.y + delta.y, maxY = content.y + content.height + delta.y;
    if (horizontal) {
        // Bounds never returns content smaller than the view, so only one edge per axis can leave
        // a gap. A view from 0 to 100 and content from 20 to 220 give -20.
        if (minX > view.x)
            offset.x = view.x - minX;
        else if (maxX < view.x + view.width)
            offset.x = view.x + view.width - maxX;
    }
    if (vertical) {
        if (maxY < view.y + view.height)
            offset.y = view.y + view.height - maxY;
        else if (minY > view.y)
            offset.y = view.y - minY;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // Nears viewSize but stays below it: a stretch of 100 in a view of 100 gives (1 - 1 / 1.55) *
    // 100, about 35.5. The sign follows the stretch.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           Mathf::Sign(overStretching);
}

Vector2 ScrollRect::PointerInViewport(Vector2 screen) const {
    RectTransform* vp = viewport();
    return vp ? vp->InverseTransformPoint(screen) : screen;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.get();
    if (!c) return;
    Vector2 old = c->anchoredPosition();
    if (!horizontal) p.x = old.x;
    if (!vertical) p.y = old.y;
    // LateUpdate may call this frame after frame, so listeners hear only of real moves.
    if (p == old) return;
    c->SetAnchoredPosition(p);
    c->SyncTransform();
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!content_) return;
    dragging_ = true;
    velocity_ = {};
    // From where the finger went down, so the content follows it exactly.
    pointerStart_ = PointerInViewport(e.pressPosition);
    contentStart_ = content_->anchoredPosition();
    onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content_.get();
    if (!dragging_ || !c) return;
    // Measured from the start of the drag, not the last event, so a finger that returns brings the
    // content back with it.
    Vector2 delta = PointerInViewport(e.position) - pointerStart_;
    Vector2 position = contentStart_ + delta;
    // Past an edge the content follows the finger only against a rubber band.
    Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    position += offset;
    // The offset has just put the content on the edge; taking off the rubber delta lets it out
    // again in part. Dragged 100 past the left edge of a view of 100, the offset is -100 and the
    // delta -35.5, so it rests 35.5 beyond.
    if (movementType == MovementType::Elastic) {
        Rect view, content;
        Bounds(view, content);
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke();
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content_.get();
    if (!c) return;
    Vector2 d = e.scrollDelta;
    // A wheel turns the one scrollable axis, vertical first.
    if (vertical && !horizontal) d = {0, d.y != 0 ? d.y : d.x};
    if (horizontal && !vertical) d = {d.x != 0 ? d.x : d.y, 0};
    // Wheel up shows what is above: the content moves down.
    Vector2 position = c->anchoredPosition() + Vector2{-d.x, -d.y} * scrollSensitivity;
    // Only Clamped stops at the edge here; Elastic may overshoot, and LateUpdate springs it back.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    // No time has passed, so there is nothing to advance, and the speed below divides by dt.
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset.SqrMagnitude() > 0 || velocity_.SqrMagnitude() > 0)) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& pos = axis == 0 ? position.x : position.y;
            float& vel = axis == 0 ? velocity_.x : velocity_.y;
            float off = axis == 0 ? offset.x : offset.y;
            // Chosen per axis, so one can spring back while the other glides. The spring works
            // even with inertia off and starts from the current speed.
            if (movementType == MovementType::Elastic && off != 0) {
                float speed = vel;
                float smooth = elasticity;
                pos = Mathf::SmoothDamp(pos, pos + off, speed, smooth, Mathf::Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                vel = speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at 0.135, a speed of
                // 1000 is 135 after a second, in however many steps.
                vel *= std::pow(decelerationRate, dt);
                // The decay alone only creeps towards zero, so a speed below 1 is cut to end the
                // glide.
                if (std::fabs(vel) < 1) vel = 0;
                pos += vel * dt;
            } else {
                vel = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
        // Speed is taken from the content's own motion, so the rubber band's drag counts. Blending
        // evens out jerky input: at a dt of 0.02 a new reading weighs one fifth.
        Vector2 now = c->anchoredPosition();
        Vector2 fresh = (now - previousPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10);
    }
    // Also stored outside drags, so a new drag does not take earlier movement for speed.
    previousPosition_ = c->anchoredPosition();
}

void ScrollRect::OnDisable() {
    // A drag cut short here raises no onEndDrag, since OnEndDrag returns early once this is false.
    dragging_ = false;
    velocity_ = {};
}

Vector2 ScrollRect::normalizedPosition() const {
    Rect view, content;
    Bounds(view, content);
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        float range = contentSize - viewSize;
        // With nothing to scroll there is no range to divide by, so the answer is just one end or
        // the other.
        if (range <= 1e-4f) return viewMin > contentMin ? 1.0f : 0.0f;
        return (viewMin - contentMin) / range;
    };
    return {axis(view.x, view.width, content.x, content.width),
            axis(view.y, view.height, content.y, content.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    // Each axis is a move of its own, so onValueChanged can be raised twice.
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    RectTransform* c = content_.get();
    if (!c) return;
    Rect view, content;
    Bounds(view, content);
    // Reverses normalizedPosition: with a view of 100 at 0 and content 300 wide, 0.25 puts the
    // left edge at -50.
    float range = content.width - view.width;
    float wanted = view.x - x * range;  // where the content's left edge should be
    Vector2 pos = c->anchoredPosition();
    pos.x += wanted - content.x;
    bool was = horizontal;
    // SetContentAnchoredPosition ignores a switched-off axis, so it is switched on for this call
    // and then restored.
    horizontal = true;
    SetContentAnchoredPosition(pos);
    horizontal = was;
    velocity_.x = 0;
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    RectTransform* c = content_.get();
    if (!c) return;
    Rect view, content;
    Bounds(view, content);
    float range = content.height - view.height;
    // With a view of 100 at 0 and content 300 high, 1 puts the bottom edge at -200, so the top
    // edges meet.
    float wanted = view.y - y * range;
    Vector2 pos = c->anchoredPosition();
    pos.y += wanted - content.y;
    bool was = vertical;
    vertical = true;
    SetContentAnchoredPosition(pos);
    vertical = was;
    // Otherwise an earlier glide would carry the content away from the place just set.
    velocity_.y = 0;
}

}  // namespace engine
