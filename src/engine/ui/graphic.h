#pragma once
// Base of everything the UI draws (images, raw images, texts). A graphic
// draws its object's rectangle; it is a raycast target unless told not to.
#include "engine/math_types.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;

// Where and how a graphic draws this frame.
struct UiDrawContext {
    Transform::Affine matrix;  // own space (relative to the pivot) -> screen pixels
    Rect rect;                 // own rectangle in own space
    float alpha = 1;           // canvas groups' alpha
    bool pixelPerfect = false;
    float scaleFactor = 1;  // the canvas's units -> pixels

    Vector2 ToScreen(Vector2 local) const;
    // Draws a textured (or plain, with a null texture) quad over `local`,
    // corners' colours counter-clockwise from the lower-left; uv's v runs
    // down the image (top edge v = uv.y).
    void Quad(Texture* texture, Rect local, Rect uv, const Color colors[4]) const;
};

class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // The tint of the control using this graphic (pressed, disabled), on
    // top of its own colour.
    Color stateTint() const { return stateTint_; }
    void SetStateTint(Color c) { stateTint_ = c; }
    // colour x state tint x canvas alpha: what the graphic draws with.
    Color DrawColor(float alpha) const;

    virtual void Draw(const UiDrawContext& ctx) = 0;
    // Sizes the rectangle to the content's own size, where there is one.
    virtual void SetNativeSize() {}

    void Awake() override;

  private:
    Color color_ = Color::white();
    Color stateTint_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
