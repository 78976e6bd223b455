/*
 * Prepares a one-on-one match for the shared PvP flow: the player's health moves from the bar on
 * the tank to one on the screen, and the stored opponent goes to the introduction, drawn first if
 * there is none.
 */
#include "battle/modes/arena_mode.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "engine/log.h"
#include "online/backend_manager.h"
#include "vehicles/tank_container.h"

namespace game {

void ArenaMode::SetUpPlayer(TankGame& game, TankContainer& player) const {
    if (player.healthBarBase) player.healthBarBase->SetActive(false);
    if (game.screens.arenaHealthBar) {
        auto [bar, base] = game.screens.arenaHealthBar(0);
        player.SetHealthBar(bar, base, false);
    }
    game.events.OnPlayerHealth();
}

std::vector<Challenge*> ArenaMode::Opponents() const {
    if (!PlayerDataManager::ArenaMatchData) {
        engine::Log::Warning("the arena match has no opponent yet; drawing one");
        BackendManager::GetChallenge(PlayerDataManager::GetRating(GameMode::Arena));
    }
    // The list may be empty: the match then has no enemy, and PvpMode::Clock ends it at once.
    if (!PlayerDataManager::ArenaMatchData) return {};
    return {&PlayerDataManager::ArenaMatchData->arenaPayload};
}

engine::Routine ArenaMode::End(TankGame* game, MatchResult result) const {
    return EndArena(game, result);
}

}  // namespace game
