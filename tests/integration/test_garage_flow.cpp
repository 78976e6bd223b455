// From the main menu into the garage and with Play into a match, headless on
// the fake clock: a second start of the game (the first goes straight into a
// battle), the hub's Adventure button, the garage's Play, the reload.
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/core_scenes.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/command_line.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "support/boot_fixture.h"
#include "support/run_state.h"
#include "ui/menu_controller.h"
#include "ui/menu_scene.h"
#include "vehicles/tank_container.h"

namespace {

using game::GarageMenu;
using game::MenuController;
using game::TankGame;

class GarageFlow : public testsupport::BootTest {
  protected:
    void SetUp() override {
        engine::CommandLine cl;
        cl.headless = true;
        engine::CommandLine::SetCurrent(cl);
        BootTest::SetUp();
        game::RegisterBattleScenes();
    }
    void TearDown() override {
        BootTest::TearDown();
        engine::CommandLine::SetCurrent({});
    }
    // Starts the game again on the same data folder.
    void Restart() {
        eng().SendApplicationQuit();
        engine::Prefs::FlushIfDirty();
        engine_.reset();
        testsupport::ResetGameRunState();
        engine::Prefs::Reload();
        engine_ = std::make_unique<engine::Engine>();
        game::RegisterCoreScenes();
        game::RegisterMenuScene();
        game::RegisterBattleScenes();
        BootToMenus();
    }
};

TEST_F(GarageFlow, MainMenuToTheGarageToPlayIntoAMatch) {
    BootToMenus();
    Restart();
    ASSERT_FALSE(TankGame::Running);
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());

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
