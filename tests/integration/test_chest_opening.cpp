// Chests in the whole game, headless on the fake clock. A fresh profile plays
// its first match, comes back to the hub with its adventure chest full,
// opens it there, and a restart shows the same collection. Then the game is
// killed at each step of an opening (no quit, no save: the data folder as it
// was at that moment) and started again on that folder: the chest is opened
// once and its contents are there once; a chest paid for and queued just
// before the kill opens after the restart, paid once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core_scenes.h"
#include "app/menu_scene.h"
#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "screens/chest_popup.h"
#include "screens/game_end_menu.h"
#include "screens/main_menu.h"
#include "screens/new_card_popup.h"
#include "screens/reward_calendar_popup.h"
#include "support/boot_fixture.h"
#include "support/run_state.h"
#include "ui/menu_controller.h"

namespace {

namespace fs = std::filesystem;
using game::ChestPopup;
using game::ChestProgressionType;
using game::MenuController;
using game::Rarity;
using game::TankGame;
using PDM = game::PlayerDataManager;

// What a chest changes in the profile.
struct Collection {
    int coins = 0, gems = 0, opened = 0, progress = 0, queued = 0;
    std::vector<int> cards;
    bool operator==(const Collection&) const = default;
};

Collection Read() {
    Collection c;
    c.coins = PDM::GetCoins();
    c.gems = PDM::GetGems();
    for (int r = 0; r < 4; ++r) c.opened += PDM::GetChestsOpenedCount(static_cast<Rarity>(r));
    c.progress = PDM::GetChestProgress(ChestProgressionType::Adventure);
    c.queued = static_cast<int>(PDM::chestQueue.size());
    for (const game::Tank& t : PDM::Config().tanks) c.cards.push_back(PDM::GetTankCardCount(t));
    return c;
}

std::ostream& operator<<(std::ostream& os, const Collection& c) {
    os << "coins " << c.coins << " gems " << c.gems << " opened " << c.opened << " progress "
       << c.progress << " queued " << c.queued << " cards";
    for (int n : c.cards) os << ' ' << n;
    return os;
}

class ChestGame : public testsupport::GameTest {
  protected:
    explicit ChestGame(bool autoplay = false) : GameTest(autoplay) {}
    void RunFor(float seconds) { Frames(static_cast<int>(seconds * 60) + 1); }
    void TapUntilClosed() {
        for (int i = 0; i < 60 && MenuController::IsShown<ChestPopup>(); ++i) {
            Tap();
            RunFor(1.2f);
        }
        ASSERT_FALSE(MenuController::IsShown<ChestPopup>());
    }
    // The hub on top, the day's calendar (if offered) closed unclaimed.
    game::MainMenu* Hub() {
        RunFor(1);
        MenuController::HideMenu<game::RewardCalendarPopup>();
        Frames(2);
        EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());
        return MenuController::GetMenu<game::MainMenu>();
    }
    // Copies a folder's files with their write times: the save store takes
    // the newer of two equal saves by that time.
    static void CopyFolder(const fs::path& from, const fs::path& to) {
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            const fs::path target = to / fs::relative(entry.path(), from);
            if (entry.is_directory()) {
                fs::create_directories(target);
                continue;
            }
            fs::create_directories(target.parent_path());
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            fs::last_write_time(target, fs::last_write_time(entry.path()));
        }
    }
    // The data folder as it is now.
    fs::path Snapshot(const std::string& name) {
        fs::path to = snapshots_.path() / name;
        fs::create_directories(to);
        CopyFolder(dataDir(), to);
        return to;
    }
    // The process dies: nothing more is written. A new one starts on the
    // data folder as `snapshot` left it.
    void KillAndStartOn(const fs::path& snapshot) {
        engine_.reset();
        for (const auto& entry : fs::directory_iterator(dataDir())) fs::remove_all(entry.path());
        CopyFolder(snapshot, dataDir());
        testsupport::ResetGameRunState();
        engine::Prefs::Reload();
        engine_ = std::make_unique<engine::Engine>();
        game::RegisterCoreScenes();
        game::RegisterMenuScene();
        game::RegisterBattleScenes();
        BootToMenus();
    }

    testsupport::TempDir snapshots_;
};

class ChestWholeGame : public ChestGame {
  protected:
    ChestWholeGame() : ChestGame(/*autoplay=*/true) {}
};

TEST_F(ChestWholeGame, AFreshProfilesFirstChestOpensFromTheHubAndARestartKeepsTheCollection) {
    BootToMenus();
    ASSERT_TRUE(TankGame::Running) << "the very first run goes straight into a battle";
    RunUntil([] { return MenuController::IsShown<game::GameEndMenu>(); }, 60 * 60 * 10);
    Frames(60 * 8);
    // Back to the hub (a press during a roll only finishes the roll).
    auto* results = MenuController::GetMenu<game::GameEndMenu>();
    for (int i = 0; i < 20 && !MenuController::IsShown<game::MainMenu>(); ++i) {
        if (MenuController::IsShown<game::GameEndMenu>())
            results->gameOverBackToMainButton->Press();
        Frames(120);
    }
    RunUntil([] {
        return !TankGame::Running && !game::LoadingScreen::IsLoading() &&
               MenuController::IsShown<game::MainMenu>();
    });
    game::MainMenu* hub = Hub();
    RunFor(4);  // any stars the match earned fly in
    ASSERT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
    ASSERT_TRUE(hub->adventureChest.openable);
    const Collection before = Read();

    hub->adventureChest.button->Press();
    ASSERT_TRUE(MenuController::IsShown<ChestPopup>());
    const Collection granted = Read();
    EXPECT_EQ(granted.opened, before.opened + 1);
    EXPECT_GT(granted.coins, before.coins);
    EXPECT_EQ(granted.progress, before.progress - PDM::Config().GetChestPointsNeeded(
                                                      ChestProgressionType::Adventure));
    TapUntilClosed();
    RunFor(1);
    EXPECT_EQ(Read(), granted) << "the opening shows what was granted and grants nothing more";
    EXPECT_FALSE(hub->adventureChest.openable);

    Restart();
    EXPECT_EQ(Read(), granted);
    RunFor(2);
    EXPECT_FALSE(MenuController::IsShown<ChestPopup>()) << "nothing left to open";
}

TEST_F(ChestGame, AKillAtAnyStepOfTheOpeningLeavesTheChestOpenedOnceWithItsContentsOnce) {
    BootToMenus();
    Restart();
    game::MainMenu* hub = Hub();
    const int need = PDM::Config().GetChestPointsNeeded(ChestProgressionType::Adventure);
    PDM::SetChestProgress(ChestProgressionType::Adventure, need);
    PDM::AddGems(500, false);
    game::TankPrefs::Save();
    hub->UpdatePlayMenu(true);
    const Collection before = Read();

    // The opening, with the data folder kept at each step and what a new
    // start on it must find.
    struct Step {
        std::string name;
        fs::path folder;
        Collection expected;
    };
    std::vector<Step> steps;
    hub->adventureChest.button->Press();
    ASSERT_TRUE(MenuController::IsShown<ChestPopup>());
    const Collection granted = Read();
    ASSERT_EQ(granted.opened, before.opened + 1);
    ASSERT_EQ(granted.progress, 0);
    ASSERT_EQ(granted.queued, 0);
    ChestPopup* popup = MenuController::GetMenu<ChestPopup>();
    auto keep = [&](const std::string& name) {
        steps.push_back({name, Snapshot(std::to_string(steps.size())), Read()});
        EXPECT_EQ(steps.back().expected, granted) << name << ": the opening changes nothing";
    };
    keep("at once");
    for (auto [name, seconds] :
         {std::pair{"still", 0.3f}, std::pair{"winding up", 0.8f}, std::pair{"burst", 0.5f},
          std::pair{"first card", 1.1f}, std::pair{"reveal", 0.4f}}) {
        RunFor(seconds);
        keep(name);
    }
    Tap();
    RunFor(1.0f);
    keep("doubling");
    RunFor(2.0f);
    ASSERT_TRUE(popup->doubleRewardingDone);
    if (!popup->newCards.empty()) {
        Tap();
        RunFor(0.2f);
        ASSERT_TRUE(MenuController::IsShown<game::NewCardPopup>());
        keep("new tank");
        while (!popup->newCards.empty() || MenuController::IsShown<game::NewCardPopup>()) {
            Tap();
            RunFor(0.7f);
        }
    }
    // Another chest bought: paid and queued in one save, killed before it opens.
    const int price = PDM::Config().GetChestDiscountPrice(0, popup->currentRarity);
    ASSERT_TRUE(popup->openAnotherContainer->activeSelf());
    popup->openAnotherButton->Press();
    ASSERT_EQ(PDM::GetGems(), granted.gems - price);
    const fs::path bought = Snapshot("bought");
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<ChestPopup>());
    TapUntilClosed();
    RunFor(1);
    steps.push_back({"both closed", Snapshot(std::to_string(steps.size())), Read()});

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        KillAndStartOn(step.folder);
        RunFor(2);
        EXPECT_FALSE(MenuController::IsShown<ChestPopup>()) << "nothing opens again";
        EXPECT_EQ(Read(), step.expected);
    }

    // Killed between paying for another chest and its opening: it opens after
    // the restart, from the hub, paid once and granted once.
    KillAndStartOn(bought);
    RunUntil([] { return MenuController::IsShown<ChestPopup>(); }, 300);
    const game::ChestRewards second = MenuController::GetMenu<ChestPopup>()->currentChestRewards;
    const Collection reopened = Read();
    EXPECT_EQ(reopened.opened, granted.opened + 1);
    EXPECT_EQ(reopened.queued, 0);
    EXPECT_EQ(reopened.gems, granted.gems - price + second.gems);
    EXPECT_EQ(reopened.coins, granted.coins + second.coins);
    TapUntilClosed();
    EXPECT_EQ(Read(), reopened);
    Restart();
    EXPECT_EQ(Read(), reopened);
}

}  // namespace
