// The layout checks of the screen stack for the in-battle screen (with and
// without the touch buttons) and the results, at 4:3, 16:9 and 21:9:
// everything on screen and nothing covering anything else.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "layout_check.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu.h"
#include "screens/game_menu_touch_controls.h"
#include "sdk/ads_manager.h"
#include "sdk/game_setting.h"
#include "support/engine_fixture.h"
#include "ui/count_text.h"
#include "ui/menu_controller.h"
#include "vehicles/touch_button.h"
#include "vehicles/touch_screen_controller.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::TankGame;
using layoutcheck::Box;
using layoutcheck::BoxOf;

// Measures on-screen widgets as named boxes and asserts that they lie inside the window and stay
// clear of one another, once for each window size. SetUp builds the menu scene and a bare battle
// object at the size given by the parameter, and Check reads the same parameter for its bounds.
// Each test shows a screen, lets frames pass so that it settles, collects the boxes and hands them
// to Check. The in-battle test measures the reload bar a second time after a touch, since the
// touch buttons can change the layout.
struct Shape {
    int width, height;
};

class BattleScreensLayout : public testsupport::EngineTest,
                            public ::testing::WithParamInterface<Shape> {
  protected:
    // Clears the static state that outlives a test before anything is built on it. The screen size
    // and the render target are set before BuildMenu, so the scene is created at the size under
    // test.
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        game::AdsManager::ResetForTests();
        TankGame::ResetForTests();
        // Static, so the config is loaded once and outlives each test; Variables gets only a raw
        // pointer into it, which TearDown clears.
        static game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
        ASSERT_NE(config.variables, nullptr);
        game::Variables::SetInstance(config.variables.get());
        game::PlayerDataManager::SelectedGameMode = GameMode::Adventure;
        engine::GameObject::Create("GameSetting")
            ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
        const Shape s = GetParam();
        engine::Screen::SetSize(s.width, s.height);
        auto& render = eng().GetSystem<engine::RenderSystem>();
        ASSERT_TRUE(render.UseOffscreenTarget(s.width, s.height));
        mc = game::BuildMenu();
        auto* obj = engine::GameObject::Create("Game", nullptr, false);
        // No match is started: the component is made the static instance by hand, and the first
        // test calls its screen and event hooks directly.
        battle = obj->AddComponent<TankGame>();
        TankGame::instance = battle;
        game::RegisterGameMenuSeams(*battle);
        Frames(2);
    }
    // Lets go of the battle and the menus while the engine still exists. Variables is cleared
    // last, so the config stays set while the engine is torn down.
    void TearDown() override {
        TankGame::ResetForTests();
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
        game::AdsManager::ResetForTests();
        game::Variables::SetInstance(nullptr);
    }
    // Sends a finger press and release through the input system. SDL gives finger positions as
    // fractions of the window, so at 1280 x 720 this is the point (640, 288). The frame in between
    // lets the press be handled before the release arrives.
    void Touch() {
        auto& input = eng().GetSystem<engine::InputSystem>();
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 1;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.4f;
        input.ProcessEvent(e);
        Frames(1);
        e.type = SDL_FINGERUP;
        input.ProcessEvent(e);
        Frames(2);
    }
    // The same list goes in on both sides, so its boxes are compared with one another. A widget
    // that is meant to overlap another must stay out of the list, as the progress star does.
    void Check(const std::vector<Box>& boxes) {
        const Shape s = GetParam();
        for (const auto& b : boxes) layoutcheck::ExpectOnScreen(b, s.width, s.height);
        layoutcheck::ExpectApart(boxes, boxes);
    }

    MenuController* mc = nullptr;
    TankGame* battle = nullptr;
};

TEST_P(BattleScreensLayout, TheInBattleScreenWithAndWithoutTheTouchButtons) {
    battle->screens.showGameMenu();
    (void)battle->events.OnGameBegin(nullptr, GameMode::Adventure);
    Frames(3);
    GameMenu* gm = GameMenu::instance();
    ASSERT_NE(gm, nullptr);
    // The order matters: star removes index 2, the progress bar, and the reload bar has to be last
    // so that hud.back() can replace it.
    std::vector<Box> hud = {
        BoxOf("Pause", gm->pauseButton->gameObject()),
        BoxOf("Coins", gm->coinsContainer.get()),
        BoxOf("ProgressBar", gm->progressBar.get()),
        BoxOf("ScorePanel", gm->scoreText->transform().parent()->gameObject()),
        BoxOf("ReloadBar", gm->reloadFillBar->transform().parent()->parent()->gameObject()),
    };
    // The star sits on the bar's end, clear of everything else.
    const auto star = [&] {
        // hud is captured by reference and copied at the call, so the second call also holds the
        // star against the touch buttons.
        std::vector<Box> others(hud.begin(), hud.end());
        others.erase(others.begin() + 2);
        layoutcheck::ExpectApart({BoxOf("ProgressStar", gm->progressStarIcon.get())}, others);
    };
    Check(hud);
    star();

    Touch();
    ASSERT_TRUE(gm->touchButtons->shown());
    auto* touch = gm->touchScreenController.get();
    // Must come before the buttons are appended, while the reload bar is still the last entry.
    hud.back() =
        BoxOf("ReloadBar", gm->reloadFillBar->transform().parent()->parent()->gameObject());
    for (auto [name, button] :
         {std::pair{"Left", touch->buttonLeft.get()}, std::pair{"Right", touch->buttonRight.get()},
          std::pair{"Fire", touch->buttonShoot.get()},
          std::pair{"Booster", touch->buttonBooster.get()}})
        hud.push_back(BoxOf(name, button->gameObject()));
    Check(hud);
    star();
}

TEST_P(BattleScreensLayout, TheResultsUnderTheTopCounters) {
    auto* m = MenuController::ShowMenu<game::GameEndMenu>();
    ASSERT_NE(m, nullptr);
    for (bool boss : {false, true}) {
        // Init runs twice on the same shown menu, so the boss ending also has to replace what the
        // first one left. The 240 frames let it settle before it is measured.
        m->Init(120, 40, 260, 36, boss);
        Frames(60 * 4);
        engine::GameObject* ribbon =
            boss ? m->gameOverBossDefeatedContainer.get() : m->gameOverDiedContainer.get();
        ASSERT_NE(ribbon, nullptr);
        std::vector<Box> boxes = {
            BoxOf("TopCoins", mc->topTotalCoinsText->transform().parent()->gameObject()),
            BoxOf("TopGems", mc->topTotalGemsText->transform().parent()->gameObject()),
            BoxOf(boss ? "BossDefeatedRibbon" : "DiedRibbon", ribbon),
            BoxOf("BackToMain", m->gameOverBackToMainButton->gameObject()),
        };
        // The button may be missing or hidden; a hidden one would still yield a box and could fail
        // the check without being seen.
        if (m->doubleRewardButton && m->doubleRewardButton->gameObject()->activeInHierarchy())
            boxes.push_back(BoxOf("DoubleCoins", m->doubleRewardButton->gameObject()));
        Check(boxes);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, BattleScreensLayout,
                         ::testing::Values(Shape{1024, 768}, Shape{1280, 720}, Shape{2560, 1080},
                                           Shape{1280, 1024}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names:
                             // Shape{1024, 768} becomes 1024x768.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
