/*
 * Copies the server's counters for an event run into the shared EventRun state and resets that
 * state.
 */
#include "online/event_run.h"

#include <algorithm>

namespace game {

void EventRun::HandleActiveRun(const FetchActiveRunResponse& response) {
    // For example, 1500 wins are kept as 1000 and -3 as 0.
    auto bounded = [](int n) { return std::clamp(n, 0, kMaxCount); };
    CurrentWins = bounded(response.winCount);
    CurrentLosses = bounded(response.lossCount);
    HighestWins = bounded(response.rewardsClaimed);
    VipHighestWins = bounded(response.vipRewardsClaimed);
    CurrentWinStreak = bounded(response.winStreak);
    if (onActiveRun) onActiveRun();
}

// The onActiveRun callback stays in place.
void EventRun::Reset() {
    CurrentWins = CurrentLosses = CurrentWinStreak = HighestWins = VipHighestWins = 0;
    AnimateWin = AnimateDefeat = false;
}

}  // namespace game
