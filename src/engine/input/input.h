#pragma once
// One input state per frame, built from SDL's keyboard, mouse, touch and game
// controller events at the start of the frame (phase 1), and read anywhere
// during it. "Down" and "Up" hold for the one frame in which the press or the
// release arrived; a press and release within one frame reads as both.
//
// Positions are screen pixels from the bottom-left corner, y up (as Camera's
// screen points and Graphics' rects).
//
// The primary pointer is the first finger touching, else the mouse's left
// button. The back key is Escape (code 27); a controller's B or Back button
// presses it too. The battle's desktop controls read the virtual buttons:
// Left (left arrow, A, d-pad, stick), Right (right arrow, D, ...), Fire
// (Space, controller A or right trigger) and Booster (B, controller X).
#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "engine/input/key_code.h"
#include "engine/math_types.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;  // small and stable while the finger is down
    Vector2 position;
    Vector2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class VirtualButton { Left, Right, Fire, Booster, Back, Count };

// What the player last pressed with: the on-screen touch controls are for
// touch, and step aside for the others.
enum class InputDevice { None, KeysAndMouse, Gamepad, Touch };

class InputSystem : public System {
  public:
    InputSystem();
    ~InputSystem() override;

    // Polls the frame's events (once per frame; later calls in the frame do nothing).
    void OnInput() override;
    // Builds the frame's state now if the frame has none yet.
    void EnsureFrame();
    // Feeds one event (the poll does this; tests may call it directly).
    void ProcessEvent(const SDL_Event& e);

    bool GetKey(KeyCode k) const { return keysHeld_.count(static_cast<int32_t>(k)) != 0; }
    bool GetKeyDown(KeyCode k) const { return keysDown_.count(static_cast<int32_t>(k)) != 0; }
    bool GetKeyUp(KeyCode k) const { return keysUp_.count(static_cast<int32_t>(k)) != 0; }
    bool anyKey() const { return !keysHeld_.empty() || mouseHeld_ != 0; }
    bool anyKeyDown() const { return !keysDown_.empty() || mouseDown_ != 0; }

    bool GetMouseButton(int b) const { return b >= 0 && b < 8 && (mouseHeld_ >> b) & 1; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 8 && (mouseDown_ >> b) & 1; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 8 && (mouseUp_ >> b) & 1; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return scroll_; }

    const std::vector<Touch>& touches() const { return touches_; }

    bool pointerDown() const;
    bool pointerHeld() const;
    bool pointerUp() const;
    Vector2 pointerPosition() const;

    bool GetButton(GamepadButton b) const { return Bit(padHeld_, b); }
    bool GetButtonDown(GamepadButton b) const { return Bit(padDown_, b); }
    bool GetButtonUp(GamepadButton b) const { return Bit(padUp_, b); }
    float GetAxis(GamepadAxis a) const;
    int gamepadCount() const { return static_cast<int>(pads_.size()); }

    bool GetVirtual(VirtualButton b) const;
    bool GetVirtualDown(VirtualButton b) const;
    bool GetVirtualUp(VirtualButton b) const;
    // -1 (left), 0 or +1 (right) from the virtual Left and Right buttons.
    float horizontal() const;

    bool backPressed() const { return GetVirtualDown(VirtualButton::Back); }
    // The device of the last press (a key, a mouse button or wheel, a
    // controller button or a stick pushed past its dead zone, a finger).
    InputDevice lastDevice() const { return lastDevice_; }
    // Text typed this frame (UTF-8).
    const std::string& inputString() const { return text_; }

    // Forgets everything held (focus lost, tests).
    void ResetInputState();

  private:
    static bool Bit(uint32_t mask, GamepadButton b) { return (mask >> static_cast<int>(b)) & 1u; }
    void BeginFrame();
    Vector2 WindowToScreen(float x, float y) const;
    int FingerSlot(int64_t sdlFinger, bool create);
    void SetVirtual(VirtualButton b, bool held);
    void UpdateVirtuals();
    void OpenPad(int deviceIndex);

    int frame_ = -1;
    std::unordered_set<int32_t> keysHeld_, keysDown_, keysUp_;
    uint32_t mouseHeld_ = 0, mouseDown_ = 0, mouseUp_ = 0;
    Vector2 mousePosition_;
    Vector2 scroll_;
    std::vector<Touch> touches_;
    struct Finger {
        int64_t sdlId;
        int slot;
        bool began, ended, moved;
    };
    std::vector<Finger> fingers_;
    uint32_t padHeld_ = 0, padDown_ = 0, padUp_ = 0;
    std::array<float, static_cast<int>(GamepadAxis::Count)> axes_{};
    std::vector<std::pair<int32_t, void*>> pads_;  // instance id, SDL_GameController
    std::array<bool, static_cast<int>(VirtualButton::Count)> virtualHeld_{}, virtualPrev_{};
    std::string text_;
    InputDevice lastDevice_ = InputDevice::None;
    bool padsScanned_ = false;
};

// Reads the current engine's input state (made on first use).
class Input {
  public:
    static bool GetKey(KeyCode k) { return S().GetKey(k); }
    static bool GetKeyDown(KeyCode k) { return S().GetKeyDown(k); }
    static bool GetKeyUp(KeyCode k) { return S().GetKeyUp(k); }
    static bool anyKey() { return S().anyKey(); }
    static bool anyKeyDown() { return S().anyKeyDown(); }
    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int b) { return S().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return S().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return S().GetMouseButtonUp(b); }
    static Vector2 mousePosition() { return S().mousePosition(); }
    static Vector2 mouseScrollDelta() { return S().mouseScrollDelta(); }
    static int touchCount() { return static_cast<int>(S().touches().size()); }
    static Touch GetTouch(int i);
    static bool pointerDown() { return S().pointerDown(); }
    static bool pointerHeld() { return S().pointerHeld(); }
    static bool pointerUp() { return S().pointerUp(); }
    static Vector2 pointerPosition() { return S().pointerPosition(); }
    static bool GetButton(GamepadButton b) { return S().GetButton(b); }
    static bool GetButtonDown(GamepadButton b) { return S().GetButtonDown(b); }
    static bool GetButtonUp(GamepadButton b) { return S().GetButtonUp(b); }
    static float GetAxis(GamepadAxis a) { return S().GetAxis(a); }
    static bool GetVirtual(VirtualButton b) { return S().GetVirtual(b); }
    static bool GetVirtualDown(VirtualButton b) { return S().GetVirtualDown(b); }
    static bool GetVirtualUp(VirtualButton b) { return S().GetVirtualUp(b); }
    static float horizontal() { return S().horizontal(); }
    static bool backPressed() { return S().backPressed(); }
    static InputDevice lastDevice() { return S().lastDevice(); }
    static int gamepadCount() { return S().gamepadCount(); }
    static const std::string& inputString() { return S().inputString(); }

  private:
    static InputSystem& S();
};

}  // namespace engine
