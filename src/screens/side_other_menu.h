#pragma once
// The second strip beside the hub: daily calendar, specials, share and more
// games. Switched on and off together with the side menu by the screen stack.
#include "screens/side_menu.h"

namespace engine {
class Button;
}

namespace game {

// It shares the side menu's base: neither strip is ever looked up or stacked.
class OtherMenu : public MenuBase<SideMenu> {
  public:
    engine::Button* dailyButton = nullptr;
    engine::Button* specialsButton = nullptr;
    engine::Button* shareButton = nullptr;
    engine::Button* moreGameButton = nullptr;

    void OnEnable() override;
    void Start() override;
};

}  // namespace game
