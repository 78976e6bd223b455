#pragma once
// The stage progress bar of the PvE modes, with the glow on its moving edge.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the bar in the PvE display.
void BuildProgressBar(GameMenu* gm, engine::UiNode adventure);

}  // namespace game
