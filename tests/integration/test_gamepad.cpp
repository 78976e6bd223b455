// A gamepad through SDL's virtual joystick, opened by the game as a game
// controller with a mapping, in the game's own event loop: in a match it
// drives, fires, uses the booster and pauses with B; on every screen of the
// menus B goes back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/input/input.h"
#include "screens/booster_popup.h"
#include "screens/classic_mode_menu.h"
#include "screens/game_menu.h"
#include "screens/game_menu_touch_controls.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "screens/out_of_currency_popup.h"
#include "screens/pause_menu.h"
#include "screens/reward_calendar_popup.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"
#include "vehicles/tank_container.h"
#include "vehicles/touch_screen_controller.h"

namespace {

using game::MenuController;
using game::TankGame;

// Attaches a virtual SDL joystick in SetUp, before a test boots the game, so the pad is already
// plugged in when the game starts. Tests then set raw button and axis states through pad_ and run
// frames, so that the game picks them up in its own event loop. The mapping gives each raw index
// the same number as SDL's game-controller enum, which is why Press and Stick can hand those enum
// values to plain joystick calls.
class Gamepad : public testsupport::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Treadfire test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        // Button and axis numbers in SDL's game-controller order.
        char guid[64];
        // SDL finds a mapping by the device's GUID, so the string has to begin with this pad's
        // own, followed by a name and the bindings.
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_), guid, sizeof guid);
        std::string mapping = std::string(guid) + ",Treadfire test pad,";
        const char* buttons[] = {"a",
                                 "b",
                                 "x",
                                 "y",
                                 "back",
                                 "guide",
                                 "start",
                                 "leftstick",
                                 "rightstick",
                                 "leftshoulder",
                                 "rightshoulder",
                                 "dpup",
                                 "dpdown",
                                 "dpleft",
                                 "dpright"};
        // Each name's place in the list is its raw button number: "a" gives "a:b0," and "dpright"
        // gives "dpright:b14,". Reordering the list would send presses to the wrong control.
        for (int i = 0; i < static_cast<int>(std::size(buttons)); ++i)
            mapping += std::string(buttons[i]) + ":b" + std::to_string(i) + ",";
        const char* axes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
        for (int i = 0; i < static_cast<int>(std::size(axes)); ++i)
            mapping += std::string(axes[i]) + ":a" + std::to_string(i) + ",";
        // SDL returns 1 for a new mapping, 0 for an updated one and -1 on error, so 0 passes too.
        ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device_));
        pad_ = SDL_JoystickOpen(device_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // gtest runs TearDown even when an assertion in SetUp failed, hence the checks on both
        // fields. The handle is closed before its device is detached, and both before the
        // subsystem is released.
        if (pad_) SDL_JoystickClose(pad_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GameTest::TearDown();
    }

    // SDL applies a virtual button's state only at its next joystick update, so frames must run
    // while the button is down, and again after the release for the next press to count as a new
    // one.
    void Press(SDL_GameControllerButton b, int frames = 3) {
        SDL_JoystickSetVirtualButton(pad_, b, 1);
        Frames(frames);
        SDL_JoystickSetVirtualButton(pad_, b, 0);
        Frames(2);
    }
    // The axis keeps its value until it is set again, so a test has to call Stick(0) to let go.
    void Stick(Sint16 x) { SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, x); }

    // Starts at -1 because 0 is a valid device index.
    int device_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

TEST_F(Gamepad, DrivesFiresUsesTheBoosterAndPausesInAMatch) {
    BootToMenus();
    ASSERT_TRUE(TankGame::Running) << "the very first run goes straight into a battle";
    ASSERT_EQ(engine::Input::gamepadCount(), 1) << "the game opened the pad";
    // Past the start of the match: the screen is up and its controls drive the tank.
    RunUntil([] {
        TankGame* b = TankGame::instance.get();
        return b && b->playerTankContainer && MenuController::IsShown<game::GameMenu>() &&
               !game::LoadingScreen::IsLoading() && b->playerControllers &&
               !b->playerControllers->empty();
    });
    Frames(120);
    TankGame* battle = TankGame::instance.get();
    game::TankContainer* player = battle->playerTankContainer.get();
    game::GameMenu* hud = MenuController::GetMenu<game::GameMenu>();
    ASSERT_NE(hud, nullptr);

    // The left stick to the right drives forward, the d-pad to the left back.
    const float x0 = player->transform().position().x;
    Stick(32767);
    Frames(60);
    // Movement runs against the x axis: -1 drives toward larger x, 1 toward smaller.
    EXPECT_EQ(player->Movement, -1);
    EXPECT_GT(player->transform().position().x, x0 + 1) << "driven forward";
    Stick(0);
    Frames(2);
    EXPECT_EQ(player->Movement, 0);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Frames(3);
    EXPECT_EQ(player->Movement, 1);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    Frames(2);
    EXPECT_EQ(engine::Input::lastDevice(), engine::InputDevice::Gamepad);
    EXPECT_FALSE(hud->touchButtons->shown()) << "the touch buttons step aside for the pad";

    // A fires: the cannon starts its reload.
    Frames(120);  // ready to fire
    // The gun must be loaded here, or a reload left from an earlier shot would pass the check
    // after the press.
    ASSERT_LE(player->ReloadTime, 0);
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_GT(player->ReloadTime, 0) << "A fired the gun";

    // X uses the booster in stock.
    game::Booster booster =
        game::Variables::instance()->GetBooster(game::BoosterGameplayType::RepairKit);
    booster.Count = 1;
    player->Booster = booster;
    hud->touchScreenController->SetBooster(&booster);
    Frames(70);  // it pops up
    int used = 0;
    // The hook is static and shared by all vehicles. The counting wrapper forwards to the previous
    // hook, or returns an empty routine if there was none, and it refers to the local counter, so
    // the old hook is put back right after the press.
    auto make = game::Vehicle::MakeBoosterRoutine;
    game::Vehicle::MakeBoosterRoutine = [&used, make](game::Vehicle& v) {
        ++used;
        return make ? make(v) : engine::Routine();
    };
    Press(SDL_CONTROLLER_BUTTON_X);
    game::Vehicle::MakeBoosterRoutine = make;
    // X was held for three frames, so a count of 1 also shows that holding it does not repeat the
    // use.
    EXPECT_EQ(used, 1) << "X used the booster, once";

    // B pauses the match and B again goes back to it.
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(MenuController::IsShown<game::PauseMenu>());
    Press(SDL_CONTROLLER_BUTTON_B);
    Frames(30);
    EXPECT_FALSE(MenuController::IsShown<game::PauseMenu>());
    EXPECT_TRUE(MenuController::IsShown<game::GameMenu>());
}

TEST_F(Gamepad, BGoesBackOnEveryScreen) {
    BootToMenus();
    // The first start goes into a battle; the second one lands on the hub.
    Restart();
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());
    ASSERT_EQ(engine::Input::gamepadCount(), 1) << "a pad plugged in before the start is opened";
    // Whatever the hub offers on a second start goes first.
    Frames(120);
    // Closes one menu per press until a single one is left: with three visible, two presses. The
    // limit of five ends the loop if a menu does not close.
    for (int i = 0; i < 5 && MenuController::instance()->visibleMenus.size() > 1; ++i)
        Press(SDL_CONTROLLER_BUTTON_B, 2);

    // A failed ASSERT returns from this lambda only, so the remaining screens are still tried.
    auto check = [&](const char* name, auto show, auto shown) {
        show();
        Frames(30);
        ASSERT_TRUE(shown()) << name;
        Press(SDL_CONTROLLER_BUTTON_B);
        Frames(30);
        EXPECT_FALSE(shown()) << "B leaves " << name;
        EXPECT_TRUE(MenuController::IsShown<game::MainMenu>()) << "back from " << name;
    };
// A macro, because the type is needed both as a template argument and, through #T, as the name in
// failure messages.
#define SCREEN(T)                                        \
    check(                                               \
        #T, [] { MenuController::ShowMenu<game::T>(); }, \
        [] { return MenuController::IsShown<game::T>(); })
    // Each screen opens from the hub that the one before it returned to.
    SCREEN(GarageMenu);
    SCREEN(ClassicModeMenu);
    SCREEN(BoosterPopup);
    SCREEN(RewardCalendarPopup);
    SCREEN(OutOfCurrencyPopup);
#undef SCREEN
}

}  // namespace
