/*
 * Builds widget trees by creating objects and adding engine components to them. The Add methods go
 * through Child and then add components and default sizes, which later calls in the chain can
 * replace. A node is just a pointer to its object, so copies act on the same object and must not
 * outlive it. Setters such as Color or OnClick do nothing when their component is absent; Group,
 * Mask and the layout setters add theirs.
 */
#include "engine/ui/ui_builder.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {
// The order matters for input fields: AddInputField creates the placeholder before the text, so a
// plain child search could answer the placeholder. Asking the field first makes FontSize, Align
// and TextColor act on the typed text.
Label* LabelOf(GameObject* obj) {
    if (auto* t = obj->GetComponent<Label>()) return t;
    if (auto* b = obj->GetComponent<InputField>()) return b->textComponent();
    return obj->GetComponentInChildren<Label>(true);
}
}  // namespace

UiNode UiNode::CreateCanvas(std::string name, int sortingOrder, Vector2 referenceResolution,
                            float matchWidthOrHeight, GameObject* parent) {
    GameObject* obj = GameObject::Create(std::move(name), parent, parent != nullptr);
    // Only a parentless canvas is switched off here; its components and children are then added to
    // an inactive object until Activate.
    if (!parent) obj->SetActive(false);
    obj->AddComponent<RectTransform>();
    auto* canvas = obj->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    if (referenceResolution.x > 0 && referenceResolution.y > 0)
        canvas->SetReferenceResolution(referenceResolution, matchWidthOrHeight);
    // Until the first frame lays it out, the canvas already has the screen's size.
    obj->GetComponent<RectTransform>()->SetSizeDelta(canvas->size());
    return UiNode(obj);
}

RectTransform* UiNode::rect() const {
    return obj_->GetComponent<RectTransform>();
}

UiNode& UiNode::Activate(bool active) {
    obj_->SetActive(active);
    return *this;
}

UiNode UiNode::Child(std::string name) const {
    GameObject* obj = GameObject::Create(std::move(name), obj_);
    // UISystem's walk stops at an object without a RectTransform and never reaches its children,
    // so each node made here gets one.
    obj->AddComponent<RectTransform>();
    return UiNode(obj);
}

UiNode UiNode::AddPanel(std::string name) {
    return Child(std::move(name));
}

UiNode UiNode::AddCanvas(std::string name, int sortingOrder) {
    UiNode n = Child(std::move(name));
    auto* c = n.obj_->AddComponent<Canvas>();
    // Override sorting makes UISystem set this canvas aside as a unit of its own, sorted by
    // sortingOrder against the other canvases rather than drawn in its place in the parent.
    c->SetOverrideSorting(true);
    c->SetSortingOrder(sortingOrder);
    n.Stretch();
    return n;
}

UiNode UiNode::AddImage(std::string name, std::shared_ptr<engine::Sprite> sprite) {
    UiNode n = Child(std::move(name));
    n.obj_->AddComponent<Image>(std::move(sprite));
    return n;
}

UiNode UiNode::AddRawImage(std::string name, std::shared_ptr<Texture> texture) {
    UiNode n = Child(std::move(name));
    n.obj_->AddComponent<RawImage>(std::move(texture));
    return n;
}

UiNode UiNode::AddText(std::string name, std::string_view text, int fontSize) {
    UiNode n = Child(std::move(name));
    auto* t = n.obj_->AddComponent<Label>(text);
    t->SetFontSize(fontSize);
    // Ray casts pass over the text to whatever lies behind it, so a press on a button's label
    // lands on the button's image.
    t->SetRaycastTarget(false);
    n.Size(200, float(fontSize) * 1.5f);
    return n;
}

UiNode UiNode::AddButton(std::string name, std::string_view label,
                         std::shared_ptr<engine::Sprite> sprite) {
    UiNode n = AddImage(std::move(name), std::move(sprite));
    auto* b = n.obj_->AddComponent<Button>();
    b->SetTargetGraphic(n.obj_->GetComponent<Image>());
    n.Size(200, 60);
    // With an empty label no text child is made, and text setters such as TextColor find nothing
    // to change until a label is added.
    if (!label.empty()) {
        UiNode text = n.AddText("Text", label);
        text.Stretch().Align(TextAnchor::MiddleCenter).Color(Color::black());
    }
    return n;
}

UiNode UiNode::AddInputField(std::string name, std::string_view placeholder, int fontSize) {
    UiNode n = AddImage(std::move(name));
    n.Size(400, float(fontSize) * 2.0f);
    auto* field = n.obj_->AddComponent<InputField>();
    field->SetTargetGraphic(n.obj_->GetComponent<Image>());
    UiNode ph = n.AddText("Placeholder", placeholder, fontSize);
    ph.Stretch(10, 0, 10, 0).Align(TextAnchor::MiddleLeft).Color({0.5f, 0.5f, 0.5f, 1});
    ph.Get<Label>()->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    UiNode text = n.AddText("Text", "", fontSize);
    text.Stretch(10, 0, 10, 0).Align(TextAnchor::MiddleLeft).Color(Color::black());
    text.Get<Label>()->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    field->SetTextComponent(text.Get<Label>());
    field->SetPlaceholder(ph.Get<Label>());
    return n;
}

UiNode UiNode::AddScrollView(std::string name, bool horizontal, bool vertical) {
    UiNode n = Child(std::move(name));
    auto* scroll = n.obj_->AddComponent<ScrollRect>();
    scroll->horizontal = horizontal;
    scroll->vertical = vertical;
    // A clear image makes the whole view a drag target, gaps included.
    auto* background = n.obj_->AddComponent<Image>();
    background->SetColor(Color::clear());
    UiNode viewport = n.Child("Viewport");
    viewport.Stretch().Mask();
    UiNode content = viewport.Child("Content");
    // Content grows from the top-left corner: down for vertical lists, right
    // for horizontal ones.
    content
        .Anchors(vertical && !horizontal ? Vector2{0, 1} : Vector2{0, 0},
                 vertical && !horizontal ? Vector2{1, 1} : Vector2{0, 1})
        .Pivot({0, 1})
        .Pos(0, 0);
    // The zero is the axis stretched by the anchors, where the content keeps the viewport's size;
    // 300 is a starting length along the other. With both directions on, the horizontal case
    // applies: full height, 300 wide.
    content.rect()->SetSizeDelta(vertical && !horizontal ? Vector2{0, 300} : Vector2{300, 0});
    scroll->SetViewport(viewport.rect());
    scroll->SetContent(content.rect());
    return n;
}

// Falls back to the node itself when there is no ScrollRect or it has no content, so a chain can
// go on from either kind of node.
UiNode UiNode::Content() const {
    auto* scroll = obj_->GetComponent<ScrollRect>();
    RectTransform* c = scroll ? scroll->content() : nullptr;
    return UiNode(c ? c->gameObject() : obj_);
}

UiNode& UiNode::Anchors(Vector2 min, Vector2 max) {
    rect()->SetAnchors(min, max);
    return *this;
}

UiNode& UiNode::Pivot(Vector2 pivot) {
    rect()->SetPivot(pivot);
    return *this;
}

UiNode& UiNode::Pos(float x, float y) {
    rect()->SetAnchoredPosition({x, y});
    return *this;
}

UiNode& UiNode::Size(float width, float height) {
    rect()->SetSize({width, height});
    return *this;
}

UiNode& UiNode::Offsets(Vector2 min, Vector2 max) {
    rect()->SetOffsetMin(min);
    rect()->SetOffsetMax(max);
    return *this;
}

UiNode& UiNode::Stretch(float left, float bottom, float right, float top) {
    RectTransform* rt = rect();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({left, bottom});
    // Offsets are measured from the upper-right anchor, positive outwards, so the margins are
    // negated. Stretch(10, 0, 10, 0) in a 400 wide input field sets {10, 0} and {-10, 0}, leaving
    // 380 for the text.
    rt->SetOffsetMax({-right, -top});
    return *this;
}

UiNode& UiNode::Scale(float s) {
    obj_->transform().SetLocalScale({s, s, 1});
    return *this;
}

UiNode& UiNode::Rotation(float degrees) {
    obj_->transform().SetLocalRotation(degrees);
    return *this;
}

UiNode& UiNode::Active(bool active) {
    obj_->SetActive(active);
    return *this;
}

// Reaches a graphic on the object itself only: on a button that is the image, while TextColor goes
// to the label.
UiNode& UiNode::Color(engine::Color c) {
    if (auto* g = obj_->GetComponent<Graphic>()) g->SetColor(c);
    return *this;
}

UiNode& UiNode::Sprite(std::shared_ptr<engine::Sprite> sprite) {
    if (auto* i = obj_->GetComponent<Image>()) i->SetSprite(std::move(sprite));
    return *this;
}

UiNode& UiNode::Fill(Image::FillMethod method, float amount, int origin) {
    if (auto* i = obj_->GetComponent<Image>()) {
        i->SetType(Image::Type::Filled);
        i->SetFillMethod(method);
        i->SetFillAmount(amount);
        i->SetFillOrigin(origin);
    }
    return *this;
}

UiNode& UiNode::NativeSize() {
    if (auto* g = obj_->GetComponent<Graphic>()) g->SetNativeSize();
    return *this;
}

UiNode& UiNode::RaycastTarget(bool on) {
    if (auto* g = obj_->GetComponent<Graphic>()) g->SetRaycastTarget(on);
    return *this;
}

UiNode& UiNode::FontSize(int size) {
    if (auto* t = LabelOf(obj_)) {
        t->SetFontSize(size);
        // A label that fits its text aims at the new size, shrinking as before.
        if (t->resizeTextForBestFit())
            t->SetBestFitRange(std::min(t->resizeTextMinSize(), size), size);
    }
    return *this;
}

UiNode& UiNode::Align(TextAnchor alignment) {
    if (auto* t = LabelOf(obj_)) t->SetAlignment(alignment);
    return *this;
}

UiNode& UiNode::BestFit(int minSize, int maxSize) {
    if (auto* t = LabelOf(obj_)) {
        t->SetResizeTextForBestFit(true);
        t->SetBestFitRange(minSize, maxSize);
    }
    return *this;
}

UiNode& UiNode::Bold(bool on) {
    if (auto* t = LabelOf(obj_)) t->SetBold(on);
    return *this;
}

UiNode& UiNode::TextColor(engine::Color c) {
    if (auto* t = LabelOf(obj_)) t->SetColor(c);
    return *this;
}

UiNode& UiNode::Gradient(engine::Color topLeft, engine::Color topRight, engine::Color bottomLeft,
                         engine::Color bottomRight) {
    if (auto* t = LabelOf(obj_)) {
        auto* g = t->gameObject()->GetComponent<VertexGradient>();
        if (!g) g = t->gameObject()->AddComponent<VertexGradient>();
        g->topLeft = topLeft;
        g->topRight = topRight;
        g->bottomLeft = bottomLeft;
        g->bottomRight = bottomRight;
    }
    return *this;
}

UiNode& UiNode::Group(float alpha, bool interactable, bool blocksRaycasts) {
    // One group per object: UISystem multiplies the alphas of the enabled groups it finds, so a
    // second one at 0.5 would turn 0.5 into 0.25. Each call sets all three values, so an argument
    // left out goes back to its default.
    auto* g = obj_->GetComponent<CanvasGroup>();
    if (!g) g = obj_->AddComponent<CanvasGroup>();
    g->SetAlpha(alpha);
    g->SetInteractable(interactable);
    g->SetBlocksRaycasts(blocksRaycasts);
    return *this;
}

UiNode& UiNode::Interactable(bool on) {
    if (auto* s = obj_->GetComponent<Selectable>()) s->SetInteractable(on);
    return *this;
}

UiNode& UiNode::OnClick(std::function<void()> fn) {
    // Adds to the listeners already there, so calling OnClick twice runs both functions, in the
    // order added.
    if (auto* b = obj_->GetComponent<Button>()) b->onClick.AddListener(std::move(fn));
    return *this;
}

UiNode& UiNode::Mask() {
    if (!obj_->GetComponent<RectMask2D>()) obj_->AddComponent<RectMask2D>();
    return *this;
}

// Adds a new component at each call, unlike Group or LayoutSize. UISystem runs one layout group
// per object, the last enabled one, so give a node a single call to HorizontalLayout,
// VerticalLayout or Grid.
UiNode& UiNode::HorizontalLayout(float spacing, RectOffset padding, TextAnchor alignment) {
    auto* g = obj_->AddComponent<HorizontalLayoutGroup>();
    g->spacing = spacing;
    g->padding = padding;
    g->childAlignment = alignment;
    return *this;
}

UiNode& UiNode::VerticalLayout(float spacing, RectOffset padding, TextAnchor alignment) {
    auto* g = obj_->AddComponent<VerticalLayoutGroup>();
    g->spacing = spacing;
    g->padding = padding;
    g->childAlignment = alignment;
    return *this;
}

UiNode& UiNode::Grid(Vector2 cellSize, Vector2 spacing, RectOffset padding, TextAnchor alignment) {
    auto* g = obj_->AddComponent<GridLayoutGroup>();
    g->cellSize = cellSize;
    g->spacing = spacing;
    g->padding = padding;
    g->childAlignment = alignment;
    return *this;
}

UiNode& UiNode::LayoutSize(float preferredWidth, float preferredHeight) {
    // LayoutSize and IgnoreLayout share one LayoutElement, so they can be called in either order
    // and neither undoes the other.
    auto* e = obj_->GetComponent<LayoutElement>();
    if (!e) e = obj_->AddComponent<LayoutElement>();
    e->preferredWidth = preferredWidth;
    e->preferredHeight = preferredHeight;
    return *this;
}

UiNode& UiNode::IgnoreLayout() {
    auto* e = obj_->GetComponent<LayoutElement>();
    if (!e) e = obj_->AddComponent<LayoutElement>();
    e->ignoreLayout = true;
    return *this;
}

}  // namespace engine
