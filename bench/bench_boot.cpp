// Wall time of a headless start: boot log-in, "Loading", the profile's
// start-up and the first reload, until the menus are up. The one-second
// minimum of the loading overlay passes on the fake clock.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/core_scenes.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online/backend_manager.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/zelto_init.h"
#include "support/run_state.h"

namespace {

// Each iteration is a first start: the state left by the last one is cleared with the clock
// stopped, then settings, configuration, engine and scenes are brought up and frames are stepped
// until the menus show. Tearing the engine down at the end of the inner block is timed as well.
void BM_BootToMenu(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "treadfire-bench-boot";
    for (auto _ : state) {
        state.PauseTiming();
        // Has to come before the preferences are reloaded, or a later iteration would start with
        // what the earlier one saved.
        std::filesystem::remove_all(dir);
        engine::Paths::SetDataDir(dir);
        engine::Prefs::Reload();
        testsupport::ResetGameRunState();
        state.ResumeTiming();

        engine::Settings::Load();
        // Declared outside the inner block because Variables is handed only a raw pointer into it:
        // the engine goes first, then the pointer is cleared, then the data is freed.
        game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
        game::Variables::SetInstance(config.variables.get());
        {
            engine::Engine eng;
            game::RegisterCoreScenes();
            // An empty scene is enough to end the wait below; one already registered under the
            // name is kept.
            if (!engine::SceneManager::IsRegistered("Menu"))
                engine::SceneManager::Register("Menu", [](engine::Scene&) {});
            if (!engine::SceneManager::IsRegistered("Game"))
                engine::SceneManager::Register("Game", [](engine::Scene&) {});
            engine::SceneManager::LoadScene("Boot");
            // The limit is 2000 / 60, about 33 seconds of game time, so a start that never reaches
            // the menus still ends.
            for (int i = 0; i < 2000; ++i) {
                eng.Frame(1.0 / 60.0);
                if (game::PlayerDataManager::IsInitialized &&
                    engine::SceneManager::GetSceneByName("Menu") &&
                    !game::LoadingScreen::IsLoading() && game::LoadingScreen::instance() &&
                    !game::LoadingScreen::instance()->overlay.shown)
                    break;
            }
        }
        game::Variables::SetInstance(nullptr);
    }
}
BENCHMARK(BM_BootToMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
