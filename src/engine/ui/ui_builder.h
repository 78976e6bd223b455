#pragma once
// Writing a screen's widget tree as code:
//
//   UiNode screen = UiNode::CreateCanvas("PauseMenu", 10, {1080, 1920}, 1);
//   screen.AddImage("Dimmer").Stretch().Color({0, 0, 0, 0.63f});
//   UiNode box = screen.AddPanel("Box").Size(600, 800);
//   box.AddText("Title", "PAUSED", 64).Anchor(anchor::Top).Pos(0, -80).Size(560, 90);
//   box.AddButton("Resume", "RESUME").Size(400, 120).OnClick([] { ... });
//   screen.Activate();
//
// Every Add* makes a child with a RectTransform (centred, 100 x 100 unless
// said otherwise) and answers it; the setters answer the node itself, so
// they chain. A root canvas is made inactive, as builders do, and comes to
// life with Activate().
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"

namespace engine {

class RectTransform;
class Sprite;
class Texture;

// Anchor points, as fractions of the parent's rectangle.
namespace anchor {
constexpr Vector2 BottomLeft{0, 0}, Bottom{0.5f, 0}, BottomRight{1, 0};
constexpr Vector2 Left{0, 0.5f}, Center{0.5f, 0.5f}, Right{1, 0.5f};
constexpr Vector2 TopLeft{0, 1}, Top{0.5f, 1}, TopRight{1, 1};
}  // namespace anchor

class UiNode {
  public:
    explicit UiNode(GameObject* obj) : obj_(obj) {}

    // A root canvas (inactive until Activate), under `parent` when given.
    // A reference resolution of zero keeps one canvas unit per pixel.
    static UiNode CreateCanvas(std::string name, int sortingOrder = 0,
                               Vector2 referenceResolution = {}, float matchWidthOrHeight = 0,
                               GameObject* parent = nullptr);

    GameObject* object() const { return obj_; }
    RectTransform* rect() const;
    template <class T>
    T* Get() const {
        return obj_->GetComponent<T>();
    }
    UiNode& Activate(bool active = true);

    // ---- children ----
    UiNode AddPanel(std::string name);
    // A canvas of its own inside this tree, drawn by its own sorting order.
    UiNode AddCanvas(std::string name, int sortingOrder);
    UiNode AddImage(std::string name, std::shared_ptr<Sprite> sprite = nullptr);
    UiNode AddRawImage(std::string name, std::shared_ptr<Texture> texture);
    UiNode AddText(std::string name, std::string_view text, int fontSize = 24);
    // A button (an image) with a centred label when `label` is not empty.
    UiNode AddButton(std::string name, std::string_view label = {},
                     std::shared_ptr<Sprite> sprite = nullptr);
    UiNode AddInputField(std::string name, std::string_view placeholder = {}, int fontSize = 24);
    // A scroll view: the node itself (with the ScrollRect), a clipping
    // "Viewport" filling it, and a "Content" inside; see Content().
    UiNode AddScrollView(std::string name, bool horizontal, bool vertical);
    // The content of a scroll view made by AddScrollView.
    UiNode Content() const;

    // ---- rectangle ----
    UiNode& Anchors(Vector2 min, Vector2 max);
    UiNode& Anchor(Vector2 point) { return Anchors(point, point); }
    UiNode& Pivot(Vector2 pivot);
    UiNode& Pos(float x, float y);
    UiNode& Size(float width, float height);
    // Distances of the lower-left and upper-right corners from the anchors.
    UiNode& Offsets(Vector2 min, Vector2 max);
    // Fills the parent, less the given margins.
    UiNode& Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    UiNode& Scale(float s);
    UiNode& Rotation(float degrees);
    UiNode& Active(bool active);

    // ---- looks ----
    UiNode& Color(engine::Color c);  // its graphic's colour
    UiNode& Sprite(std::shared_ptr<engine::Sprite> sprite);
    UiNode& Fill(Image::FillMethod method, float amount, int origin = 0);
    UiNode& NativeSize();
    UiNode& RaycastTarget(bool on);
    // Text (its own label, or the label of a button or input field).
    // With best fit on, the size is also the largest best fit may pick.
    UiNode& FontSize(int size);
    UiNode& Align(TextAnchor alignment);
    UiNode& BestFit(int minSize, int maxSize);
    UiNode& Bold(bool on = true);
    UiNode& TextColor(engine::Color c);
    UiNode& Gradient(engine::Color topLeft, engine::Color topRight, engine::Color bottomLeft,
                     engine::Color bottomRight);

    // ---- behaviour ----
    UiNode& Group(float alpha = 1, bool interactable = true, bool blocksRaycasts = true);
    UiNode& Interactable(bool on);
    UiNode& OnClick(std::function<void()> fn);
    UiNode& Mask();

    // ---- layout ----
    UiNode& HorizontalLayout(float spacing = 0, RectOffset padding = {},
                             TextAnchor alignment = TextAnchor::UpperLeft);
    UiNode& VerticalLayout(float spacing = 0, RectOffset padding = {},
                           TextAnchor alignment = TextAnchor::UpperLeft);
    UiNode& Grid(Vector2 cellSize, Vector2 spacing = {}, RectOffset padding = {},
                 TextAnchor alignment = TextAnchor::UpperLeft);
    // The preferred size a layout group above gives it (-1: its own).
    UiNode& LayoutSize(float preferredWidth, float preferredHeight);
    UiNode& IgnoreLayout();

  private:
    UiNode Child(std::string name) const;
    GameObject* obj_;
};

}  // namespace engine
