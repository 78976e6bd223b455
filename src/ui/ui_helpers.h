#pragma once
// Small helpers on interface elements: a larger touch area around a button,
// a scroll view that knows whether it is being dragged, and the safe-area
// fitter for notched screens.
#include <functional>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace game {

class TouchAreaButton : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> mainText;
    engine::Ref<engine::Label> additionalText;
    engine::Ref<engine::Image> buttonBackground;
    engine::Ref<engine::Image> icon;
    void SetActive(bool active) { gameObject()->SetActive(active); }
    void AddListener(std::function<void()> callback);
};

class CustomScrollRect : public engine::ScrollRect {
  public:
    bool IsDragging() const { return dragging_; }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

  private:
    bool dragging_ = false;
};

class UISafeAreaHandler : public engine::Component {
  public:
    engine::Rect AndroidNormalizedSafeArea{0.044594593f, 0.04375f, 0.9108108f, 0.95694447f};
    // The anchors for a screen of that size reporting that safe area.
    engine::Rect SafeAreaFor(engine::Rect safe, float width, float height) const;
    void Update() override;
};

}  // namespace game
