#include "core/game_mode_traits.h"

#include <array>

namespace game {

namespace {

constexpr std::array kTraits = {
    GameModeTraits{GameMode::Arena, true, 1, "rating", "winStreak1v1", "winStreakBest1v1"},
    GameModeTraits{GameMode::Arena2v2, true, 2, "rating2v2", "winStreak2v2", "winStreakBest2v2"},
    // The weekly event is an arena match that keeps no trophies of its own.
    GameModeTraits{GameMode::Event, true},
};

constexpr GameModeTraits kDefault{};

}  // namespace

const GameModeTraits& TraitsOf(GameMode mode) {
    for (const GameModeTraits& t : kTraits)
        if (t.mode == mode) return t;
    return kDefault;
}

}  // namespace game
