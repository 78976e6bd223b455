/*
 * Drives the whole application frame by frame for integration tests, from a clean run state to
 * loaded menus and, for battles, simulated key presses. Set-up resets the run state, installs the
 * configuration and registers the scenes, since booting then loads a scene by name. Waits are
 * counted in frames, so a condition that never holds fails the test instead of hanging it. A
 * restart replaces the engine within the same process.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/core_scenes.h"
#include "app/menu_scene.h"
#include "battle/battle_scenes.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/datetime.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "online/backend_manager.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/zelto_init.h"
#include "support/boot_fixture.h"
#include "support/run_state.h"

namespace testsupport {

namespace {
const game::Variables* SharedConfiguration() {
    // Loaded on first use and kept until the process ends, so the pointer given to Variables stays
    // valid across tests; a failed load is remembered too and gives null each time.
    static game::ConfigLoadResult result = game::ConfigLoader::LoadDefault();
    return result.ok() ? result.variables.get() : nullptr;
}

}  // namespace

void BootTest::SetUp() {
    EngineTest::SetUp();
    ResetGameRunState();
    const game::Variables* config = SharedConfiguration();
    ASSERT_NE(config, nullptr) << "the shipped configuration must load";
    game::Variables::SetInstance(config);
    game::RegisterCoreScenes();
    game::RegisterMenuScene();
    if (!engine::SceneManager::IsRegistered("Game"))
        engine::SceneManager::Register("Game", [](engine::Scene&) {});
}

void BootTest::TearDown() {
    EngineTest::TearDown();
    ResetGameRunState();
}

void BootTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    // The condition is tested before each frame: with maxFrames 300, one that first holds after
    // the 300th frame still fails. FAIL leaves only this function, so the caller runs on.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return;
        Frames(1);
    }
    FAIL() << "condition not reached within " << maxFrames << " frames";
}

void BootTest::BootToMenus() {
    engine::SceneManager::LoadScene("Boot");
    RunUntil([] {
        return game::PlayerDataManager::IsInitialized &&
               engine::SceneManager::GetSceneByName("Menu") && !game::LoadingScreen::IsLoading() &&
               game::LoadingScreen::instance() && !game::LoadingScreen::instance()->overlay.shown;
    });
}

void GameTest::SetUp() {
    engine::CommandLine cl;
    cl.headless = true;
    cl.autoplay = autoplay_;
    engine::CommandLine::SetCurrent(cl);
    BootTest::SetUp();
    game::RegisterBattleScenes();
}

void GameTest::TearDown() {
    if (taps_) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        taps_ = false;
    }
    BootTest::TearDown();
    engine::CommandLine::SetCurrent({});
}

void GameTest::Restart() {
    // The quit notice and the flush come before the engine goes, so the preferences are on disk
    // when Reload reads them back.
    eng().SendApplicationQuit();
    engine::Prefs::FlushIfDirty();
    engine_.reset();
    ResetGameRunState();
    engine::Prefs::Reload();
    engine_ = std::make_unique<engine::Engine>();
    game::RegisterCoreScenes();
    game::RegisterMenuScene();
    game::RegisterBattleScenes();
    BootToMenus();
}

void GameTest::Tap() {
    if (!taps_) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        taps_ = true;
    }
    // Press and release get a frame each, so they are never handled in the same one.
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
        Frames(1);
    }
}

}  // namespace testsupport
