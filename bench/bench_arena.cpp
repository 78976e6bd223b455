// A whole 2v2 arena match, headless, with the arena AI on all four tanks:
// from the end of the introduction to the result (or the end of the clock
// and sudden death, 90 s of game time). The counters give the speed against
// real time (target at least 100 times) and the process's peak resident
// memory (target at most 250 MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "battle/ai_controller.h"
#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "online/backend_manager.h"
#include "support/memory_save_files.h"
#include "support/run_state.h"

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Arena2v2Match(benchmark::State& state) {
    engine::CommandLine::SetCurrent({});
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
    game::Variables::SetInstance(config.variables.get());
    testsupport::MemorySaveFiles files;
    constexpr double kFrame = 1.0 / 60.0;
    double simulated = 0, wall = 0;
    int seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Random::InitState(static_cast<uint64_t>(seed++));
        testsupport::ResetGameRunState();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(&files);
        game::TankPrefs::Initialize();
        game::TankGame::ResetForTests();
        game::TankGame::SetBinder(
            [](game::TankGame& b) { b.screens.menuControllerReady = [] { return true; }; });
        {
            engine::Engine eng;
            game::RegisterBattleScenes();
            game::PlayerDataManager::SelectedGameMode = game::GameMode::Arena2v2;
            game::BackendManager::GetChallenges(400, 3);
            game::TankGame::Running = true;
            engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Additive);
            // Set-up and introduction (there is no screen to hold it up).
            game::TankGame* battle = nullptr;
            for (int i = 0; i < 600; ++i) {
                eng.Frame(kFrame);
                battle = game::TankGame::instance.get();
                if (battle && battle->arenaIntroDone && battle->aiController) break;
            }
            if (battle && battle->aiController) battle->aiController->DrivePlayer();
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            int frames = 0;
            for (; frames < 90 * 60 && battle && !battle->arenaResult; ++frames) eng.Frame(kFrame);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            simulated += frames * kFrame;
            state.PauseTiming();
        }
        game::TankGame::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::SetFileSystem(nullptr);
        state.ResumeTiming();
    }
    game::Variables::SetInstance(nullptr);
    state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
    state.counters["seconds_played"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_Arena2v2Match)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
