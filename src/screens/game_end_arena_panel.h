#pragma once
// The results of Arena and Arena2v2: the player cards and the rating scroll.
#include "engine/ui/ui_builder.h"

namespace game {

class GameEndMenu;
class TankGame;

// Builds the panel of one arena mode, hidden, in the results panel.
void BuildArenaPanel(GameEndMenu* m, engine::UiNode panel, bool twoVsTwo);
// The battle's way to the arena form of the results, with the player cards
// taken from the in-battle screen's panels.
void RegisterGameEndArenaSeams(TankGame& battle);

}  // namespace game
