#pragma once
// Base of the controls (buttons, input fields): an interactable flag that
// canvas groups above can veto, and a tint of the target graphic by state.
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Its own flag and every canvas group above it.
    bool IsInteractable() const;

    // The graphic tinted by state; the object's own graphic when not set.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c) { colors_ = c; }
    // The tint shown while not interactable (the disabled tint).
    void SetDisabledColor(Color c) { colors_.disabledColor = c; }

    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

    // Engine internal: the UI system passes the canvas groups' verdict each frame.
    void ApplyState(bool groupsAllow);

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
};

}  // namespace engine
