/*
 * Tracks whether the player is signed in to the social platform and passes scores and achievements
 * to it. Initialize may start a silent sign-in, whose outcome reaches the stored flags through
 * Authenticate, while Update compares the sign-in state with what this run has seen. The two flags
 * outlive the run and decide whether the next launch signs in silently.
 */
#include "online/platform_manager.h"

#include <string>

#include "engine/object.h"
#include "engine/platform/social.h"
#include "engine/prefs.h"
#include "online/tank_achievement.h"

namespace game {
namespace {

constexpr std::string_view kExplicitSignOut = "explicitSignOut";
constexpr std::string_view kNoSocialPlatform = "noSocialPlatform";

// Writes only on a change: the flags are looked at every frame.
void StoreFlag(std::string_view key, int value) {
    // A missing key reads as 0, so the HasKey test is what lets a first 0 be written.
    if (!engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key, 0) != value)
        engine::Prefs::SetInt(key, value);
}

}  // namespace

void PlatformManager::Initialize() {
    SetInstance(this);
    if (engine::Prefs::GetInt(kExplicitSignOut, 0) != 1 &&
        engine::Prefs::GetInt(kNoSocialPlatform, 0) != 1)
        SilentSignIn();
}

void PlatformManager::Update() {
    bool signedIn = engine::Social::Platform().IsSignedIn();
    // Tested before the flag is updated below, so a player who was never signed in during this run
    // is not counted as lost.
    if (localUserWasAuthenticated && !signedIn) StoreFlag(kNoSocialPlatform, 1);
    if (signedIn) {
        StoreFlag(kNoSocialPlatform, 0);
        localUserWasAuthenticated = true;
    }
}

void PlatformManager::SilentSignIn() {
    if (engine::Social::Platform().IsSignedIn()) return;
    Authenticate(nullptr, false);
}

void PlatformManager::SignIn(std::function<void()> followUp) {
    // The follow-up runs after a failure too, so the stored flag is cleared only if the platform
    // really reports a signed-in player.
    Authenticate(
        [followUp = std::move(followUp)] {
            if (engine::Social::Platform().IsSignedIn()) engine::Prefs::SetInt(kExplicitSignOut, 0);
            if (followUp) followUp();
        },
        false);
}

void PlatformManager::Authenticate(std::function<void()> followUp, bool onlyOnSuccess) {
    engine::Ref<PlatformManager> self(this);
    engine::Social::Platform().Authenticate(
        [self, followUp = std::move(followUp), onlyOnSuccess](bool success) {
            if (!self) return;  // the answer came after the manager was gone
            // A failed answer while the player is already signed in counts as a success.
            if (!success && !engine::Social::Platform().IsSignedIn()) {
                engine::Prefs::SetInt(kExplicitSignOut, 1);
                if (onlyOnSuccess) return;
            }
            if (followUp) followUp();
        });
}

void PlatformManager::ReportHighscore(int score, std::string_view id) {
    engine::Social::Platform().ReportScore(score, id, nullptr);
}

void PlatformManager::ReportAchievement(AchievementID id) {
    if (id == AchievementID::None) return;
    auto& platform = engine::Social::Platform();
    if (!platform.IsSignedIn()) return;
    // Progress is a percentage, so 100.0 reports the achievement as complete.
    platform.ReportProgress(TankAchievement::GetAchievement(id), 100.0, nullptr);
}

void PlatformManager::ReconnectWithGooglePlay(std::function<void()>, std::function<void()>) {}

}  // namespace game
