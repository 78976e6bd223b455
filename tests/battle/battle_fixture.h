#pragma once
// Battle tests: a fresh engine with the shipped configuration and level
// scenes, a save store on files in memory, a screen stack that is "there"
// (so the match routine goes on), and helpers to start a match in a mode and
// to give the player the touch controls the in-battle screen would.
#include <gtest/gtest.h>
#include "engine/files.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle_scenes.h"
#include "battle/level_blueprint.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/save_file_system.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/scene.h"
#include "engine/ui/ui_builder.h"
#include "sdk/game_setting.h"
#include "support/engine_fixture.h"
#include "support/memory_save_files.h"
#include "vehicles/tank_container.h"
#include "vehicles/touch_button.h"
#include "vehicles/touch_screen_controller.h"

namespace battletest {

inline const game::Variables& Shipped() {
    static const game::ConfigLoadResult result =
        game::ConfigLoader::Load(engine::Paths::SourceDir() / "assets" / "config");
    if (!result.ok())
        for (const auto& e : result.errors) ADD_FAILURE() << e.ToString();
    return *result.variables;
}

using MemoryFiles = testsupport::MemorySaveFiles;

class BattleTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseVariables(Shipped());
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(&files_);
        game::TankPrefs::Initialize();
        game::PlayerDataManager::ResetRunState();
        game::LoadingScreen::ResetForTests();
        game::TankGame::ResetForTests();
        // The binder of these tests: the screen stack is "there", and each
        // test adds what its screens would do (Wire).
        game::TankGame::SetBinder([this](game::TankGame& battle) {
            battle.screens.menuControllerReady = [] { return true; };
            for (auto& wire : wiring_) wire(battle);
        });
        // The ads channel the application's start-up scene carries.
        engine::GameObject::Create("GameSetting")
            ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::TankGame::ResetForTests();
        game::PlayerDataManager::ResetRunState();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(nullptr);
        game::Variables::SetInstance(nullptr);
    }

    void UseVariables(const game::Variables& v) {
        game::Variables::SetInstance(&v);
        game::RegisterBattleScenes();
    }

    // Adds what the screens do for every battle loaded from now on (its seams,
    // its listeners), before the battle's first frame.
    void Wire(std::function<void(game::TankGame&)> wire) { wiring_.push_back(std::move(wire)); }

    // Loads the battle scene for a match of `mode` (with Running set unless told not to).
    game::TankGame* LoadBattle(game::GameMode mode, bool running = true) {
        game::PlayerDataManager::SelectedGameMode = mode;
        game::TankGame::Running = running;
        engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Additive);
        return game::TankGame::instance.get();
    }
    // Runs frames (50 a second, one physics step each) until `done` or `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1, kStep);
        }
        return done();
    }
    // A match of `mode` up to the player's spawn and the game-begin event.
    game::TankGame* StartMatch(game::GameMode mode) {
        game::TankGame* game = LoadBattle(mode);
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }))
            << "no player tank in " << game::TankGame::GameModeToString(mode);
        Frames(2, kStep);
        return game;
    }

    // The touch controls the in-battle screen gives the battle: four buttons
    // on a canvas, the booster button shown and hidden by the controller.
    game::TouchScreenController* MakeControls(bool registerWithBattle = true) {
        engine::UiNode canvas = engine::UiNode::CreateCanvas("Controls", 5, {1280, 720});
        auto button = [&](const char* name, engine::Vector2 at) {
            return canvas.AddImage(name)
                .Anchor(engine::anchor::BottomLeft)
                .Pos(at.x, at.y)
                .Size(140, 140);
        };
        engine::UiNode left = button("Left", {100, 100});
        engine::UiNode right = button("Right", {260, 100});
        engine::UiNode shoot = button("Shoot", {1180, 100});
        engine::UiNode booster = button("Booster", {1020, 100});
        auto* controls = canvas.object()->AddComponent<game::TouchScreenController>();
        controls->buttonLeft = left.object()->AddComponent<game::TouchButton>();
        controls->buttonRight = right.object()->AddComponent<game::TouchButton>();
        controls->buttonShoot = shoot.object()->AddComponent<game::TouchButton>();
        auto* boosterButton = booster.object()->AddComponent<game::TouchButton>();
        controls->buttonBooster = boosterButton;
        controls->boosterButton = boosterButton;
        controls->boosterButtonIcon = booster.Get<engine::Image>();
        canvas.Activate();
        if (registerWithBattle) game::TankGame::AddPlayerController(controls);
        return controls;
    }

    static constexpr double kStep = 0.02;
    MemoryFiles files_;
    std::vector<std::function<void(game::TankGame&)>> wiring_;
};

}  // namespace battletest
