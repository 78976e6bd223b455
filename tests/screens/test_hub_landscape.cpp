// The hub's landscape is the background of the level the next Adventure
// stage is fought on, and follows the player to the next level.
#include <gtest/gtest.h>

#include <string>

#include "app/menu_scene.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/ui/rect_transform.h"
#include "screens/main_menu.h"
#include "support/engine_fixture.h"
#include "support/run_state.h"
#include "ui/menu_controller.h"

namespace {

using game::GameMode;
using game::MainMenu;
using game::MenuController;
using game::PlayerDataManager;

// Builds the menu scene and counts, by name prefix, the pictures under the hub's "Background"
// object before and after the selected Adventure level changes. SetUp clears the run state and the
// menus and installs the default Variables before the test calls BuildMenu. TearDown takes the
// menus down before the engine and withdraws the Variables pointer last.
class HubLandscapeTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::ResetGameRunState();
        MenuController::ResetForTests();
        game::TankPrefs::Initialize();
        // Static, so the config is loaded once and outlives the raw pointer handed to SetInstance.
        static game::ConfigLoadResult config = game::ConfigLoader::LoadDefault();
        ASSERT_NE(config.variables, nullptr);
        game::Variables::SetInstance(config.variables.get());
    }
    void TearDown() override {
        MenuController::ResetForTests();
        EngineTest::TearDown();
        testsupport::ResetGameRunState();
        game::Variables::SetInstance(nullptr);
    }
    // How many pictures of the landscape carry a sprite whose name starts so.
    static int Count(engine::Transform& landscape, const std::string& prefix) {
        int n = 0;
        // Compares the child object's own name. rfind from position 0 can match only at index 0,
        // so this is a starts-with test; grandchildren are not counted.
        for (int i = 0; i < landscape.childCount(); ++i)
            if (landscape.GetChild(i)->gameObject()->name().rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

TEST_F(HubLandscapeTest, ShowsTheNextStagesLevelAndFollowsTheChange) {
    game::BuildMenu();
    Frames(3);
    ASSERT_TRUE(MenuController::IsShown<MainMenu>());
    auto* landscape =
        MenuController::GetMenu<MainMenu>()->gameObject()->transform().Find("Background");
    ASSERT_NE(landscape, nullptr);
    EXPECT_GT(Count(*landscape, "solstice_"), 10) << "sky, hills, trees and ground of level 1";
    EXPECT_EQ(Count(*landscape, "frost_"), 0);

    // The menu is not rebuilt: `landscape` is used again below, so the Background object must
    // survive while its children are exchanged.
    PlayerDataManager::SetSelectedLevel(1, GameMode::Adventure);
    Frames(2);
    EXPECT_EQ(Count(*landscape, "solstice_"), 0) << "the old level's pictures are gone";
    EXPECT_GT(Count(*landscape, "frost_"), 10);
}

}  // namespace
