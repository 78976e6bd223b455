#pragma once
// What a toast looks like on screen: a canvas above everything else holding
// a dark rounded panel with one centred white line of text. Rectangles are
// screen pixels from the lower-left corner (the canvas keeps one unit per
// pixel). Pointers pass through: a toast never takes a click.
#include <string>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine {
class Label;
}

namespace game {

// A plain-coloured rectangle with rounded corners.
class RoundedPanel : public engine::Graphic {
  public:
    float radius = 24;  // canvas units; held within half the shorter side
    void Draw(const engine::UiDrawContext& ctx) override;
};

class ToastView : public engine::Component {
  public:
    static constexpr engine::Color kPanelColor{0.08f, 0.08f, 0.1f, 0.85f};

    // Builds the view, hidden, as a child of `parent` (which may be persistent).
    static ToastView* Create(engine::GameObject* parent, int sortingOrder);

    // Shows `text` at `fontSize` pixels: the panel over `panelRect`, the
    // text centred in `labelRect`.
    void Show(const std::string& text, int fontSize, engine::Rect panelRect,
              engine::Rect labelRect);
    void Hide();
    bool visible() const;

    // The rendered size of a text in pixels (zero without fonts).
    static engine::Vector2 Measure(const std::string& text, int fontSize);

    engine::Label* label() const { return label_.get(); }
    RoundedPanel* panel() const { return panel_.get(); }

  private:
    engine::Ref<engine::Label> label_;
    engine::Ref<RoundedPanel> panel_;
};

}  // namespace game
