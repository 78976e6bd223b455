#pragma once
// The end of an event match, once the battle has stopped its tanks: the
// run's counters move on, the results screen shows the run, and the result
// goes to the server, whose answer becomes the run the event screen shows.
#include <vector>

#include "core/backend_protocol.h"
#include "core/challenge.h"
#include "core/match_result.h"
#include "screens/game_end_menu.h"

namespace game {

struct Tank;
class TankGame;

// The player's stripped set-up as the event result carries it, with the
// tank the player fought in.
ChallengeStripped PlayerEventRecord(const Tank* playerTank);

// `stats` are the player cards of the match, in slot order.
void EndEventMatch(const Tank* playerTank, MatchResult result,
                   const std::vector<GameEndMenu::ArenaGameOverStats>& stats);

// Makes the event screens the end of every event match of `battle`.
void RegisterEventMatchSeams(TankGame& battle);

// The server's answer to the result: the run when it is taken, else one
// error line ("code: message", the message cut and made printable).
void OnEventResultPosted(const PostEventResultResponse& response);

}  // namespace game
