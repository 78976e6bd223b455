// The first run's Adventure stage under the scripted driver with a fixed
// seed, headless through the whole game: it clears the stage (the quota, then
// the boss), and while the boss is fought its health bar follows the damage.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "engine/random.h"
#include "engine/ui/image.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace {

using game::MenuController;
using game::TankGame;

class FirstStage : public testsupport::GameTest {
  protected:
    FirstStage() : GameTest(/*autoplay=*/true) {}
};

TEST_F(FirstStage, TheScriptedDriverClearsItAndTheBossBarShowsEveryHit) {
    engine::Random::InitState(5);
    BootToMenus();
    ASSERT_TRUE(TankGame::Running) << "the very first run goes straight into a battle";
    ASSERT_TRUE(game::PlayerDataManager::IsFirstTimeUser);

    bool bossSeen = false;
    float bossLowest = 1, worstGap = 0, lastHealth = 1;
    int frames = 0, steadyFrames = 0;
    // Ten minutes of game time at most.
    for (; frames < 60 * 60 * 10 && !MenuController::IsShown<game::GameEndMenu>(); ++frames) {
        Frames(1);
        TankGame* battle = TankGame::instance.get();
        auto* menu = MenuController::GetMenu<game::GameMenu>();
        if (!battle || !battle->boss || !battle->boss->vehicleContainer || !menu) continue;
        game::Vehicle* boss = battle->boss->vehicleContainer.get();
        auto* base = menu->bossHealthbarBase.get();
        auto* fill =
            menu->bossHealthbar ? menu->bossHealthbar->GetComponent<engine::Image>() : nullptr;
        if (!base || !base->activeInHierarchy() || !fill) continue;
        bossSeen = true;
        const float health = std::max(0.0f, boss->CurrentHealth / boss->Stats().health);
        bossLowest = std::min(bossLowest, health);
        // The bar eases toward the health; a hit is shown within a fraction of a second.
        steadyFrames = health == lastHealth ? steadyFrames + 1 : 0;
        lastHealth = health;
        if (steadyFrames > 60) worstGap = std::max(worstGap, std::abs(fill->fillAmount() - health));
    }
    ASSERT_TRUE(MenuController::IsShown<game::GameEndMenu>()) << "no result in ten minutes";
    TankGame* battle = TankGame::instance.get();
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(bossSeen) << "the quota was never reached";
    EXPECT_TRUE(battle->BossKilled) << "the boss was left at " << bossLowest * 100 << "%";
    EXPECT_GE(battle->enemiesKilled, battle->GetBossKillCount(0));
    EXPECT_LT(worstGap, 0.02f) << "the boss bar does not show the boss's health";
    ASSERT_NE(battle->playerTankContainer.get(), nullptr);
    EXPECT_GT(battle->playerTankContainer->CurrentHealth, 0);
}

}  // namespace
