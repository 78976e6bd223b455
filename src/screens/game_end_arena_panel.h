#pragma once
// The results of Arena and Arena2v2: the player cards and the rating scroll.
#include "engine/ui/ui_builder.h"

namespace game {

class GameEndMenu;

// Builds the panel of one arena mode, hidden, in the results panel.
void BuildArenaPanel(GameEndMenu* m, engine::UiNode panel, bool twoVsTwo);

}  // namespace game
