#pragma once
// The results of the PvE modes: the score and experience roll, the coin
// count and the new-best badge.
#include "engine/ui/ui_builder.h"

namespace game {

class GameEndMenu;

// Builds the panel, shown, in the results panel.
void BuildPvePanel(GameEndMenu* m, engine::UiNode panel);

}  // namespace game
