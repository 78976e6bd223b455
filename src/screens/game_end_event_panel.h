#pragma once
// The results of an event match: the banner of the result, the run's wins
// and defeats, the streak and the two player cards.
#include "engine/ui/ui_builder.h"

namespace game {

class GameEndMenu;

// Builds the panel, hidden, in the results panel.
void BuildEventPanel(GameEndMenu* m, engine::UiNode panel);

}  // namespace game
