#pragma once
// The promotion panel: the rank just reached, its bar, and the shine behind it.
#include "engine/ui/ui_builder.h"

namespace game {

class GameEndMenu;

// Builds the panel, hidden, in the results panel.
void BuildPromotionPanel(GameEndMenu* m, engine::UiNode panel);

}  // namespace game
