#pragma once
// The in-battle coin counter and the coins that fly into it.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the counter in the top-left row, beside the pause button.
void BuildCoinCounter(GameMenu* gm, engine::UiNode row);

}  // namespace game
