#pragma once
// The boss panel: the boss's name and health bar, in the stage bar's place.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the panel, hidden, under the screen.
void BuildBossPanel(GameMenu* gm, engine::UiNode screen);

}  // namespace game
