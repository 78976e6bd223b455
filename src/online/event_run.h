#pragma once
// The player's run of the weekly event as the game knows it: written by the
// battle after an event match and by the server's run answers, read by the
// event screens, the main menu's event panel and the opponent request.
#include <functional>

#include "core/backend_protocol.h"

namespace game {

struct EventRun {
    static inline int CurrentWins = 0;
    static inline int CurrentLosses = 0;  // the run ends at 3
    static inline int CurrentWinStreak = 0;
    static inline int HighestWins = 0;     // highest win count whose normal rewards were claimed
    static inline int VipHighestWins = 0;  // the same for the subscriber track
    // The last event match was won or lost and is still to be animated.
    static inline bool AnimateWin = false;
    static inline bool AnimateDefeat = false;

    // No server answer is believed beyond this many wins or defeats.
    static constexpr int kMaxCount = 1000;

    // Takes the counters of a run answer, each bounded to 0..kMaxCount (a
    // server's numbers are not trusted further), then tells `onActiveRun`.
    static void HandleActiveRun(const FetchActiveRunResponse& response);
    // The event screen's marks follow a run answer; filled by the screen.
    static inline std::function<void()> onActiveRun;

    // Everything back to a fresh start (tests).
    static void Reset();
};

}  // namespace game
