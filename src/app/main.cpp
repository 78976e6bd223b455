// treadfire: the game's entry point. Parses the flags, finds the data folder,
// loads the settings and runs the frame loop, in a window or headless.
#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line_match.h"
#include "app/core_scenes.h"
#include "app/menu_scene.h"
#include "battle/battle_scenes.h"
#include "core/config_loader.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_loop.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/window.h"

int main(int argc, char** argv) {
    engine::CommandLine::SetModeNames(game::CommandLineMatch::ModeList());
    engine::CommandLine cl;
    if (auto err = engine::CommandLine::Parse(argc, argv, cl)) {
        std::fprintf(stderr, "treadfire: %s\n%s", err->c_str(), engine::CommandLine::Usage());
        return 2;
    }
    if (cl.help) {
        std::fputs(engine::CommandLine::Usage(), stdout);
        return 0;
    }
    if (!cl.headless && !engine::Window::DisplayAvailable()) {
        std::fprintf(stderr, "treadfire: no display found; run with --headless or set DISPLAY\n");
        return 1;
    }
    std::optional<game::GameMode> mode;
    if (!cl.mode.empty()) {
        std::string error;
        mode = game::CommandLineMatch::ParseMode(cl.mode, &error);
        if (!mode) {
            std::fprintf(stderr, "treadfire: %s\n", error.c_str());
            return 2;
        }
    }
    engine::CommandLine::SetCurrent(cl);
    engine::Paths::SetDataDir(cl.dataDir.empty() ? engine::Paths::DefaultDataDir()
                                                 : std::filesystem::path(cl.dataDir));
    // The whole log goes to the data folder; the terminal shows only what needs
    // the player's attention.
    engine::Log::OpenFile(engine::Paths::DataDir() / "treadfire.log");
    if (cl.verbose) engine::Log::SetTerminalLevel(engine::LogLevel::Info);
    engine::Settings::Load(cl.settings);
    // A fixed seed makes a headless run repeat itself exactly (0: a new one each run).
    if (int seed = engine::Settings::GetInt("dev.randomSeed"); seed != 0)
        engine::Random::InitState(static_cast<uint64_t>(seed));

    // Broken game data is refused here, with every fault named, rather than
    // crashing in the middle of a match.
    game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
    if (!config.ok()) {
        std::fprintf(stderr, "treadfire: the game data in %s is broken:\n",
                     engine::Paths::AssetsDir().c_str());
        for (const auto& e : config.errors) std::fprintf(stderr, "  %s\n", e.ToString().c_str());
        return 1;
    }
    game::Variables::SetInstance(config.variables.get());

    engine::Engine eng;
    game::RegisterCoreScenes();
    game::RegisterMenuScene();
    game::RegisterBattleScenes();
    engine::SceneManager::LoadScene("Boot");
    if (mode) game::CommandLineMatch::Create(*mode, cl.headless);
    int code = engine::RunMainLoop(eng, cl);
    engine::Prefs::FlushIfDirty();
    engine::Log::CloseFile();
    return code;
}
