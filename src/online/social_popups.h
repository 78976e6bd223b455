#pragma once
// The social platforms' two prompts. Nothing in this game asks for them (the
// profile never says a Facebook prompt is due), but they stand in the screen
// stack like every screen.
#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
}

namespace game {

class ToggleButton;

// A toggle and a proceed button; opening it once marks the prompt as asked.
class FacebookPopup : public MenuBase<FacebookPopup> {
  public:
    engine::Ref<ToggleButton> toggle;
    engine::Ref<engine::Button> proceedButton;

    void Start() override;
};

// No behaviour of its own.
class GameCenterPopup : public MenuBase<GameCenterPopup> {};

}  // namespace game
