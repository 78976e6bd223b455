#pragma once
// The arena display of the PvP modes: the player panels of 1-against-1 and of
// 2-against-2, the clock, the sudden-death banner and the surrender button;
// and the names that slide by during the arena introduction.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;
class TankGame;

// Builds the arena display, hidden, in the rest of the display.
void BuildArenaPanel(GameMenu* gm, engine::UiNode other);
// Builds the sliding names under the screen, outside the arena panel's fade.
void BuildArenaNames(GameMenu* gm, engine::UiNode screen);
// Fills a waking battle's arena seams: the panels, the clock, the
// sudden-death banner, the surrender button and the killed marks.
void RegisterArenaPanelSeams(TankGame& battle);

}  // namespace game
