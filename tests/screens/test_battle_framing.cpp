// The battle framed at 4:3, 16:9 and 21:9 under the scripted driver: the
// player's tank and the enemies it fights stand inside the part of the
// picture the HUD leaves free (written to TREADFIRE_SHOTS when set, for a
// person to look at).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/menu_scene.h"
#include "battle/battle_fixture.h"
#include "battle/scripted_input.h"
#include "battle/tank_game.h"
#include "engine/input/input.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "screens/game_menu.h"
#include "screens/game_menu_touch_controls.h"
#include "screens/main_menu.h"
#include "ui/menu_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::TankGame;

struct Size {
    int w, h;
    bool touch;  // the player touched the screen: the touch buttons show
    std::string Name() const {
        return std::to_string(w) + "x" + std::to_string(h) + (touch ? "_touch" : "");
    }
};

class BattleFraming : public battletest::BattleTest, public ::testing::WithParamInterface<Size> {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        MenuController::ResetForTests();
        game::BuildMenu();
        Wire([](TankGame& battle) {
            battle.screens.hideMainMenu = [] { MenuController::HideMenu<game::MainMenu>(); };
            game::RegisterGameMenuSeams(battle);
        });
        const Size s = GetParam();
        engine::Screen::SetSize(s.w, s.h);
        Frames(2, kStep);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        MenuController::ResetForTests();
        BattleTest::TearDown();
    }
    // Draws one frame at the screen's size, kept in the shot folder when one
    // is named; nothing is drawn in between (the checks need only the layout).
    void Save(const std::string& name) {
        const Size s = GetParam();
        auto& render = eng().GetSystem<engine::RenderSystem>();
        ASSERT_TRUE(render.UseOffscreenTarget(s.w, s.h));
        render.KeepLastFrame(true);
        Frames(1, kStep);
        SDL_Surface* frame = render.lastFrame();
        EXPECT_NE(frame, nullptr);
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        if (frame && dir) {
            std::filesystem::create_directories(dir);
            IMG_SavePNG(frame,
                        (std::filesystem::path(dir) / (name + "_" + s.Name() + ".png")).c_str());
        }
        render.ReleaseOffscreenTarget();
        engine::Screen::SetSize(s.w, s.h);
    }
};

TEST_P(BattleFraming, TheFightStandsInsideTheFreePartOfThePicture) {
    engine::Random::InitState(3);
    TankGame* battle = LoadBattle(GameMode::Adventure);
    ASSERT_NE(battle, nullptr);
    battle->gameObject()->AddComponent<game::ScriptedInput>();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(battle->playerTankContainer); }));
    GameMenu* gm = GameMenu::instance();
    ASSERT_NE(gm, nullptr);
    if (GetParam().touch) {
        // A tap in the middle of the sky.
        auto& input = eng().GetSystem<engine::InputSystem>();
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 1;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.3f;
        input.ProcessEvent(e);
        Frames(1, kStep);
        e.type = SDL_FINGERUP;
        input.ProcessEvent(e);
    }
    Frames(2, kStep);
    ASSERT_EQ(gm->touchButtons->shown(), GetParam().touch);
    engine::Camera* camera = battle->ingameCameras.front().get();
    ASSERT_NE(camera, nullptr);
    const engine::Rect free = gm->FreeScreenRect();
    const Size s = GetParam();
    EXPECT_EQ(free.width, s.w);
    EXPECT_GT(free.height, s.h * (s.touch ? 0.25f : 0.6f));

    // Screen rectangle of a vehicle's hull, from its body's corners.
    auto inside = [&](game::Vehicle* v, const char* what) {
        const engine::Vector3 p = v->transform().position();
        for (engine::Vector3 corner :
             {p + engine::Vector3{-1.2f, -0.4f, 0}, p + engine::Vector3{1.2f, 0.8f, 0}}) {
            const engine::Vector3 at = camera->WorldToScreenPoint(corner);
            EXPECT_TRUE(at.x >= free.x && at.x <= free.x + free.width && at.y >= free.y &&
                        at.y <= free.y + free.height)
                << what << " at screen " << at.x << ", " << at.y << " outside the free part "
                << free.x << ", " << free.y << " " << free.width << " x " << free.height;
        }
    };
    bool savedFight = false;
    int fightSamples = 0;
    // From two seconds in (the camera has caught up with the tank) until the
    // first enemy has been in reach for a while.
    for (int frame = 0; frame < 50 * 90 && fightSamples < 12; ++frame) {
        Frames(1, kStep);
        if (engine::Time::timeScale() == 0 || battle->arenaIntroCamera) continue;
        game::TankContainer* player = battle->playerTankContainer.get();
        if (!player || player->CurrentHealth <= 0) break;
        if (frame < 100 || frame % 25) continue;
        inside(player, "the player's tank");
        // The nearest enemy ahead, once it is within reach of the guns.
        for (auto& e : battle->enemies) {
            game::Vehicle* v = e && e->vehicleContainer ? e->vehicleContainer.get() : nullptr;
            if (!v) continue;
            const float d = v->transform().position().x - player->transform().position().x;
            if (d < 0 || d > 14) continue;
            inside(v, "an enemy in reach");
            ++fightSamples;
            if (!savedFight) {
                Save("battle");
                savedFight = true;
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(savedFight) << "no enemy came within reach";
}

INSTANTIATE_TEST_SUITE_P(Aspects, BattleFraming,
                         ::testing::Values(Size{1024, 768, false}, Size{1280, 720, false},
                                           Size{2560, 1080, false}, Size{1280, 1024, false},
                                           Size{1024, 768, true}, Size{1280, 720, true},
                                           Size{2560, 1080, true}),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
