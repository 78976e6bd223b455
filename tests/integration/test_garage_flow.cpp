// From the main menu into the garage and with Play into a match, headless on
// the fake clock: a second start of the game (the first goes straight into a
// battle), the hub's Adventure button, the garage's Play, the reload.
#include <gtest/gtest.h>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "screens/reward_calendar_popup.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"
#include "vehicles/tank_container.h"

namespace {

using game::GarageMenu;
using game::MenuController;
using game::TankGame;

using GarageFlow = testsupport::GameTest;

TEST_F(GarageFlow, MainMenuToTheGarageToPlayIntoAMatch) {
    BootToMenus();
    Restart();
    ASSERT_FALSE(TankGame::Running);
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());
    // The day's reward is offered over the hub first; closed unclaimed.
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
    MenuController::HideMenu<game::RewardCalendarPopup>();

    auto* hub = MenuController::GetMenu<game::MainMenu>();
    hub->playAdventureButton.button->Press();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<GarageMenu>());
    EXPECT_FALSE(MenuController::IsShown<game::MainMenu>());
    GarageMenu* garage = MenuController::GetMenu<GarageMenu>();
    EXPECT_EQ(game::PlayerDataManager::SelectedGameMode, game::GameMode::Adventure);
    EXPECT_TRUE(garage->garageContainer->activeInHierarchy());
    ASSERT_EQ(garage->previewCount(), 10);
    game::TankContainer* shown = garage->ShownPreview();
    ASSERT_NE(shown, nullptr);
    // The preview stands on the garage floor rather than falling through it.
    const float restY = shown->transform().position().y;
    Frames(120);
    EXPECT_NEAR(shown->transform().position().y, restY, 0.3f);
    ASSERT_TRUE(garage->playButton->gameObject()->activeInHierarchy())
        << "the first tank is the player's";

    garage->playButton->Press();
    EXPECT_TRUE(TankGame::Running);
    EXPECT_TRUE(game::LoadingScreen::IsLoading());
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    Frames(30);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_FALSE(MenuController::IsShown<GarageMenu>());
    EXPECT_FALSE(garage->garageContainer->activeSelf()) << "the preview world is put away";
    ASSERT_TRUE(TankGame::instance) << "the battle is up";
    EXPECT_NE(engine::SceneManager::GetSceneByName("Game"), nullptr);
}

}  // namespace
