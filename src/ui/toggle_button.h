#pragma once
// A three-state button (default, toggled, disabled) with a sprite per state
// and sets of objects shown per state; a click runs the callback of the
// state it is in (none while disabled).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Button;
class CanvasGroup;
class Sprite;
}  // namespace engine

namespace game {

struct ButtonSprites {
    std::shared_ptr<engine::Sprite> defaultState, disabledState, toggledState;
};

class ToggleButton : public engine::Component {
  public:
    enum class ButtonState { Default = 0, Toggled = 1, Disabled = 2 };

    bool rounded = false;
    engine::Ref<engine::Button> button;
    std::vector<engine::Ref<engine::GameObject>> setActiveWhenDefault, setActiveWhenToggled,
        setActiveWhenDisabled;
    engine::Ref<engine::CanvasGroup> lowerOpacityWhenDisabled;
    float alphaWhenDisabled = 0.5f;
    ButtonSprites buttonSprites;
    ButtonState currentState = ButtonState::Default;
    std::function<void()> defaultCallback, toggledCallback;

    void SetToggled(bool toggled);
    void SetDisabled();
    // Default or Toggled; a Disabled request is ignored.
    void SetOnClick(ButtonState state, std::function<void()> callback);
    static void SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects,
                             bool active);
    // The click's work.
    void OnClick();

    void Awake() override;
    void Start() override;

  private:
    void EnsureSprites();
    void ShowSprite(const std::shared_ptr<engine::Sprite>& s);
};

}  // namespace game
