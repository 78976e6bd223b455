#pragma once
// The match score, rolled up as kills add to it, and the best score.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the panel in the PvE display.
void BuildScorePanel(GameMenu* gm, engine::UiNode adventure);

}  // namespace game
