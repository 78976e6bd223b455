#pragma once
// What the layers below the battle may know of a game mode: whether it is an
// arena match against other players' tanks, how many tanks a side has, and
// the save keys of its trophies and win streaks. Only the modes that differ from the default row
// are listed. How a match of the mode plays is the battle's mode controllers.
#include "core/game_types.h"

namespace game {

struct GameModeTraits {
    GameMode mode = GameMode::Count;
    bool pvp = false;
    int teamSize = 1;
    const char* ratingKey = "rating";
    // The streak keys; none outside the arena.
    const char* winStreakKey = nullptr;
    const char* bestWinStreakKey = nullptr;
};

// The mode's row; the default row for a mode that is not listed.
const GameModeTraits& TraitsOf(GameMode mode);

inline bool IsPvp(GameMode mode) {
    return TraitsOf(mode).pvp;
}

}  // namespace game
