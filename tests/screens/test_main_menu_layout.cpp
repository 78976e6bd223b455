// The hub as the player sees it at common window shapes: everything on
// screen, nothing covering anything else, drawn into an offscreen picture.
// With TREADFIRE_SHOTS set the pictures are kept there (main_menu_WxH.png,
// and out_of_currency_WxH.png with the popup over the hub).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "core/config_loader.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "layout_check.h"
#include "screens/main_menu.h"
#include "screens/out_of_currency_popup.h"
#include "screens/side_menu.h"
#include "screens/side_other_menu.h"
#include "support/engine_fixture.h"
#include "support/run_state.h"
#include "ui/menu_controller.h"

namespace {

using game::MainMenu;
using game::MenuController;

using layoutcheck::Box;
using layoutcheck::BoxOf;

struct Shape {
    int width, height;
};

// Each instance of this fixture runs the one test below at a single window shape. The menu
// controller, the game's run state and the current Variables are global, so both SetUp and
// TearDown reset them and no shape sees what the one before it left behind.
class HubLayoutTest : public testsupport::EngineTest, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::ResetGameRunState();
        MenuController::ResetForTests();
        game::TankPrefs::Initialize();
        // Static, so the configuration is loaded once and shared by all four shapes. It also has
        // to outlive each test, because Variables is handed a bare pointer into it.
        static game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
        ASSERT_NE(config.variables, nullptr);
        game::Variables::SetInstance(config.variables.get());
    }
    void TearDown() override {
        // The menus are dropped while the engine is still running; the engine goes down after
        // them.
        MenuController::ResetForTests();
        EngineTest::TearDown();
        testsupport::ResetGameRunState();
        // Cleared so that no later test in this process goes on with this fixture's configuration.
        game::Variables::SetInstance(nullptr);
    }
    // Draws the next frame, kept in the shot folder when one is given.
    void Shoot(const std::string& stem) {
        // An unset and an empty variable mean the same: the frame is still drawn, but no file is
        // written.
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        if (!dir || !*dir) {
            Frames(1);
            return;
        }
        auto path = std::filesystem::path(dir) / (stem + "_" + std::to_string(GetParam().width) +
                                                  "x" + std::to_string(GetParam().height) + ".png");
        // The capture has to be requested before the frame, since it is the next frame drawn that
        // ends up in the file. With the stem main_menu at 1280 by 720 the file is
        // main_menu_1280x720.png.
        eng().GetSystem<engine::RenderSystem>().RequestCapture(path);
        Frames(1);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
};

TEST_P(HubLayoutTest, EverythingOnScreenAndNothingCovered) {
    const Shape shape = GetParam();
    auto& render = eng().GetSystem<engine::RenderSystem>();
    std::string error;
    // The target gets its size before the hub is built, so every frame drawn below is laid out for
    // this shape.
    ASSERT_TRUE(render.UseOffscreenTarget(shape.width, shape.height, &error)) << error;
    MenuController* mc = game::BuildMenu();
    Frames(3);
    auto* mm = MenuController::GetMenu<MainMenu>();
    ASSERT_TRUE(MenuController::IsShown<MainMenu>());

    // Three groups, so that whole groups can be compared: the play buttons, the buttons of the two
    // side strips, and the other pieces of the hub.
    std::vector<Box> play, side, rest;
    for (auto* b :
         {&mm->playAdventureButton, &mm->play1V1Button, &mm->play2V2Button, &mm->classicModeButton})
        play.push_back(BoxOf(b->button->gameObject()->name(), b->button->gameObject()));
    for (const auto& strip : {mc->sideMenu, mc->otherMenu})
        for (auto* b : strip->GetComponentsInChildren<engine::Button>())
            side.push_back(BoxOf(b->gameObject()->name(), b->gameObject()));
    // An exact count, so a button missing from a strip fails here and does not just go unchecked.
    // Adding a button to either strip means changing this number.
    ASSERT_EQ(side.size(), 6u);  // shop, awards, settings, mail; daily, offers
    auto* screen = mm->gameObject();
    rest.push_back(BoxOf("EventPanel", screen->transform().Find("EventPanel")->gameObject()));
    rest.push_back(BoxOf("Logo", screen->transform().Find("Logo")->gameObject()));
    rest.push_back(BoxOf("PvpChest", mm->pvpChest.button->gameObject()));
    rest.push_back(BoxOf("AdventureChest", mm->adventureChest.button->gameObject()));
    rest.push_back(BoxOf("VideoChest", mm->videoChest.get()));
    rest.push_back(BoxOf("TopBar", mc->topMenuBg.get()));

    auto onScreen = [&](const Box& b) {
        layoutcheck::ExpectOnScreen(b, shape.width, shape.height);
    };
    for (const auto& b : play) onScreen(b);
    for (const auto& b : side) onScreen(b);
    for (const auto& b : rest) onScreen(b);
    // Play buttons are not compared with each other, nor are strip buttons; within a group, just
    // the pieces in rest are.
    auto apart = layoutcheck::ExpectApart;
    apart(play, side);
    apart(play, rest);
    apart(side, rest);
    apart(rest, rest);
    Shoot("main_menu");

    // The out-of-currency popup over the hub: the strips make way for it.
    game::RegisterMenuScene();
    game::PlayerDataManager::ShowOutOfCurrencyPopup(game::CurrencyType::Gems, 40);
    ASSERT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    // Checked before another frame is drawn, so the strips must be hidden by the call that shows
    // the popup. activeInHierarchy also counts a strip hidden through its parent.
    EXPECT_FALSE(mc->sideMenu->activeInHierarchy());
    Frames(2);
    Shoot("out_of_currency");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, HubLayoutTest,
                         ::testing::Values(Shape{1280, 720}, Shape{2560, 1080}, Shape{1024, 768},
                                           Shape{1920, 1200}),
                         [](const auto& info) {
                             // Becomes the end of the test's name, such as 1280x720. GoogleTest
                             // wants these endings unique and made of letters, digits and
                             // underscores.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
