/*
 * Walks the tree of each active root canvas, which places rectangles, runs layout groups, tints
 * controls and, when a list is wanted, collects graphics in drawing order. Draw goes through that
 * list forwards and RaycastTop backwards, so a hit is what was painted last. OnInput builds first
 * and then turns pointer input into handler calls, with pointer_ carrying one press from
 * PointerDown to PointerUp.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/detail/engine_internals.h"
#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// UI overlays draw after the world cameras.
constexpr int kOverlayOrder = 100;

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet get size zero, not a negative one: spans 0 to 10 and 20 to 30
    // give x 20 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool InRect(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The first object from `obj` upwards with a component implementing H.
template <class H>
GameObject* FindHandler(GameObject* obj) {
    // Disabled handlers are passed over and the search goes on upwards, so a press on a child
    // lands on the nearest ancestor able to take it.
    for (GameObject* o = obj; o; o = o->parent())
        for (auto& c : o->components())
            if (detail::ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

template <class H, class F>
void Send(GameObject* obj, F&& call) {
    if (!obj) return;
    // Handlers can remove components or destroy the object, so targets are gathered as references
    // first and each is checked again just before its call.
    std::vector<Ref<Component>> targets;
    for (auto& c : obj->components())
        if (detail::ComponentCast<H>(c.get())) targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled())
            call(*detail::ComponentCast<H>(c));
}

}  // namespace

UISystem::UISystem() : self_(std::make_shared<UISystem*>(this)) {
    // The overlay callback can outlive this system; once self_ is destroyed the lock fails and
    // nothing is drawn.
    std::weak_ptr<UISystem*> weak = self_;
    Engine::Current().GetSystem<RenderSystem>().AddOverlay(kOverlayOrder, [weak] {
        if (auto self = weak.lock()) (*self)->Draw();
    });
}

UISystem::~UISystem() = default;

UISystem& UISystem::Current() {
    return Engine::Current().GetSystem<UISystem>();
}

UISystem* UISystem::Find() {
    return Engine::TryCurrent() ? Engine::Current().FindSystem<UISystem>() : nullptr;
}

void UISystem::AddCanvas(Canvas* c) {
    infoVersion_ = ~detail::treeVersion;  // a canvas's own tree may be new to the walk
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UISystem::RemoveCanvas(Canvas* c) {
    std::erase(canvases_, c);
    infoVersion_ = ~detail::treeVersion;
    units_.clear();  // may point into the canvas's tree
    built_ = false;
}

int UISystem::graphicCount() {
    EnsureBuilt();
    int n = 0;
    for (auto& u : units_) n += int(u.items.size());
    return n;
}

// ---- the walk ---------------------------------------------------------------

namespace {
// Counts from 1, so 0 can mean no walk yet, and is shared by every UISystem, so a slot stamped
// under an earlier one does not match a later one.
uint64_t NextInfoStamp() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

std::vector<UISystem::Item> UISystem::TakeItems() {
    if (spareItems_.empty()) return {};
    std::vector<Item> items = std::move(spareItems_.back());
    spareItems_.pop_back();
    items.clear();
    return items;
}

void UISystem::Build(bool list) {
    // A change of shape made during a walk is seen by the next one, so what
    // the walk holds stays valid under it.
    if (!walking_ && (infoVersion_ != detail::treeVersion || infoStamp_ == 0)) {
        infos_.clear();
        // A new stamp outdates the slots of all objects at once, without visiting them.
        infoStamp_ = NextInfoStamp();
        infoVersion_ = detail::treeVersion;
    }
    bool outer = !walking_;
    walking_ = true;
    const bool wasListing = listing_;
    listing_ = list;
    for (auto* list : {&units_, &pending_})
        for (auto& unit : *list) spareItems_.push_back(std::move(unit.items));
    units_.clear();
    pending_.clear();
    for (Canvas* c : canvases_) {
        // Nested canvases are reached through their root's tree, so they are not started from
        // here.
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        RectTransform* rt = c->rectTransform();
        if (!rt) continue;
        // A root canvas is the screen, whatever its rectangle said.
        const float scale = c->scaleFactor();
        // Canvas units, not pixels: 1080 x 1920 at scale 2 gives 540 x 960, and the start
        // rectangle runs from -270 to 270 across.
        const Vector2 size{float(c->pixelWidth()) / scale, float(c->pixelHeight()) / scale};
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetAnchoredPosition({0, 0});
        rt->SetSizeDelta(size);
        Unit unit{c, c->sortingOrder(), c->sequence(), scale, {}, {}};
        if (list) {
            unit.items = TakeItems();
            unit.start.matrix = c->CanvasToScreen();
        }
        unit.start.rect = {-size.x / 2, -size.y / 2, size.x, size.y};
        unit.start.pixelPerfect = c->pixelPerfect();
        BuildUnit(unit);
        units_.push_back(std::move(unit));
    }
    // Nested canvases with their own order were set aside during the walks.
    while (!pending_.empty()) {
        // Moved out first because BuildUnit can add to pending_ when an overriding canvas holds
        // another; the loop ends when a round adds none.
        auto batch = std::move(pending_);
        pending_.clear();
        for (auto& unit : batch) {
            BuildUnit(unit);
            units_.push_back(std::move(unit));
        }
    }
    listing_ = wasListing;
    if (outer) walking_ = false;
    if (!list) {
        units_.clear();
        built_ = false;
        return;
    }
    // Units move as whole blocks: with roots at 0 and 3 and a canvas at 5 nested in the first, the
    // order is 0, 3, 5, so the nested one covers the other root. Sequence settles equal orders.
    std::stable_sort(units_.begin(), units_.end(), [](const Unit& a, const Unit& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    built_ = true;
}

void UISystem::BuildUnit(Unit& unit) {
    // The canvas's place is already in unit.start; the true flag stops Visit from placing it again
    // or setting an overriding canvas aside once more, which would keep Build's loop from ending.
    Visit(unit.canvas->gameObject(), unit.start, unit, true);
}

const UISystem::NodeInfo& UISystem::MakeInfo(GameObject* obj) {
    GameObject::UiSlot& slot = obj->uiSlot();
    slot.stamp = infoStamp_;
    slot.index = static_cast<uint32_t>(infos_.size());
    NodeInfo& info = infos_.emplace_back();
    // One pass over the components finds everything the walk needs.
    for (auto& owned : obj->components()) {
        Component* c = owned.get();
        if (!info.rect)
            if (auto* r = detail::ComponentCast<RectTransform>(c)) {
                info.rect = r;
                continue;
            }
        // The RectTransform is taken above even when disabled, everything else only when enabled.
        // The result is cached, so a switch of enabled shows only after infos_ is rebuilt.
        if (!c->enabled()) continue;
        if (auto* g = detail::ComponentCast<CanvasGroup>(c)) {
            info.groups.push_back(g);
        } else if (auto* cv = detail::ComponentCast<Canvas>(c)) {
            info.canvas = cv;
        } else if (auto* l = detail::ComponentCast<LayoutGroup>(c)) {
            info.layout = l;
        } else if (detail::ComponentCast<RectMask2D>(c)) {
            info.mask = true;
        }
    }
    for (auto& owned : obj->components()) {
        Component* c = owned.get();
        if (!c->enabled()) continue;
        if (auto* g = detail::ComponentCast<Graphic>(c))
            info.leaves.push_back({g, nullptr});
        else if (auto* sel = detail::ComponentCast<Selectable>(c))
            info.leaves.push_back({nullptr, sel});
    }
    return info;
}

void UISystem::Visit(GameObject* obj, const WalkState& parent, Unit& unit, bool isUnitRoot) {
    WalkState s = parent;
    const NodeInfo& info = InfoOf(obj);
    for (CanvasGroup* g : info.groups) {
        // Under a parent alpha of 0.5, a group at 0.8 gives 0.4, or 0.8 when it ignores parent
        // groups, which also drops an inherited veto.
        if (g->ignoreParentGroups()) {
            s.alpha = g->alpha();
            s.interactable = g->interactable();
            s.blocks = g->blocksRaycasts();
        } else {
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable();
            s.blocks = s.blocks && g->blocksRaycasts();
        }
    }
    RectTransform* rt = info.rect;
    Canvas* canvas = info.canvas;
    if (!rt) return;
    if (!isUnitRoot) {
        Vector2 pivotPos = rt->PivotIn(parent.rect);
        Vector3 old = obj->transform().localPosition();
        obj->transform().SetLocalPosition({pivotPos.x, pivotPos.y, old.z});
        if (listing_) s.matrix = parent.matrix * rt->LocalMatrixIn(parent.rect);
        Vector2 size = rt->SizeIn(parent.rect);
        Vector2 pivot = rt->pivot();
        // Own space, with the pivot at the origin: pivot {0, 1} and size 200 x 60 give {0, -60,
        // 200, 60}.
        s.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        if (canvas && canvas->overrideSorting()) {
            // The unit starts from s, so a clip set by a mask above still holds although the
            // canvas is drawn in another order.
            pending_.push_back(Unit{canvas, canvas->sortingOrder(), canvas->sequence(),
                                    unit.scaleFactor, s,
                                    listing_ ? TakeItems() : std::vector<Item>{}});
            return;
        }
    }
    // Before the children are visited, so that they are measured with what the group has just set.
    if (info.layout) info.layout->Arrange(s.rect);
    if (info.mask && listing_) {
        // Clips are in screen space and nested masks can only narrow them. This comes before the
        // leaves, so a mask also clips its object's own graphics.
        Rect bounds = s.matrix.Bounds(s.rect);
        s.clip = s.clipped ? Intersect(s.clip, bounds) : bounds;
        s.clipped = true;
    }
    for (const NodeInfo::Leaf& leaf : info.leaves) {
        if (leaf.graphic) {
            if (listing_)
                unit.items.push_back({leaf.graphic, s.matrix, s.rect, s.alpha, s.blocks, s.clipped,
                                      s.clip, s.pixelPerfect});
        } else {
            // Runs in layout-only walks too, so tints follow the state even on frames without a
            // list.
            leaf.selectable->ApplyState(s.interactable);
        }
    }
    // Children come after the leaves, so they are painted over their parent; activeSelf is enough
    // because the walk enters only through active parents.
    for (auto& child : obj->children())
        if (child->activeSelf()) Visit(child.get(), s, unit, false);
}

// ---- drawing ----------------------------------------------------------------

void UISystem::Draw() {
    Build();
    bool clipping = false;
    Rect current{};
    for (auto& unit : units_) {
        for (auto& item : unit.items) {
            // One clip at most is pushed at a time, since item clips are already intersected;
            // neighbours with the same clip share a push.
            if (item.clipped != clipping || (clipping && !(item.clip == current))) {
                if (clipping) Graphics::PopClipRect();
                if (item.clipped) Graphics::PushClipRect(item.clip);
                clipping = item.clipped;
                current = item.clip;
            }
            UiDrawContext ctx{item.matrix, item.rect, item.alpha, item.pixelPerfect,
                              unit.scaleFactor};
            item.graphic->Draw(ctx);
        }
    }
    if (clipping) Graphics::PopClipRect();
}

// ---- pointer ----------------------------------------------------------------

GameObject* UISystem::RaycastTop(Vector2 p) {
    EnsureBuilt();
    for (auto u = units_.rbegin(); u != units_.rend(); ++u)
        for (auto it = u->items.rbegin(); it != u->items.rend(); ++it) {
            const Item& item = *it;
            if (!item.blocks || !item.graphic->raycastTarget()) continue;
            if (item.clipped && !InRect(item.clip, p)) continue;
            // Clips are compared in screen space but the rectangle in the graphic's own, so
            // rotated and scaled graphics are hit where they appear.
            Vector2 local = item.matrix.Inverse().Apply(p);
            if (InRect(item.rect, local)) return item.graphic->gameObject();
        }
    return nullptr;
}

void UISystem::SetSelected(GameObject* obj) {
    GameObject* old = selected_.get();
    if (old == obj) return;
    // Set before the call, so OnDeselect already sees the new selection.
    selected_ = obj;
    Send<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
}

void UISystem::PointerDown(Vector2 p) {
    // An unfinished press is released first, so its control gets OnPointerUp before pointer_ is
    // reset.
    if (pointer_.down) PointerUp(pointer_.position);
    pointer_ = {};
    pointer_.down = true;
    pointer_.position = p;
    PointerEventData& e = pointer_.data;
    e.position = e.pressPosition = p;
    GameObject* hit = RaycastTop(p);
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    if (!press) press = FindHandler<IPointerClickHandler>(hit);
    pointer_.press = press;
    // Press and drag are found apart: on a button in a scroll view the button can take the press
    // and the view the drag.
    pointer_.drag = FindHandler<IDragHandler>(hit);
    e.eligibleForClick = press != nullptr;
    e.pointerPress = press;
    e.pointerDrag = pointer_.drag.get();
    // Pressing a control selects it; pressing anything else clears the selection.
    GameObject* selectable = FindHandler<Selectable>(hit);
    SetSelected(selectable);
    Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void UISystem::SendDrag(bool begin, bool end) {
    PointerEventData& e = pointer_.data;
    GameObject* drag = pointer_.drag.get();
    e.pointerDrag = drag;
    if (begin) Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    if (!begin && !end) Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
    if (end) Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}

void UISystem::PointerMove(Vector2 p) {
    if (!pointer_.down) return;
    PointerEventData& e = pointer_.data;
    e.delta = p - pointer_.position;
    e.position = p;
    pointer_.position = p;
    // Measured from the press point, so slow small steps add up, while a slight jitter stays a
    // click.
    if (!e.dragging && pointer_.drag && Vector2::Distance(p, e.pressPosition) >= kDragThreshold) {
        e.dragging = true;
        // A drag taken by another object ends the press without a click.
        if (pointer_.press && pointer_.press != pointer_.drag) {
            GameObject* press = pointer_.press.get();
            e.pointerPress = press;
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            // Forgotten after its OnPointerUp, so PointerUp does not send a second one.
            pointer_.press.Reset();
            e.eligibleForClick = false;
        }
        SendDrag(true, false);
    }
    if (e.dragging && e.delta.SqrMagnitude() > 0) SendDrag(false, false);
}

void UISystem::PointerUp(Vector2 p) {
    if (!pointer_.down) return;
    if (!(p == pointer_.position)) PointerMove(p);
    PointerEventData& e = pointer_.data;
    e.position = p;
    GameObject* press = pointer_.press.get();
    e.pointerPress = press;
    Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // A click needs the release over the same object that took the press; sliding off and letting
    // go gives only OnPointerUp.
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(RaycastTop(p));
    if (press && e.eligibleForClick && clickTarget == press)
        Send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging) SendDrag(false, true);
    pointer_ = {};
}

void UISystem::Scroll(Vector2 p, Vector2 delta) {
    PointerEventData e;
    e.position = p;
    e.scrollDelta = delta;
    GameObject* target = FindHandler<IScrollHandler>(RaycastTop(p));
    Send<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e); });
}

bool UISystem::IsPointerOverGameObject() {
    if (!pointerOverKnown_) {
        pointerOverUi_ = RaycastTop(pointerAt_) != nullptr;
        pointerOverKnown_ = true;
    }
    return pointerOverUi_;
}

void UISystem::OnInput() {
    auto& input = Engine::Current().GetSystem<InputSystem>();
    input.EnsureFrame();
    Vector2 p = input.pointerPosition();
    Vector2 wheel = input.mouseScrollDelta();
    // Only a press, a release or the wheel ray-casts; a plain frame needs
    // the layout (and the tints) but no list of what is drawn where.
    const bool casts = input.pointerDown() || input.pointerUp() || wheel.x != 0 || wheel.y != 0;
    Build(casts);
    pointerAt_ = p;
    pointerOverKnown_ = false;
    // Asked before handlers run, so the answer describes the screen as it was pressed, even if a
    // click then hides the panel.
    if (casts) IsPointerOverGameObject();
    if (input.pointerDown())
        PointerDown(p);
    else if (pointer_.down && input.pointerHeld())
        PointerMove(p);
    // Not an else: a press and release within one frame gives both calls, in that order.
    if (input.pointerUp()) PointerUp(p);
    if (wheel.x != 0 || wheel.y != 0) Scroll(input.mousePosition(), wheel);
}

}  // namespace engine
