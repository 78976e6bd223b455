#pragma once
// Key codes: SDL's key codes, so ASCII keys have their character's code
// (Escape, the back key, is 27; Space is 32; letters are lower case).
#include <cstdint>

namespace engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    // Keys without a character: SDL's scancode with bit 30 set.
    F1 = (1 << 30) | 58,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home = (1 << 30) | 74,
    PageUp,
    End = (1 << 30) | 77,
    PageDown,
    RightArrow,
    LeftArrow,
    DownArrow,
    UpArrow,
    LeftControl = (1 << 30) | 224,
    LeftShift,
    LeftAlt,
    RightControl = (1 << 30) | 228,
    RightShift,
    RightAlt,
};

// Buttons of a game controller, in SDL's order.
enum class GamepadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// Axes of a game controller, in SDL's order. Sticks read -1..1 (y up is
// negative, as SDL reports it); triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

}  // namespace engine
