#pragma once
// The second strip beside the hub: daily calendar, specials, share and more
// games. Switched on and off together with the side menu by the screen stack.
#include "engine/object.h"
#include "screens/side_menu.h"

namespace engine {
class Button;
}

namespace game {

// It shares the side menu's base: neither strip is ever looked up or stacked.
class OtherMenu : public MenuBase<SideMenu> {
  public:
    engine::Ref<engine::Button> dailyButton;
    engine::Ref<engine::Button> specialsButton;
    engine::Ref<engine::Button> shareButton;
    engine::Ref<engine::Button> moreGameButton;

    void OnEnable() override;
    void Start() override;
};

}  // namespace game
