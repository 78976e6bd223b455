#pragma once
// The player cards of the arena and event results.
#include <string>

#include "engine/ui/ui_builder.h"
#include "screens/game_end_menu.h"

namespace game {

// Builds one card under `parent`; the rating label only `withRating`.
GameEndMenu::GameOverPlayerInfo PlayerCard(engine::UiNode parent, const std::string& name, float x,
                                           float y, float width, bool withRating);

}  // namespace game
