// A weekly event run end to end, headless under the scripted driver, against
// the loopback game server: the hub unlocks the event, a run is bought, event
// matches are played from the event screen through the garage until the run
// is over (at least three), the wins are recorded on the server and in the
// run, the end-of-run offer is claimed, and the rewards are still in the
// profile after a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/datetime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "online/event_run.h"
#include "screens/chest_popup.h"
#include "screens/event_menu.h"
#include "screens/event_popups.h"
#include "screens/game_end_menu.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "screens/reward_calendar_popup.h"
#include "support/boot_fixture.h"
#include "support/test_event_backend.h"
#include "support/test_game_server.h"
#include "ui/menu_controller.h"

namespace {

using game::EventMenu;
using game::EventRun;
using game::MenuController;
using game::TankGame;
using PDM = game::PlayerDataManager;

// What the event's rewards change in the profile.
struct Profile {
    int coins = 0, gems = 0, opened = 0, queued = 0;
    bool operator==(const Profile&) const = default;
};

Profile Read() {
    Profile p;
    p.coins = PDM::GetCoins();
    p.gems = PDM::GetGems();
    for (int r = 0; r < 4; ++r) p.opened += PDM::GetChestsOpenedCount(static_cast<game::Rarity>(r));
    p.queued = static_cast<int>(PDM::chestQueue.size());
    return p;
}

std::ostream& operator<<(std::ostream& os, const Profile& p) {
    return os << "coins " << p.coins << " gems " << p.gems << " opened " << p.opened << " queued "
              << p.queued;
}

int64_t UnixNow() {
    return (engine::DateTime::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks) /
           engine::TimeSpan::TicksPerSecond;
}

class EventRunFlow : public testsupport::GameTest {
  protected:
    EventRunFlow() : GameTest(/*autoplay=*/true) {}

    void SetUp() override {
        GameTest::SetUp();
        backend.OpenAround(UnixNow());
        game::ChallengeStripped rival;
        rival.name = "Rook";
        rival.tankId = "tank0";
        rival.countryCode = "DE";
        backend.With([&](auto& s) {
            s.opponents = {rival};
            // A run starts three wins short of the track's end, so that a
            // few matches finish it.
            s.freshRunWins = 12;
        });
        server.Use();
    }

    // Frames with a little real time for the server's answers.
    bool Pump(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frames(1);
            if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Opens the event screen from the hub and waits for its run and rewards.
    void OpenEvent(EventMenu*& menu) {
        menu = nullptr;
        auto* hub = MenuController::GetMenu<game::MainMenu>();
        ASSERT_NE(hub, nullptr);
        if (!MenuController::IsShown<EventMenu>()) {
            ASSERT_TRUE(Pump([] { return MenuController::IsShown<game::MainMenu>(); }, 600));
            if (MenuController::IsShown<game::RewardCalendarPopup>())
                MenuController::HideMenu<game::RewardCalendarPopup>();
            hub->eventMainButton->onClick.Invoke();
        }
        ASSERT_TRUE(Pump([] { return MenuController::IsShown<EventMenu>(); }, 600));
        auto* shown = MenuController::GetMenu<EventMenu>();
        ASSERT_TRUE(Pump([&] { return shown->runLoadingDone() && shown->rewardsSet; }, 1200));
        menu = shown;
    }

    testsupport::TestGameServer server;
    testsupport::TestEventBackend backend{server};
};

TEST_F(EventRunFlow, BuyPlayUntilTheRunEndsClaimAndKeepTheRewards) {
    BootToMenus();
    Restart();  // past the first run's own battle
    // A seasoned player: the tank well above the week's level-one rival,
    // so that the run is won match by match.
    const game::Tank& mine = PDM::Config().tanks[PDM::GetSelectedTank()];
    PDM::SetTankUpgradeLevel(mine, 8);
    backend.With([&](auto& s) { s.opponents[0].tankId = mine.id; });
    auto* hub = MenuController::GetMenu<game::MainMenu>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(Pump([&] { return hub->eventActiveContainer->gameObject()->activeSelf(); }, 1200));

    PDM::AddGems(200, false);
    EventMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenEvent(menu));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->buyButton->gameObject()->activeSelf()) << "no run yet";
    const int gems = PDM::GetGems();
    menu->BuyRun();
    ASSERT_TRUE(Pump(
        [&] { return backend.Snapshot().runsStarted == 1 && EventRun::CurrentWins == 12; }, 1200));
    EXPECT_EQ(PDM::GetGems(), gems - PDM::Config().eventRerunCost.amount);

    int matches = 0;
    while (EventRun::CurrentWins < 15 && EventRun::CurrentLosses < 3 && matches < 8) {
        ASSERT_TRUE(Pump([&] { return menu->playButton->gameObject()->activeSelf(); }, 600));
        menu->playButton->onClick.Invoke();
        ASSERT_TRUE(Pump([] { return MenuController::IsShown<game::GarageMenu>(); }, 600));
        MenuController::GetMenu<game::GarageMenu>()->playButton->Press();
        ASSERT_TRUE(
            Pump([] { return TankGame::Running && !game::LoadingScreen::IsLoading(); }, 60 * 60));
        EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::Event);
        // The match, to its end (a minute and a half of play at most).
        int played = 0;
        ASSERT_TRUE(Pump(
            [&] {
                ++played;
                return MenuController::IsShown<game::GameEndMenu>();
            },
            60 * 150));
        ++matches;
        EXPECT_GT(played, 120) << "match " << matches << " was played, not skipped";
        ASSERT_TRUE(Pump(
            [&] { return static_cast<int>(backend.Snapshot().results.size()) == matches; }, 600));
        const auto run = backend.Snapshot().run;
        ASSERT_TRUE(Pump([&] { return EventRun::CurrentWins == run.wins; }, 600));
        EXPECT_EQ(EventRun::CurrentLosses, run.losses);
        // Back to the menus (a press may only finish the score roll or
        // show a promotion first), and into the event again.
        ASSERT_TRUE(Pump(
            [] {
                if (game::LoadingScreen::IsLoading()) return false;
                auto* end = MenuController::GetMenu<game::GameEndMenu>();
                if (end && MenuController::IsShown<game::GameEndMenu>()) end->ReturnAction();
                return !TankGame::Running && !MenuController::IsShown<game::GameEndMenu>() &&
                       (MenuController::IsShown<game::MainMenu>() ||
                        MenuController::IsShown<EventMenu>());
            },
            60 * 60))
            << "back at the hub after match " << matches;
        ASSERT_NO_FATAL_FAILURE(OpenEvent(menu));
        ASSERT_NE(menu, nullptr);
    }
    EXPECT_GE(matches, 3);
    const auto state = backend.Snapshot();
    EXPECT_TRUE(state.run.wins >= 15 || state.run.losses >= 3);
    int wins = 0;
    for (auto r : state.results) wins += r == game::MatchResult::Win;
    EXPECT_GE(wins, 1);
    EXPECT_EQ(state.run.wins, 12 + wins) << "every win is on the server";

    // The end of the run offers what it reached, and the claim grants it.
    const auto pending = testsupport::TestEventBackend::PendingRewards(state);
    ASSERT_FALSE(pending.empty());
    ASSERT_TRUE(Pump([] { return MenuController::IsShown<game::UnclaimedRewardsPopup>(); }, 600));
    int coins = 0, gemsWon = 0, chests = 0;
    for (const auto& mail : pending) {
        const auto type = static_cast<game::RewardType>(mail.reward.type);
        if (type == game::RewardType::Coin) coins += mail.reward.amount;
        if (type == game::RewardType::Gem) gemsWon += mail.reward.amount;
        if (type == game::RewardType::Chest) chests += mail.reward.amount;
    }
    const Profile before = Read();
    MenuController::GetMenu<game::UnclaimedRewardsPopup>()->Claim();
    ASSERT_TRUE(Pump([] { return !MenuController::IsShown<game::UnclaimedRewardsPopup>(); }, 600));
    EXPECT_EQ(backend.Snapshot().claims, 1);
    // The chests open on the hub, one after another; their own contents
    // come on top of the track's currencies.
    ASSERT_TRUE(Pump(
        [this] {
            if (MenuController::IsShown<game::ChestPopup>()) Tap();
            return PDM::chestQueue.empty() && !MenuController::IsShown<game::ChestPopup>();
        },
        60 * 120));
    const Profile after = Read();
    EXPECT_GE(after.coins, before.coins + coins);
    EXPECT_GE(after.gems, before.gems + gemsWon);
    EXPECT_EQ(after.opened, before.opened + chests);

    // All of it was saved: a restart finds the same profile.
    Restart();
    EXPECT_EQ(Read(), after);
}

}  // namespace
