/*
 * Keeps a button's sprite, interactability and companion objects in step with currentState.
 * SetToggled and SetDisabled are the two ways into a state and apply all of its visuals at once.
 * Start hooks a single listener to the button, and OnClick picks the callback from the state at
 * that moment, so callbacks can be replaced at any time without touching the listener.
 */
#include "ui/toggle_button.h"

#include "core/variables.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace game {

void ToggleButton::EnsureSprites() {
    // A default sprite that is already set keeps the button's own set; without one, all three are
    // replaced by the shared set. If Variables is not there yet, nothing changes and the next call
    // tries again.
    if (buttonSprites.defaultState) return;
    const Variables* v = Variables::instance();
    if (!v) return;
    const auto& shared = rounded ? v->roundedButtonSprites : v->defaultButtonSprites;
    auto get = [](const std::string& n) { return n.empty() ? nullptr : engine::Art::GetSprite(n); };
    buttonSprites = {get(shared.defaultState), get(shared.disabledState), get(shared.toggledState)};
}

void ToggleButton::ShowSprite(const std::shared_ptr<engine::Sprite>& s) {
    // A state can be set before Start has filled the button field, so the component is looked up
    // here as well.
    engine::Button* b = button ? button.get() : gameObject()->GetComponent<engine::Button>();
    engine::Image* img = b ? b->image() : gameObject()->GetComponent<engine::Image>();
    // A state without a sprite keeps the picture shown before.
    if (img && s) img->SetSprite(s);
}

void ToggleButton::SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects,
                                bool active) {
    for (const auto& o : objects)
        if (o) o->SetActive(active);
}

void ToggleButton::SetToggled(bool toggled) {
    EnsureSprites();
    currentState = toggled ? ButtonState::Toggled : ButtonState::Default;
    ShowSprite(toggled ? buttonSprites.toggledState : buttonSprites.defaultState);
    if (button) button->SetInteractable(true);
    SetActiveAll(setActiveWhenDisabled, false);
    SetActiveAll(setActiveWhenDefault, !toggled);
    SetActiveAll(setActiveWhenToggled, toggled);
    if (lowerOpacityWhenDisabled) lowerOpacityWhenDisabled->SetAlpha(1);
}

void ToggleButton::SetDisabled() {
    currentState = ButtonState::Disabled;
    ShowSprite(buttonSprites.disabledState);
    if (button) button->SetInteractable(false);
    SetActiveAll(setActiveWhenDefault, false);
    SetActiveAll(setActiveWhenToggled, false);
    // Shown last, so an object that is also in one of the other lists ends up active.
    SetActiveAll(setActiveWhenDisabled, true);
    if (lowerOpacityWhenDisabled) lowerOpacityWhenDisabled->SetAlpha(alphaWhenDisabled);
}

void ToggleButton::SetOnClick(ButtonState state, std::function<void()> callback) {
    if (state == ButtonState::Default)
        defaultCallback = std::move(callback);
    else if (state == ButtonState::Toggled)
        toggledCallback = std::move(callback);
}

void ToggleButton::OnClick() {
    if (currentState == ButtonState::Default && defaultCallback)
        defaultCallback();
    else if (currentState == ButtonState::Toggled && toggledCallback)
        toggledCallback();
}

void ToggleButton::Awake() {
    EnsureSprites();
}

void ToggleButton::Start() {
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    if (!button) return;
    button->onClick.AddListener([this] { OnClick(); });
    // White leaves the disabled sprite's own colours untinted.
    button->SetDisabledColor(engine::Color::white());
}

}  // namespace game
