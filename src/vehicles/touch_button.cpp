/*
 * Merges pointer, key and script into a held state and a one-shot press flag. Pointer presses and
 * Update set the flag and IsTriggered clears it, so several presses between two reads count as
 * one; a scripted hold does not set it.
 */
#include "vehicles/touch_button.h"

namespace game {

bool TouchButton::IsDown() const {
    if (isDown) return true;
    if (!isActiveAndEnabled()) return false;
    if (scriptedDown) return true;
    return key != engine::VirtualButton::Count && engine::Input::GetVirtual(key);
}

bool TouchButton::IsTriggered() {
    const bool was = isTriggered;
    isTriggered = false;
    return was;
}

void TouchButton::OnPointerDown(engine::PointerEventData& e) {
    engine::Button::OnPointerDown(e);
    isTriggered = true;
    isDown = true;
}

void TouchButton::OnPointerUp(engine::PointerEventData& e) {
    engine::Button::OnPointerUp(e);
    isDown = false;
}

void TouchButton::OnDisable() {
    engine::Button::OnDisable();
    // Hiding clears the pointer hold here, so it does not depend on a later pointer-up.
    isDown = false;
}

void TouchButton::Update() {
    // A key press counts as a press of the button.
    if (key != engine::VirtualButton::Count && engine::Input::GetVirtualDown(key))
        isTriggered = true;
}

}  // namespace game
