/*
 * Owns one controller per game mode and finds it by the mode's number. The list is built once, on
 * the first lookup, and a table of plain pointers into it answers the later calls. The defaults at
 * the end serve modes that do not override them.
 */
#include "battle/modes/match_mode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "battle/modes/adventure_mode.h"
#include "battle/modes/arena_2v2_mode.h"
#include "battle/modes/arena_mode.h"
#include "battle/modes/boss_rush_mode.h"
#include "battle/modes/classic_mode.h"
#include "battle/modes/event_mode.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"

namespace game {

namespace {

using Registry = std::vector<std::unique_ptr<const MatchMode>>;

// One line per mode.
Registry Register() {
    Registry modes;
    modes.push_back(std::make_unique<AdventureMode>());
    modes.push_back(std::make_unique<ClassicMode>());
    modes.push_back(std::make_unique<BossRushMode>());
    modes.push_back(std::make_unique<ArenaMode>());
    modes.push_back(std::make_unique<Arena2v2Mode>());
    modes.push_back(std::make_unique<EventMode>());
    return modes;
}

// The controllers by mode, looked up on every frame.
struct Table {
    Registry modes = Register();
    // Non-owning pointers into the list above; a mode with no controller stays null.
    std::array<const MatchMode*, static_cast<size_t>(GameMode::Count)> byMode{};
    Table() {
        for (const auto& m : modes) {
            const auto i = static_cast<size_t>(m->mode());
            // The first controller registered for a mode wins, and a mode number past the table is
            // left out.
            if (i < byMode.size() && !byMode[i]) byMode[i] = m.get();
        }
    }
};

const Table& Modes() {
    static const Table table;
    return table;
}

}  // namespace

const MatchMode* MatchMode::Find(GameMode mode) {
    const auto i = static_cast<size_t>(mode);
    const auto& byMode = Modes().byMode;
    // A negative mode turns into a huge index and fails this test too.
    return i < byMode.size() ? byMode[i] : nullptr;
}

const MatchMode& MatchMode::Of(GameMode mode) {
    if (const MatchMode* m = Find(mode)) return *m;
    // This relies on Adventure being in the list that Register builds.
    return *Find(GameMode::Adventure);
}

int MatchMode::Level() const {
    return PlayerDataManager::SelectedArenaLevel;
}

int MatchMode::BossKillCount(int stage) const {
    // Stage 0 needs 5 kills and stage 10 needs 25; from stage 15 on it stays at 35.
    return std::min(2 * stage + 5, 35);
}

int MatchMode::NextBossType(TankGame& game) const {
    return game.LevelBossType();
}

}  // namespace game
