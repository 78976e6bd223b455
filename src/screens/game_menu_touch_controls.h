#pragma once
// The in-battle screen's touch controls: drive left and right, fire, and the
// booster button with its icon (the desktop keys hold them too).
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Builds the controls under the screen and hands them to the screen; returns
// their panel, which also carries the reload bar.
engine::UiNode BuildTouchControls(GameMenu* gm, engine::UiNode screen);

}  // namespace game
