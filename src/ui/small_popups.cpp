/*
 * Runs the popups' callbacks and wires the information button to its popup.
 */
#include "ui/small_popups.h"

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "ui/menu_controller.h"

namespace game {

void ConnectionErrorPopup::OnDisable() {
    // The callback is moved out and the member cleared before the call, so a new callback set from
    // inside it is kept.
    auto action = std::move(onDisable);
    onDisable = nullptr;
    if (action) action();
}

void NeedToBeOnlinePopup::OnlineAction(const std::function<void()>& onlineAction) {
    if (onlineAction) onlineAction();
}

void InfoButton::Start() {
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    if (button) button->onClick.AddListener([] { MenuController::ShowMenu<InfoPopup>(); });
}

void HidePanel::DeActive() {
    gameObject()->SetActive(false);
}

}  // namespace game
