/*
 * Works out where a UI element lies from its anchors, pivot, anchored position and size delta
 * within the parent's rectangle. Results are not cached: a query climbs the parents again, so a
 * changed parent shows at once. SizeIn and PivotIn hold the formulas, LocalMatrixIn adds rotation
 * and scale, and ToWorld multiplies those matrices up to the root canvas. Setters other than
 * SetPosition leave the Transform's copy as it was until SyncTransform runs.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include "engine/ui/canvas.h"

namespace engine {

// With size delta 100, pivot 0.5 and anchored position 10, the two offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // Read before sizeDelta_ changes, since offsetMax is computed from it; that corner then stays
    // put. Moving the minimum from -40 to 0 with the maximum at 60 gives size delta 60 and, at
    // pivot 0.5, anchored position 30.
    Vector2 max = offsetMax();
    sizeDelta_ = max - v;
    anchoredPosition_ = v + Vector2::Scale(sizeDelta_, pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 min = offsetMin();
    sizeDelta_ = v - min;
    anchoredPosition_ = min + Vector2::Scale(sizeDelta_, pivot_);
}

// Solves SizeIn's formula for sizeDelta: anchors 0 and 1 in a parent 300 wide with a wanted size
// of 200 store -100. With stretched anchors the size holds only until the parent's size changes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect p = parentRect();
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * p.width;
    else
        sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * p.height;
}

void RectTransform::SetSize(Vector2 size) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

RectTransform* RectTransform::parentRectTransform() const {
    // Looks at the direct parent only, so an object without a rectangle in between ends the chain.
    GameObject* p = gameObject()->parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

Vector2 RectTransform::SizeIn(const Rect& p) const {
    return {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x,
            (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
}

Vector2 RectTransform::size() const {
    return SizeIn(parentRect());
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::localPivotPosition() const {
    return PivotIn(parentRect());
}

Vector2 RectTransform::PivotIn(const Rect& p) const {
    // The pivot also picks the point inside the anchor area: anchors 0.2 and 0.6 with pivot 0.5
    // give 0.4 of the parent's size.
    Vector2 ref{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return Vector2{p.x + ref.x * p.width, p.y + ref.y * p.height} + anchoredPosition_;
}

Transform::Affine RectTransform::LocalMatrixIn(const Rect& parent) const {
    const Transform& t = transform();
    Vector2 pos = PivotIn(parent);
    // Most elements never turn: cos 0 and sin 0 are exact, so skip them
    // (not for -0, whose sine is -0).
    const float degrees = t.localRotation();
    float cs = 1, sn = 0;
    if (degrees != 0 || std::signbit(degrees)) {
        const float r = degrees * 0.017453292519943295f;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    Vector3 s = t.localScale();
    // Scale applies before rotation, and both act around the pivot, which is the origin of own
    // space.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, pos.x, pos.y};
}

namespace {

// Own space -> screen pixels, and the element's own rectangle on the way.
// A root canvas places itself on the screen; an element without a rectangle
// above it is placed as if at the screen's origin. One climb and one descent
// (each rectangle depends on its parent's), with the same products as
// element by element.
Transform::Affine ToWorld(const RectTransform* self, Rect& ownRect) {
    struct Step {
        const RectTransform* element;
        Rect rect;
    };
    // Kept between calls so its storage is reused; a nested ToWorld on the same thread would
    // overwrite the chain.
    thread_local std::vector<Step> chain;
    chain.clear();
    int top = -1;  // the first element that is a root canvas
    const Canvas* topCanvas = nullptr;
    for (const RectTransform* r = self; r; r = r->parentRectTransform()) {
        chain.push_back({r, {}});
        if (top < 0)
            if (auto* c = r->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) {
                top = int(chain.size()) - 1;
                topCanvas = c;
            }
    }
    // The climb went past the root canvas because rectangles above it still feed the sizes below,
    // though their matrices are not used.
    Rect parent{};
    for (size_t i = chain.size(); i-- > 0;) {
        const RectTransform* r = chain[i].element;
        const Vector2 s = r->SizeIn(parent);
        const Vector2 pivot = r->pivot();
        chain[i].rect = parent = {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    ownRect = chain[0].rect;
    const int last = top < 0 ? int(chain.size()) - 1 : top;
    const RectTransform* outer = chain[size_t(last)].element;
    Transform::Affine m = top < 0 ? outer->LocalMatrixIn({}) : topCanvas->CanvasToScreen();
    for (int i = last - 1; i >= 0; --i)
        m = m * chain[size_t(i)].element->LocalMatrixIn(chain[size_t(i) + 1].rect);
    return m;
}

}  // namespace

Transform::Affine RectTransform::LocalToWorld() const {
    Rect own;
    return ToWorld(this, own);
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    Rect r;
    const Transform::Affine m = ToWorld(this, r);
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x + r.width, r.y});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x, r.y + r.height});
}

Vector2 RectTransform::position() const {
    return LocalToWorld().Apply({0, 0});
}

void RectTransform::SetPosition(Vector2 world) {
    RectTransform* p = parentRectTransform();
    if (!p) {
        anchoredPosition_ += world - position();
    } else {
        // Converted to the parent's space, where anchoredPosition is measured. Adding only the
        // difference leaves the anchors' share of the position intact.
        Vector2 wanted = p->LocalToWorld().Inverse().Apply(world);
        anchoredPosition_ += wanted - localPivotPosition();
    }
    SyncTransform();
}

bool RectTransform::Contains(Vector2 world) const {
    // Tested in own space, so a turned or scaled element is handled too; points on the edge count
    // as inside.
    Vector2 local = InverseTransformPoint(world);
    Rect r = rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y &&
           local.y <= r.y + r.height;
}

void RectTransform::SyncTransform() {
    if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) return;
    Vector2 pos = localPivotPosition();
    // The rectangle has no depth, so z is carried over.
    Vector3 old = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, old.z});
}

}  // namespace engine
