// Boots the real application headless on the fake clock: the boot scene logs
// in, "Loading" replaces it, the managers start in order, the profile loads
// "Menu" and the first reload ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core_scenes.h"
#include "app/main_manager.h"
#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "sdk/zelto_init.h"
#include "support/boot_fixture.h"

using namespace engine;

namespace {

using Boot = testsupport::BootTest;

// Looks for the whole line, not a part of it, and gives the first match or -1 when there is none.
int IndexOf(const LogCapture& log, const std::string& line) {
    const auto& lines = log.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == line) return static_cast<int>(i);
    return -1;
}

TEST_F(Boot, StartUpRunsInOrderAndReachesTheMenus) {
    // The capture has to exist before the boot, or the earliest start-up lines would be lost.
    LogCapture log;
    BootToMenus();
    EXPECT_TRUE(game::ZeltoInit::IsLogin);
    EXPECT_NE(SceneManager::GetSceneByName("Loading"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Boot"), nullptr) << "Loading replaced the boot scene";
    EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr);
    EXPECT_TRUE(game::PlayerDataManager::IsInitialized);
    EXPECT_TRUE(game::TankPrefs::IsInitialized());
    ASSERT_TRUE(game::MainManager::IsMainMenuActive);

    // The profile is through its start-up (it does not wait for a reload that
    // has not begun) before the loading screen's first reload starts.
    const std::vector<std::string> order = {"sdk初始化成功",
                                            "登录成功",
                                            "zyq log PlayerDataManager.InitStart",
                                            "zyq log PlayerDataManager.Init",
                                            "zyq log PlayerDataManager.Init Success0",
                                            "zyq log PlayerDataManager.Init Success1",
                                            "zyq log start 000",
                                            "zyq log loading start",
                                            "zyq log start 222",
                                            "zyq log start ddd",
                                            "zyq log start kkk"};
    // Starting at -1 lets the first step sit at index 0. Each step must then lie after the one
    // before: indexes 4, 9, 7 fail at the third, because 7 is not greater than 9. Other log lines
    // may stand between the steps.
    int last = -1;
    for (const auto& step : order) {
        int at = IndexOf(log, step);
        ASSERT_GE(at, 0) << "missing: " << step;
        EXPECT_GT(at, last) << "out of order: " << step;
        last = at;
    }
}

// Relies on the fixture's clean run state: with a profile that had already been played, the
// first-run branch would not be taken.
TEST_F(Boot, FirstRunGoesStraightIntoABattleBehindTheOverlay) {
    BootToMenus();
    // The very first run on this device: the first reload chains a second one
    // that starts an Adventure match and agrees to the privacy policy.
    EXPECT_TRUE(game::TankGame::Running);
    EXPECT_EQ(game::PlayerDataManager::SelectedGameMode, game::GameMode::Adventure);
    EXPECT_TRUE(game::PlayerDataManager::IsFirstTimeUser);
    EXPECT_EQ(game::TankPrefs::GetInt("privacyPolicyAgreed", 0), 1);
    EXPECT_FALSE(game::LoadingScreen::IsLoading());
}

TEST_F(Boot, ReloadIsDroppedWhileOneRunsAndKeepsItsFinish) {
    BootToMenus();
    // Separate counters show which callback ran: the reload in progress calls its own once, and
    // the call made meanwhile is dropped together with its callback rather than queued.
    int first = 0, second = 0;
    game::LoadingScreen::ReloadGame([&] { ++first; });
    ASSERT_TRUE(game::LoadingScreen::IsLoading());
    game::LoadingScreen::ReloadGame([&] { ++second; });
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(Boot, ReloadStaysUpOneSecondAndRestoresTimeScale) {
    BootToMenus();
    // Game clock at a standstill: the whole second is waited in real time.
    Time::SetTimeScale(0);
    // Taken before the reload begins, so the difference covers its whole stay. Game time cannot be
    // used here because its scale is 0.
    float realStart = Time::realtimeSinceStartup();
    game::LoadingScreen::ReloadGame(nullptr);
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    EXPECT_GE(Time::realtimeSinceStartup() - realStart, 1.0f);
    // The reload itself must put the scale back to 1; nothing in this test does so after setting
    // it to 0.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace

#include "app/main_manager.h"
#include "engine/datetime.h"
#include "sdk/ads_manager.h"

namespace {

// Follows an Arena reload that has nobody to play against: it asks for an opponent, holds the
// loading screen with a cancel button, and on cancelling ends the match and returns without
// loading "Game".
TEST_F(Boot, ArenaReloadWaitsForAnOpponentUntilCancelled) {
    BootToMenus();
    std::vector<std::string> hidden;
    // Records each menu name the loading screen asks to hide, so the test can look for
    // "GarageMenu" afterwards.
    game::LoadingScreen::HideMenuByName = [&](const char* name) { hidden.push_back(name); };
    int asked = 0;
    game::LoadingScreen::RequestChallenge = [&](int) { ++asked; };
    // These three settings together make the reload wait: Arena mode, no match data, and a battle
    // marked as running.
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Arena;
    game::PlayerDataManager::ArenaMatchData.reset();
    game::TankGame::Running = true;
    game::LoadingScreen::ReloadGame(nullptr);
    Frames(30);
    ASSERT_TRUE(game::LoadingScreen::IsLoading()) << "no opponent yet";
    // The button and the request count tell waiting for an opponent apart from an ordinary reload
    // that is simply still on screen.
    EXPECT_TRUE(game::LoadingScreen::instance()->overlay.cancelButton);
    EXPECT_GT(asked, 0);
    game::LoadingScreen::instance()->CancelWaitingForOpponent();
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    EXPECT_FALSE(game::TankGame::Running);
    EXPECT_EQ(game::PlayerDataManager::SelectedGameMode, game::GameMode::Arena)
        << "the PvP mode stays selected";
    // Only the presence of "GarageMenu" matters; other menus may be hidden too, in whatever order.
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), "GarageMenu"), hidden.end());
    EXPECT_EQ(SceneManager::GetSceneByName("Game"), nullptr);
    // The hooks are static and hold references to this test's locals, so they must not outlive it.
    game::LoadingScreen::HideMenuByName = nullptr;
    game::LoadingScreen::RequestChallenge = nullptr;
}

// Brackets the time limit from both sides: a resume after 9 minutes must close nothing, one after
// 11 minutes must close the online screens.
TEST_F(Boot, ResumeAfterElevenMinutesClosesTheOnlineScreens) {
    BootToMenus();
    // A precondition: the resumes below must count as returns to a running app, not as part of its
    // start.
    ASSERT_FALSE(game::PlayerDataManager::AppJustStarted);
    std::vector<std::string> hidden;
    game::MainManager::HideMenuByName = [&](const char* name) { hidden.push_back(name); };
    // Setting the pause moment back stands for the long absence, so no frames need to run. Passing
    // false to SendApplicationPause signals the resume.
    game::AdsManager::ApplicationPausedAt =
        engine::DateTime::Now() - engine::TimeSpan::FromMinutes(9);
    eng().SendApplicationPause(false);
    EXPECT_TRUE(hidden.empty());
    game::AdsManager::ApplicationPausedAt =
        engine::DateTime::Now() - engine::TimeSpan::FromMinutes(11);
    eng().SendApplicationPause(false);
    // The whole list is compared, so the order counts and a name hidden twice or an extra one
    // would fail.
    EXPECT_EQ(hidden, (std::vector<std::string>{"LeaderboardPopup", "EventMenu", "GarageMenu"}));
    game::MainManager::HideMenuByName = nullptr;
}

}  // namespace

#include "online/social_popups.h"
#include "ui/menu_controller.h"

namespace {

TEST_F(Boot, FacebookPromptMarksItselfAskedWhenFirstShown) {
    BootToMenus();
    // The flag must start at 0, or the check for 1 below would prove nothing about showing the
    // prompt.
    ASSERT_EQ(game::TankPrefs::GetInt("facebookAsked", 0), 0);
    ASSERT_NE(game::MenuController::ShowMenu<game::FacebookPopup>(), nullptr);
    Frames(2);
    EXPECT_EQ(game::TankPrefs::GetInt("facebookAsked", 0), 1);
    // This asks only that the popup can be found, not that it is on screen.
    EXPECT_NE(game::MenuController::GetMenu<game::GameCenterPopup>(), nullptr);
}

}  // namespace
