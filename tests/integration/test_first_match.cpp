// The main road, headless and under the scripted driver: a fresh data folder,
// the boot, the first run's Adventure battle through to the results, back to
// the main menu; then a second start on the same folder finds the coins,
// experience, best score and stage the match left.
#include <gtest/gtest.h>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "screens/game_end_menu.h"
#include "screens/main_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"

namespace {

using game::GameMode;
using game::LeaderboardID;
using game::MenuController;
using game::PlayerDataManager;
using game::TankGame;

struct Profile {
    int coins, xp, best, stage;
    bool operator==(const Profile&) const = default;
};

Profile Read() {
    return {PlayerDataManager::GetCoins(), PlayerDataManager::GetXP(),
            PlayerDataManager::GetLeaderboardScore(LeaderboardID::Adventure),
            PlayerDataManager::GetCurrentStage()};
}

class FirstMatch : public testsupport::GameTest {
  protected:
    FirstMatch() : GameTest(/*autoplay=*/true) {}
};

TEST_F(FirstMatch, PlaysToTheResultsReturnsToTheMenuAndKeepsTheProgress) {
    BootToMenus();
    ASSERT_TRUE(TankGame::Running) << "the very first run goes straight into a battle";
    EXPECT_EQ(PlayerDataManager::SelectedGameMode, GameMode::Adventure);
    const Profile before = Read();

    // Ten minutes of game time is far more than the scripted driver needs.
    RunUntil([] { return MenuController::IsShown<game::GameEndMenu>(); }, 60 * 60 * 10);
    ASSERT_TRUE(MenuController::IsShown<game::GameEndMenu>());
    Frames(60 * 8);  // the results play out

    const Profile after = Read();
    EXPECT_GT(after.xp, before.xp) << "kills pay experience";
    EXPECT_GT(after.coins, before.coins) << "kills and pickups pay coins";
    EXPECT_GT(after.best, 0);

    auto* results = MenuController::GetMenu<game::GameEndMenu>();
    ASSERT_NE(results, nullptr);
    results->gameOverBackToMainButton->Press();
    // A rank gained shows the promotion first; the next press leaves.
    if (results->promotionContainer && results->promotionContainer->activeSelf())
        results->gameOverBackToMainButton->Press();
    RunUntil([] {
        return !TankGame::Running && !game::LoadingScreen::IsLoading() &&
               MenuController::IsShown<game::MainMenu>();
    });
    EXPECT_FALSE(MenuController::IsShown<game::GameEndMenu>());
    EXPECT_EQ(Read(), after) << "leaving the results changes nothing";

    Restart();
    EXPECT_FALSE(TankGame::Running) << "only the very first run starts in a battle";
    EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());
    EXPECT_EQ(Read(), after);
}

}  // namespace
