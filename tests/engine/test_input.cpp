// Input: synthetic SDL events pushed before a frame become that frame's state.
#include <SDL2/SDL.h>

#include "engine/input/input.h"
#include "engine/screen.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The helpers only put events in SDL's queue. Input changes when Frames(1) runs a frame, so each
// check has to follow one.
class InputTest : public testsupport::EngineTest {
  protected:
    // Events left in the queue, for instance from starting the subsystem, would count as input of
    // the first frame and are flushed. The fixed screen size matters because the expected pointer
    // positions are worked out from 1280 by 720.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Screen::SetSize(1280, 720);
    }
    // The queue is emptied while the event subsystem still runs. SDL counts its subsystem starts,
    // so each one in SetUp needs its matching quit here.
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EngineTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // SDL copies the event into its queue, so a local is enough. A result of 1 means queued; 0
    // would mean that a filter dropped it. A failed ASSERT leaves only this helper, and the test
    // itself goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    // SDL_Event is a union, so the coordinates must go into the member that fits the type. The
    // last parameter names the source device, which lets a test imitate mouse events made from
    // touches.
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        Push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y pointing down.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void Pad(Uint32 type, int button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = static_cast<Uint8>(button);
        Push(e);
    }
    static void Axis(int axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        Push(e);
    }
};

TEST_F(InputTest, KeysReadDownHeldAndUpInTheirFrames) {
    struct Step {
        std::vector<std::pair<Uint32, bool>> events;  // type, repeat
        bool down, held, up;
    };
    // The rows are consecutive frames of one key and not separate cases: each starts from the
    // state the row before it left, so their order matters. In the last row the key goes down and
    // up within a frame, so both edges show although it is not held at the end.
    const Step steps[] = {
        {{{SDL_KEYDOWN, false}}, true, true, false},
        {{}, false, true, false},
        {{{SDL_KEYDOWN, true}}, false, true, false},  // auto-repeat is not a new press
        {{{SDL_KEYUP, false}}, false, false, true},
        {{}, false, false, false},
        {{{SDL_KEYDOWN, false}, {SDL_KEYUP, false}}, true, false, true},  // a tap within a frame
    };
    int i = 0;
    for (const auto& s : steps) {
        // Labels a failure with the index of its step.
        SCOPED_TRACE(i++);
        for (auto [type, repeat] : s.events) Key(type, SDLK_SPACE, repeat);
        Frames(1);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), s.down);
        EXPECT_EQ(Input::GetKey(KeyCode::Space), s.held);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), s.up);
    }
}

TEST_F(InputTest, EscapeIsTheBackKeyCode27AndAControllerBOrBackPressesItToo) {
    EXPECT_EQ(static_cast<int>(KeyCode::Escape), 27);
    // The raw number works as an SDL key code because SDLK_ESCAPE is also 27.
    Key(SDL_KEYDOWN, 27);
    Frames(1);
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Frames(1);
    EXPECT_FALSE(Input::backPressed());  // held is not pressed again
    // Escape is let go first, so the next back press can only come from the controller.
    Key(SDL_KEYUP, 27);
    Frames(1);
    Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
    Frames(1);
    EXPECT_TRUE(Input::backPressed());
    Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B);
    Frames(1);
    EXPECT_FALSE(Input::backPressed());
    // The controller's Back button is a back press as well.
    Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK);
    Frames(1);
    EXPECT_TRUE(Input::backPressed());
}

TEST_F(InputTest, MousePositionIsYUpAndTheLeftButtonIsThePrimaryPointer) {
    Mouse(SDL_MOUSEMOTION, 100, 20);
    Frames(1);
    // SDL counts y from the top, so 20 becomes 720 - 20 = 700.
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 700}));
    EXPECT_FALSE(Input::pointerHeld());
    Mouse(SDL_MOUSEBUTTONDOWN, 200, 700);
    Frames(1);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // No motion event came before this press, so the position is taken from the button event
    // itself.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{200, 20}));
    Mouse(SDL_MOUSEBUTTONDOWN, 200, 700, SDL_BUTTON_RIGHT);
    Frames(1);
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerHeld());
    // The right button is index 1 here, although SDL numbers it 3.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    Mouse(SDL_MOUSEBUTTONUP, 210, 700);
    Frames(1);
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_FALSE(Input::pointerHeld());
    // Only the left button was released, so the right one is still held.
    EXPECT_TRUE(Input::GetMouseButton(1));
    // Mouse events SDL makes up from touches are not a second pointer.
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Frames(1);
    EXPECT_FALSE(Input::pointerDown());
    // The touch-made event must not move the mouse either: the position is still that of the last
    // real event, with y at 720 - 700.
    EXPECT_EQ(Input::mousePosition(), (Vector2{210, 20}));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndTheFirstFingerLeads) {
    Finger(SDL_FINGERDOWN, 900, 0.25f, 0.25f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL's own finger number, 900, is replaced by a small id counted from 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // A quarter of 1280 is 320, and y is turned over: 720 - 0.25 * 720 = 540.
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{320, 540}));
    EXPECT_TRUE(Input::pointerDown());

    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // A finger without events in a frame stays listed and reads as Stationary.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_FALSE(Input::pointerDown());  // the second finger is not the primary pointer
    EXPECT_TRUE(Input::pointerHeld());

    Finger(SDL_FINGERMOTION, 900, 0.5f, 0.25f);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From 0.25 to 0.5 of the width is 320 pixels, and the height did not change.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{320, 0}));

    Finger(SDL_FINGERUP, 900, 0.5f, 0.25f);
    Frames(1);
    // A lifted finger stays in the list for this one frame so that its end can be seen, and is
    // gone in the next.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::pointerUp());
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // Index and id differ here: the second finger moves to index 0 but keeps id 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    // A new finger takes the lowest free id; a tap within one frame still began.
    Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);
    Finger(SDL_FINGERUP, 5, 0.1f, 0.1f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Down and up both show in the same frame, so a quick tap is not lost. The older finger is
    // still on the screen but does not stop the new one from leading.
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerUp());
}

TEST_F(InputTest, ControllerButtonsAndAxesWithADeadZone) {
    Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 5000);  // inside the dead zone
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown(GamepadButton::A));
    EXPECT_TRUE(Input::GetVirtual(VirtualButton::Fire));
    // 5000 of 32767 is about 0.15, and it reads as exactly zero, not as a small value.
    EXPECT_EQ(Input::GetAxis(GamepadAxis::LeftX), 0.0f);
    EXPECT_EQ(Input::horizontal(), 0.0f);
    Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonUp(GamepadButton::A));
    EXPECT_FLOAT_EQ(Input::GetAxis(GamepadAxis::LeftX), -1.0f);
    EXPECT_EQ(Input::horizontal(), -1.0f);
    EXPECT_TRUE(Input::GetVirtual(VirtualButton::Fire));  // the trigger fires as well
    // Button A was released in the same frame in which the trigger was pulled. Fire as a whole was
    // held throughout, so this is no new press.
    EXPECT_FALSE(Input::GetVirtualDown(VirtualButton::Fire));
}

TEST_F(InputTest, DesktopKeysDriveTheBattleControls) {
    struct Case {
        SDL_Keycode key;
        VirtualButton button;
        float horizontal;
    };
    const Case cases[] = {
        {SDLK_LEFT, VirtualButton::Left, -1},  {SDLK_a, VirtualButton::Left, -1},
        {SDLK_RIGHT, VirtualButton::Right, 1}, {SDLK_d, VirtualButton::Right, 1},
        {SDLK_SPACE, VirtualButton::Fire, 0},  {SDLK_b, VirtualButton::Booster, 0},
    };
    // Each row releases its key and runs a frame, so the next one starts with nothing held.
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        Key(SDL_KEYDOWN, c.key);
        Frames(1);
        EXPECT_TRUE(Input::GetVirtualDown(c.button));
        EXPECT_TRUE(Input::GetVirtual(c.button));
        EXPECT_EQ(Input::horizontal(), c.horizontal);
        Key(SDL_KEYUP, c.key);
        Frames(1);
        EXPECT_TRUE(Input::GetVirtualUp(c.button));
        EXPECT_FALSE(Input::GetVirtual(c.button));
    }
    // Left and right together cancel out.
    Key(SDL_KEYDOWN, SDLK_a);
    // One key from each pair, so the cancelling works across letters and arrows: -1 and 1 give 0.
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Frames(1);
    EXPECT_EQ(Input::horizontal(), 0.0f);
}

TEST_F(InputTest, LosingFocusReleasesWhatWasHeldAndQuitEndsTheLoop) {
    Key(SDL_KEYDOWN, SDLK_d);
    Frames(1);
    ASSERT_TRUE(Input::GetKey(KeyCode::D));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // No key-up event is pushed, so the release has to come from the focus change alone. Otherwise
    // a key let go in another window could stay held.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Frames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_EQ(Input::horizontal(), 0.0f);
    EXPECT_FALSE(eng().quitRequested());
    SDL_Event q{};
    q.type = SDL_QUIT;
    Push(q);
    Frames(1);
    EXPECT_TRUE(eng().quitRequested());
}

TEST_F(InputTest, TypedTextIsKeptForItsFrame) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by its size. The letter
    // takes two bytes, which checks that UTF-8 passes through whole.
    SDL_strlcpy(e.text.text, "Ж1", sizeof(e.text.text));
    Push(e);
    Frames(1);
    EXPECT_EQ(Input::inputString(), "Ж1");
    Frames(1);
    // A frame with no text event empties the string, so the same typing is not read twice.
    EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
