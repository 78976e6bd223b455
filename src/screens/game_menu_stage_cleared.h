#pragma once
// The Classic stage-cleared banner, grown in and shrunk away between stages.
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the banner, hidden, under the screen.
void BuildStageClearedBanner(GameMenu* gm, engine::UiNode screen);

}  // namespace game
