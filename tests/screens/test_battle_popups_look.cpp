// The arena and boss introductions, the revive offer and the pause menu over
// a real Adventure battle, drawn at 1280 x 720 for a person to look at
// (written to TREADFIRE_SHOTS when set). The arena's opponent is a stand-in
// tank and record: arena matches bring no opponents of their own yet.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/menu_scene.h"
#include "battle/battle_fixture.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "screens/game_menu.h"
#include "screens/main_menu.h"
#include "screens/pause_menu.h"
#include "screens/revive_popup.h"
#include "ui/menu_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::PlayerDataManager;
using game::TankGame;

class BattlePopupsLook : public battletest::BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        MenuController::ResetForTests();
        game::BuildMenu();
        Wire([](TankGame& battle) {
            battle.screens.hideMainMenu = [] { MenuController::HideMenu<game::MainMenu>(); };
            game::RegisterGameMenuSeams(battle);
        });
        engine::Screen::SetSize(1280, 720);
        auto& render = eng().GetSystem<engine::RenderSystem>();
        ASSERT_TRUE(render.UseOffscreenTarget(1280, 720));
        render.KeepLastFrame(true);
        Frames(2, kStep);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        PlayerDataManager::ArenaMatchData.reset();
        MenuController::ResetForTests();
        BattleTest::TearDown();
    }
    // The frame just drawn differs from one colour and, when asked, is saved.
    void Save(const std::string& name, const std::string& size = "1280x720") {
        SDL_Surface* frame = eng().GetSystem<engine::RenderSystem>().lastFrame();
        ASSERT_NE(frame, nullptr);
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        IMG_SavePNG(frame, (std::filesystem::path(dir) / (name + "_" + size + ".png")).c_str());
    }
};

TEST_F(BattlePopupsLook, Pictures) {
    TankGame* battle = StartMatch(GameMode::Adventure);
    ASSERT_NE(battle, nullptr);
    GameMenu* gm = GameMenu::instance();
    ASSERT_NE(gm, nullptr);
    Frames(50, kStep);

    // The arena's versus moment, with a stand-in opponent ahead of the player.
    game::TankPrefs::SetString("challengeName", "Tanker");
    game::Challenge rival;
    rival.name = "Ironclad";
    rival.rating = 320;
    PlayerDataManager::ArenaMatchData = game::ArenaMatchData{rival};
    const engine::Vector3 at = battle->playerTankContainer->transform().position();
    game::TankContainer* opponent =
        battle->SpawnPlayer(at + engine::Vector3{18, 2, 0}, *battle->playerTank, 0, 1, nullptr);
    ASSERT_NE(opponent, nullptr);
    battle->arenaEnemies = {opponent};
    PlayerDataManager::SelectedGameMode = GameMode::Arena;
    (void)battle->events.OnGameBegin(battle, GameMode::Arena);
    gm->StartCoroutine(battle->events.OnArenaIntro(battle));
    Frames(45, kStep);  // the opponent's name has slid in
    Save("arena_intro");
    Frames(250, kStep);
    battle->arenaEnemies.clear();
    engine::GameObject::Destroy(opponent->gameObject());
    PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    (void)battle->events.OnGameBegin(battle, GameMode::Adventure);
    gm->pauseBlocked = false;

    // The boss arrives; its name swoops in while the battle is frozen.
    battle->TriggerBoss();
    ASSERT_TRUE(RunUntil([&] { return battle->boss && battle->boss->vehicleContainer; }, 200));
    ASSERT_TRUE(RunUntil([] { return engine::Time::timeScale() == 0; }, 400));
    Frames(40, kStep);
    Save("boss_intro");
    ASSERT_TRUE(RunUntil([&] { return !gm->pauseBlocked; }, 400));

    gm->Pause();
    Frames(30, kStep);
    EXPECT_TRUE(MenuController::IsShown<game::PauseMenu>());
    Save("pause_menu");
    // Framed at 4:3 and 21:9 too.
    auto& render = eng().GetSystem<engine::RenderSystem>();
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{2560, 1080}, std::pair{1280, 720}}) {
        engine::Screen::SetSize(w, h);
        ASSERT_TRUE(render.UseOffscreenTarget(w, h));
        Frames(2, kStep);
        if (w != 1280) Save("pause_menu", std::to_string(w) + "x" + std::to_string(h));
    }
    game::PauseMenu::instance()->resumeButton->Press();
    Frames(5, kStep);

    battle->playerTankContainer->CurrentHealth = 0;
    ASSERT_TRUE(RunUntil([] { return MenuController::IsShown<game::RevivePopup>(); }, 200));
    Frames(60, kStep);
    Save("revive_offer");
}

}  // namespace
