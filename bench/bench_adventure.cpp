// A whole game, headless, from a fresh data folder: the first run boots
// straight into its Adventure battle, the scripted driver plays it, and the
// benchmark measures one minute of play (3,600 frames at 60 per second) of
// that stage, or less when the stage ends sooner. The counters give the speed
// against real time (target at least 50 times) and the process's peak
// resident memory (target at most 250 MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "app/core_scenes.h"
#include "app/menu_scene.h"
#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "support/run_state.h"

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_AdventureStage(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "treadfire-bench-adventure";
    engine::CommandLine cl;
    cl.headless = true;
    cl.autoplay = true;
    engine::CommandLine::SetCurrent(cl);
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
    game::Variables::SetInstance(config.variables.get());
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        engine::Paths::SetDataDir(dir);
        engine::Prefs::Reload();
        engine::Settings::Load();
        // One seed, so every run plays the same match and runs compare.
        engine::Random::InitState(7);
        testsupport::ResetGameRunState();
        {
            engine::Engine eng;
            game::RegisterCoreScenes();
            game::RegisterMenuScene();
            game::RegisterBattleScenes();
            engine::SceneManager::LoadScene("Boot");
            // Boot and load until the match is under way.
            for (int i = 0; i < 6000; ++i) {
                eng.Frame(1.0 / 60.0);
                auto* game = game::TankGame::instance.get();
                if (game && game::TankGame::Running && game->playerTankContainer &&
                    !game::LoadingScreen::IsLoading())
                    break;
            }
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            int frames = 0;
            for (; frames < 3600; ++frames) {
                eng.Frame(1.0 / 60.0);
                if (!game::TankGame::Running && !game::TankGame::instance) break;
            }
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            simulated += frames / 60.0;
            state.PauseTiming();
        }
        game::TankGame::Running = false;
        state.ResumeTiming();
    }
    game::Variables::SetInstance(nullptr);
    engine::CommandLine::SetCurrent({});
    state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
    state.counters["seconds_played"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_AdventureStage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
