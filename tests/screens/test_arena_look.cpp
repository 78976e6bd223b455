// A 2v2 arena match over the real in-battle screen, drawn at 1280 x 720 (and
// framed at 4:3 and 21:9) for a person to look at (written to TREADFIRE_SHOTS
// when set): both sides' name plates with their flags and ranks, the clock,
// and then the results.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/menu_scene.h"
#include "battle/ai_controller.h"
#include "battle/battle_fixture.h"
#include "battle/tank_game.h"
#include "core/arena_match_data.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu.h"
#include "screens/main_menu.h"
#include "ui/menu_controller.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::PlayerDataManager;
using game::TankGame;

// Builds the menu on top of the battle fixture and connects the two, so a match started here opens
// the real in-battle and results screens.
class ArenaLook : public battletest::BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        MenuController::ResetForTests();
        game::BuildMenu();
        // The battle reaches the screens only through these hooks, so they are wired before a test
        // starts its match.
        Wire([](TankGame& battle) {
            battle.screens.hideMainMenu = [] { MenuController::HideMenu<game::MainMenu>(); };
            game::RegisterGameMenuSeams(battle);
            game::RegisterGameEndMenuSeams(battle);
        });
        engine::Screen::SetSize(1280, 720);
        // The target has the same size as the screen set above. Keeping the last frame is what
        // gives Save a picture to read.
        auto& render = eng().GetSystem<engine::RenderSystem>();
        ASSERT_TRUE(render.UseOffscreenTarget(1280, 720));
        render.KeepLastFrame(true);
        Frames(2, kStep);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        // The match data is static and would otherwise still be there for the next test.
        PlayerDataManager::ArenaMultiMatchData.reset();
        MenuController::ResetForTests();
        BattleTest::TearDown();
    }
    // Writes the last drawn frame. The frame is checked before the folder is looked up, so each
    // call also tests that something was drawn even when no file is wanted. The size goes only
    // into the file name and must match the current target.
    void Save(const std::string& name, const std::string& size = "1280x720") {
        SDL_Surface* frame = eng().GetSystem<engine::RenderSystem>().lastFrame();
        ASSERT_NE(frame, nullptr);
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        IMG_SavePNG(frame, (std::filesystem::path(dir) / (name + "_" + size + ".png")).c_str());
    }
    // Makes an opponent or teammate whose level and booster are fixed; the two rating fields get
    // the same value.
    static game::Challenge Rival(const char* name, const char* tank, const char* country,
                                 int rating) {
        game::Challenge c;
        c.name = name;
        c.tankId = tank;
        c.tankLevel = 6;
        c.rating = c.actualRating = rating;
        c.countryCode = country;
        c.boosterId = "Shockwave";
        return c;
    }
};

// The hub's two arena buttons carry icons of their own.
TEST_F(ArenaLook, TheArenaButtonsHaveTheirOwnIcons) {
    game::MainMenu* mm = MenuController::ShowMenu<game::MainMenu>();
    ASSERT_NE(mm, nullptr);
    Frames(30, kStep);
    // Gives the sprite of the first image named Icon under the button, or null when there is none,
    // which the assertions below catch.
    auto icon = [](const game::GameModeButton& g) -> std::shared_ptr<engine::Sprite> {
        for (engine::Image* image : g.button->GetComponentsInChildren<engine::Image>(true))
            if (image->gameObject()->name() == "Icon") return image->sprite();
        return nullptr;
    };
    const auto one = icon(mm->play1V1Button), two = icon(mm->play2V2Button);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    // Compares the pointers, so this shows two separate sprite objects, not that their pixels
    // differ.
    EXPECT_NE(one, two);
    Save("main_menu");
}

TEST_F(ArenaLook, TwoVsTwoPlatesFlagsRanksAndResults) {
    game::TankPrefs::SetString("challengeName", "Tanker");
    PlayerDataManager::SetCountryCode("SE");
    // Set before StartMatch so that the match finds its three other players; the local player
    // makes the fourth.
    PlayerDataManager::ArenaMultiMatchData = game::ArenaMultiMatchData{
        {Rival("Aiko", "tank2", "JP", 520), Rival("Mateo", "tank5", "AR", 610),
         Rival("Дмитрий", "tank4", "UA", 180)}};
    TankGame* battle = StartMatch(GameMode::Arena2v2);
    ASSERT_NE(battle, nullptr);
    GameMenu* gm = GameMenu::instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(RunUntil([&] { return battle->arenaIntroDone; }, 1500));
    Frames(40, kStep);

    // Every plate shows its player: the name, a real flag, a rank.
    ASSERT_EQ(gm->arenaMultiplayerHUDs.size(), 4u);
    // Plate order is not the order of the match data: Aiko is first there but has the third plate,
    // and Mateo, second there, has the second.
    const char* names[] = {"Tanker", "Mateo", "Aiko", "Дмитрий"};
    for (size_t i = 0; i < 4; ++i) {
        const game::ArenaPlayerHUD* hud = gm->arenaMultiplayerHUDs[i].get();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->nameText->text(), names[i]);
        ASSERT_TRUE(hud->flag->sprite());
        // A sprite alone proves little, since the placeholder for an unknown country is one too.
        // The codes SE, AR, JP and UA must each lead to something else.
        EXPECT_NE(hud->flag->sprite(), MenuController::instance()->unknownFlag) << names[i];
        EXPECT_TRUE(hud->rank->sprite()) << names[i];
    }
    Save("arena_2v2");
    auto& render = eng().GetSystem<engine::RenderSystem>();
    // The last entry brings back 1280 x 720 for the results picture. It is not saved again,
    // because that size was already taken above.
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{2560, 1080}, std::pair{1280, 720}}) {
        engine::Screen::SetSize(w, h);
        ASSERT_TRUE(render.UseOffscreenTarget(w, h));
        // Save reads the last frame drawn, so frames must run after the resize or the picture
        // would still have the old size.
        Frames(2, kStep);
        if (w != 1280) Save("arena_2v2", std::to_string(w) + "x" + std::to_string(h));
    }

    // The match plays out; the results show the four cards.
    battle->aiController->DrivePlayer();
    // The test feeds in no input of its own, so the match has to end by itself within this bound.
    ASSERT_TRUE(RunUntil([] { return MenuController::IsShown<game::GameEndMenu>(); }, 6000));
    // Lets the results screen run on for a while, so that the picture isn't taken on the frame it
    // first appears.
    Frames(150, kStep);
    Save("arena_2v2_results");
}

}  // namespace
