// The battle loop's own cost, headless, with the player's tank alone on the
// first level: one frame of the match controller's loop (its per-frame
// update, one physics step of its own and its after-frame step; target
// 0.2 ms), the same as a whole engine frame with physics, vehicles and
// routines for reference, and a cached ground-height read (target 20 ns).
// On the shared development machine (Release, loaded) the medians were 2.2 to
// 4.4 us for the loop's frame, 7.4 us for the engine frame with the tank at
// rest, and 8.9 to 9.2 ns for a cached height.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/save_file_system.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "sdk/game_setting.h"
#include "support/memory_save_files.h"
#include "vehicles/tank_container.h"

namespace {

using MemoryFiles = testsupport::MemorySaveFiles;

// An Adventure match on level 1 with the player's tank landed, no screens.
class Battle {
  public:
    Battle() {
        engine::Paths::SetDataDir(std::filesystem::temp_directory_path() /
                                  "treadfire-bench-battle");
        engine::Prefs::Reload();
        engine::Settings::Load();
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
        config_ = game::ConfigLoader::LoadDefault();
        game::Variables::SetInstance(config_.variables.get());
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(&files_);
        game::TankPrefs::Initialize();
        game::PlayerDataManager::ResetRunState();
        game::LoadingScreen::ResetForTests();
        eng_ = std::make_unique<engine::Engine>();
        engine::GameObject::Create("GameSetting")
            ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
        game::TankGame::SetBinder([](game::TankGame& battle) {
            battle.screens.menuControllerReady = [] { return true; };
        });
        game::RegisterBattleScenes();
        game::PlayerDataManager::SelectedGameMode = game::GameMode::Adventure;
        game::TankGame::Running = true;
        engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Additive);
        for (int i = 0; i < 600 && !(game() && game()->playerTankContainer); ++i) eng_->Frame(0.02);
        for (int i = 0; i < 150; ++i) eng_->Frame(0.02);  // landed and settled
    }
    ~Battle() {
        eng_.reset();
        game::TankGame::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(nullptr);
        game::Variables::SetInstance(nullptr);
    }
    game::TankGame* game() const { return game::TankGame::instance.get(); }
    engine::Engine& eng() { return *eng_; }

  private:
    game::ConfigLoadResult config_;
    MemoryFiles files_;
    std::unique_ptr<engine::Engine> eng_;
};

void BM_BattleFrameIdle(benchmark::State& state) {
    Battle battle;
    game::TankGame* game = battle.game();
    if (!game || !game->playerTankContainer) {
        state.SkipWithError("no match");
        return;
    }
    for (auto _ : state) {
        game->Update();
        game->FixedUpdate();
        game->LateUpdate();
    }
}
BENCHMARK(BM_BattleFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_BattleEngineFrameIdle(benchmark::State& state) {
    Battle battle;
    if (!battle.game() || !battle.game()->playerTankContainer) {
        state.SkipWithError("no match");
        return;
    }
    for (auto _ : state) battle.eng().Frame(0.02);
}
BENCHMARK(BM_BattleEngineFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_GroundHeightCached(benchmark::State& state) {
    Battle battle;
    game::TankGame* game = battle.game();
    if (!game || !game->playerTankContainer) {
        state.SkipWithError("no match");
        return;
    }
    // Fill the cells ahead of the player, then read them as the wheels do.
    for (float x = 0; x < 40; x += 0.05f) game::TankGame::GetGroundHeight(x, false);
    float x = 0, sum = 0;
    for (auto _ : state) {
        sum += game::TankGame::GetGroundHeight(x, true);
        x += 0.37f;
        if (x > 39) x -= 39;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GroundHeightCached);

}  // namespace
