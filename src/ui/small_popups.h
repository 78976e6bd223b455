#pragma once
// Small popups and helpers several screens share: the connection-error
// popup, the gate for actions that need a connection, the disk-full popup,
// the information popup with its button, and a panel that hides itself.
#include <functional>

#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
}

namespace game {

class ConnectionErrorPopup : public MenuBase<ConnectionErrorPopup> {
  public:
    // Runs once when the popup is next hidden, then is cleared.
    std::function<void()> onDisable;
    void SetOnDisable(std::function<void()> callback) { onDisable = std::move(callback); }
    void OnDisable() override;
};

// Never shown: its static operations wrap the actions that need a
// connection. There is no connectivity check, so the action runs at once.
class NeedToBeOnlinePopup : public MenuBase<NeedToBeOnlinePopup> {
  public:
    static void OnlineAction(const std::function<void()>& onlineAction);
    static void DefaultAction() {}
};

class DiskFullPopup : public MenuBase<DiskFullPopup> {};
class InfoPopup : public MenuBase<InfoPopup> {};

// On a button: opens the information popup.
class InfoButton : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> speechBubble;
    void Start() override;
};

// Hides its own object (a target for a button in the layout).
class HidePanel : public engine::Component {
  public:
    void DeActive();
};

}  // namespace game
