/*
 * Closes an event match on the event's own screen, after taking the controls away and stopping the
 * arena AI; EndArena, with its rating and streak changes, is not run.
 */
#include "battle/modes/event_mode.h"

#include "battle/ai_controller.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"

namespace game {

engine::Routine EventMode::End(TankGame* game, MatchResult result) const {
    game->RemovePlayerControllers();
    if (game->aiController) game->aiController->Disable();
    if (game->screens.eventMatchEnded) game->screens.eventMatchEnded(result);
    PlayerDataManager::PvpGamePlayed();
    co_return;
}

}  // namespace game
