#pragma once
// The reload bar of the player's weapon, beside the fire button.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the bar in the touch controls' panel.
void BuildReloadBar(GameMenu* gm, engine::UiNode controls);

}  // namespace game
