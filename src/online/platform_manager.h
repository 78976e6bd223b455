#pragma once
// The device's social platform as the game sees it: two sign-in flags kept
// in the engine preferences, best scores reported to leaderboards and earned
// achievements reported once the platform has signed the player in.
//
// Preferences (int, 0 when absent):
//   "explicitSignOut"   1 after a sign-in attempt failed; 0 after an explicit
//                       sign-in succeeded. While 1, launches skip the silent sign-in.
//   "noSocialPlatform"  1 after a signed-in player was seen signed out during
//                       a run; 0 while a signed-in player is seen.
#include <functional>
#include <string_view>

#include "core/game_types.h"
#include "core/manager.h"

namespace game {

class PlatformManager : public Manager<PlatformManager> {
  public:
    // The local player was seen signed in during this run.
    bool localUserWasAuthenticated = false;
    // A sign-in started from the cloud dialog is under way; nothing sets it
    // here, the cloud-save handling reads and clears it.
    static inline bool ReconnectingWithGooglePlay = false;

    // Becomes the instance; unless either flag above is 1, starts the silent
    // sign-in. The start-up manager calls it first.
    void Initialize();
    // Watches the player's sign-in state.
    void Update() override;

    // Reports `score` to the leaderboard `id`, signed in or not; the answer is ignored.
    static void ReportHighscore(int score, std::string_view id);
    // Reports the achievement complete when it is not None and the player is
    // signed in; otherwise does nothing.
    static void ReportAchievement(AchievementID id);
    // Does nothing and calls neither action.
    static void ReconnectWithGooglePlay(std::function<void()> onSuccess,
                                        std::function<void()> onFailure);

    // The explicit sign-in: like the silent one, and a success stores
    // "explicitSignOut" = 0. Nothing in the game starts it.
    void SignIn(std::function<void()> followUp);

  private:
    void SilentSignIn();
    // Asks the platform; when it answers, a failure while still signed out
    // stores "explicitSignOut" = 1 and, if `onlyOnSuccess`, ends there; every
    // other answer runs `followUp` (if any).
    void Authenticate(std::function<void()> followUp, bool onlyOnSuccess);
};

}  // namespace game
