// The whole game headless under the scripted driver, in the first run's
// Adventure battle: a destroyed tank is offered its revive; letting the offer
// run out brings the results, paying for it brings the tank back to play on
// (and a second death goes straight to the results); leaving from the pause
// menu returns to the main menu and keeps what the profile has.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/native_bridge.h"
#include "engine/platform/analytics.h"
#include "engine/settings.h"
#include "engine/simulated_ads_native.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu.h"
#include "screens/main_menu.h"
#include "screens/pause_menu.h"
#include "screens/revive_popup.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMode;
using game::MenuController;
using game::PlayerDataManager;
using game::TankGame;

// Flattens an event to its name and the values of its text parameters, parted by spaces and
// without their keys. FirstTime with Progress set to ResignedToMain becomes "FirstTime
// ResignedToMain", the line the pause menu test looks for. Numbers, flags and enums are left out.
class Events : public engine::AnalyticsSink {
  public:
    explicit Events(std::vector<std::string>& out) : out_(out) {}
    void LogEvent(std::string_view name, const engine::AnalyticsParams& params) override {
        std::string line(name);
        for (const auto& [key, value] : params)
            if (auto* s = std::get_if<std::string>(&value)) line += " " + *s;
        out_.push_back(line);
    }

  private:
    // The vector belongs to the test, which still reads it after the sink itself has been handed
    // over to Analytics.
    std::vector<std::string>& out_;
};

class ReviveMatch : public testsupport::GameTest {
  protected:
    ReviveMatch() : GameTest(/*autoplay=*/true) {}

    // Into the first run's battle, a few seconds of play in.
    TankGame* Battle() {
        BootToMenus();
        EXPECT_TRUE(TankGame::Running);
        // Running can be true before the player's tank exists, so the wait is for the tank. ASSERT
        // macros need a void function; the callers therefore check the returned pointer
        // themselves.
        RunUntil([] { return TankGame::instance && TankGame::instance->playerTankContainer; });
        Frames(60 * 3);
        return TankGame::instance.get();
    }
    // Only sets the health. The game acts on it in later frames, so callers wait for the offer or
    // the results afterwards. A failed ASSERT in here leaves this helper, not the test that called
    // it.
    void Destroy(TankGame* battle) {
        ASSERT_TRUE(battle->playerTankContainer);
        battle->playerTankContainer->CurrentHealth = 0;
    }
    static bool Offered() { return MenuController::IsShown<game::RevivePopup>(); }
    static bool Results() { return MenuController::IsShown<game::GameEndMenu>(); }
};

TEST_F(ReviveMatch, AnOfferLeftToRunOutEndsInTheResults) {
    TankGame* battle = Battle();
    ASSERT_NE(battle, nullptr);
    Destroy(battle);
    RunUntil(Offered, 300);
    // Game time runs on while the offer is up, so the difference measures how long it stood. The
    // 0.2 allows for seeing the offer come and go only between frames.
    const float shownAt = engine::Time::time();
    RunUntil([] { return !Offered(); }, 60 * 10);
    EXPECT_NEAR(engine::Time::time() - shownAt, battle->Vars().reviveTime, 0.2f);
    // An offer that was made counts as tried even when nobody took it; only a revive that was
    // accepted counts as used.
    EXPECT_TRUE(battle->ReviveTried);
    EXPECT_FALSE(battle->ReviveUsed);
    RunUntil(Results, 60 * 5);
    EXPECT_FALSE(TankGame::Running);
}

TEST_F(ReviveMatch, ARevivePaidInGemsPlaysOnAndTheSecondDeathGetsNoOffer) {
    TankGame* battle = Battle();
    ASSERT_NE(battle, nullptr);
    const int cost = battle->Vars().reviveCost;
    // The grant covers the price whatever the profile held, and the balance is read after it, so
    // the payment shows as exactly the cost.
    PlayerDataManager::AddGems(cost + 5, false);
    const int gems = PlayerDataManager::GetGems();
    // The revived tank is a new container. Keeping the old one lets the wait below tell the two
    // apart.
    engine::Ref<game::TankContainer> wreck = battle->playerTankContainer;
    Destroy(battle);
    RunUntil(Offered, 300);
    Frames(60);
    game::RevivePopup::instance()->reviveCoinsButton->Press();
    // No frame runs between the press and this check: the gems are taken in the press itself,
    // while the new tank may come later.
    EXPECT_EQ(PlayerDataManager::GetGems(), gems - cost);
    RunUntil([&] {
        return battle->playerTankContainer && battle->playerTankContainer != wreck &&
               battle->playerTankContainer->CurrentHealth > 0;
    });
    EXPECT_TRUE(battle->AllLivesUsed);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_TRUE(MenuController::IsShown<game::GameMenu>());

    // It plays on.
    Frames(60 * 10);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_FALSE(Results());
    ASSERT_TRUE(battle->playerTankContainer);
    EXPECT_GT(battle->playerTankContainer->CurrentHealth, 0);

    // The second death: no offer, the results after a moment.
    Destroy(battle);
    bool offered = false;
    // The flag is updated at each poll and stays set, so an offer that came and went before the
    // results is caught as well. Looking only at the end would miss it.
    RunUntil(
        [&] {
            offered = offered || Offered();
            return Results();
        },
        60 * 8);
    EXPECT_FALSE(offered);
    EXPECT_EQ(PlayerDataManager::GetGems(), gems - cost);
}

// The developer setting for simulated ads: the offer has its video, and a
// video watched to its end brings the tank back.
class ReviveMatchWithAds : public ReviveMatch {
  protected:
    void SetUp() override {
        ReviveMatch::SetUp();
        engine::Settings::Set("dev.simulatedAds", true);
    }
    void TearDown() override {
        // Switched off again while the engine is still up, so that tests which expect no ads are
        // not affected.
        engine::Settings::Set("dev.simulatedAds", false);
        ReviveMatch::TearDown();
    }
};

TEST_F(ReviveMatchWithAds, AVideoWatchedToItsEndRevives) {
    TankGame* battle = Battle();
    ASSERT_NE(battle, nullptr);
    // Makes sure the setting took effect. The pointer form of the cast gives null on another
    // platform object, so the test stops here instead of waiting for a video.
    ASSERT_NE(
        dynamic_cast<engine::SimulatedAdsNative*>(&engine::NativeBridge::Current().platform()),
        nullptr);
    const int gems = PlayerDataManager::GetGems();
    Destroy(battle);
    RunUntil(Offered, 300);
    game::RevivePopup* popup = game::RevivePopup::instance();
    ASSERT_TRUE(popup->reviveAdsButton->gameObject()->activeSelf());
    popup->reviveAdsButton->Press();
    RunUntil(
        [&] {
            // AllLivesUsed shows that the revive was spent; health above zero then shows that the
            // tank is back.
            return battle->AllLivesUsed && battle->playerTankContainer &&
                   battle->playerTankContainer->CurrentHealth > 0;
        },
        60 * 10);
    EXPECT_TRUE(battle->ReviveUsed);
    EXPECT_EQ(PlayerDataManager::GetGems(), gems);
    Frames(60 * 5);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_FALSE(Results());
}

TEST_F(ReviveMatch, LeavingFromThePauseMenuGoesHomeAndKeepsTheProfile) {
    std::vector<std::string> events;
    engine::Analytics::SetSink(std::make_unique<Events>(events));
    TankGame* battle = Battle();
    ASSERT_NE(battle, nullptr);
    Frames(60 * 5);
    // Read just before the pause, so anything play has already put into the profile is part of the
    // baseline.
    const int coins = PlayerDataManager::GetCoins(), gems = PlayerDataManager::GetGems(),
              xp = PlayerDataManager::GetXP();

    game::GameMenu::instance()->pauseButton->Press();
    ASSERT_TRUE(MenuController::IsShown<game::PauseMenu>());
    const float gameTime = engine::Time::time();
    Frames(60);
    // Compared exactly: frames go on under the pause menu, but game time must not move at all.
    EXPECT_EQ(engine::Time::time(), gameTime);
    game::PauseMenu::instance()->pauseBackToMainButton->Press();
    // The battle stops running within the press. The scene change takes longer, hence the wait for
    // the loading screen to go and the hub to show.
    EXPECT_FALSE(TankGame::Running);
    EXPECT_EQ(PlayerDataManager::SelectedGameMode, GameMode::Adventure);
    EXPECT_FALSE(MenuController::IsShown<game::GameMenu>());
    RunUntil([] {
        return !game::LoadingScreen::IsLoading() && MenuController::IsShown<game::MainMenu>();
    });
    EXPECT_FALSE(Results());
    EXPECT_FALSE(TankGame::instance);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(PlayerDataManager::GetCoins(), coins);
    EXPECT_EQ(PlayerDataManager::GetGems(), gems);
    EXPECT_EQ(PlayerDataManager::GetXP(), xp);
    EXPECT_NE(std::find(events.begin(), events.end(), "FirstTime ResignedToMain"), events.end());

    Restart();
    EXPECT_FALSE(TankGame::Running);
    EXPECT_EQ(PlayerDataManager::GetCoins(), coins);
    EXPECT_EQ(PlayerDataManager::GetXP(), xp);
}

}  // namespace
