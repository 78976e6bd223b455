/*
 * Asks the server for an event opponent, sending the run's wins and losses and the player's power
 * level; IsRequestingChallenge stays true until an answer, an error or the offline path settles
 * it.
 */
#include "core/player_data_manager.h"
#include "engine/log.h"
#include "online/backend_manager.h"
#include "online/event_run.h"

namespace game {

void BackendManager::GetEventOpponent() {
    // Old match data is cleared first, so an opponent left from an earlier request cannot pass for
    // the new answer.
    PlayerDataManager::ArenaMatchData.reset();
    PlayerDataManager::ArenaMultiMatchData.reset();
    IsRequestingChallenge = true;
    EventOpponentRequest request;
    request.winCount = EventRun::CurrentWins;
    request.lossCount = EventRun::CurrentLosses;
    request.powerLevel = PlayerDataManager::GetPowerLevel();
    if (!IsConnected()) {
        // Nobody will answer: the loading screen draws an opponent itself
        // instead of waiting for ever.
        Build(request);
        IsRequestingChallenge = false;
        return;
    }
    EventOpponentResponse response;
    Build<EventOpponentRequest, EventOpponentResponse>(
        request, response, [](const EventOpponentResponse& answer) {
            if (answer.error == BackendError::Ok && !answer.payload.empty()) {
                PlayerDataManager::ArenaMatchData =
                    ArenaMatchData{answer.payload.front().UnStrip()};
            } else {
                engine::Log::Warningf("backend: no event opponent (error {}); one is drawn",
                                      static_cast<int>(answer.error));
            }
            // Lowered last, once the opponent is stored, and on errors too, so that a waiting
            // reader is released.
            IsRequestingChallenge = false;
        });
}

}  // namespace game
