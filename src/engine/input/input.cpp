/*
 * Turns SDL events into one input state per frame and answers questions about it. The first
 * OnInput or Input call of a frame goes through EnsureFrame, which clears the last frame's presses
 * and releases, drains SDL's queue through ProcessEvent and then works out the virtual buttons
 * from the keys, pad buttons and axes. Held state lasts across frames, while the down and up
 * records live for one. Window and quit events come from the same queue, so ProcessEvent also
 * passes focus, pause, resize and quit on to the engine.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/window.h"

namespace engine {

// SDL's numbers are cast to and from these enums unchecked, so the build must stop if they drift
// apart. Several of the values end a run of implicitly numbered enumerators: a missing or extra
// entry earlier in the run shifts them and is caught too.
static_assert(static_cast<int32_t>(KeyCode::Escape) == SDLK_ESCAPE);
static_assert(static_cast<int32_t>(KeyCode::F11) == SDLK_F11);
static_assert(static_cast<int32_t>(KeyCode::RightArrow) == SDLK_RIGHT);
static_assert(static_cast<int32_t>(KeyCode::UpArrow) == SDLK_UP);
static_assert(static_cast<int32_t>(KeyCode::PageDown) == SDLK_PAGEDOWN);
static_assert(static_cast<int32_t>(KeyCode::RightAlt) == SDLK_RALT);
static_assert(static_cast<int>(GamepadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

namespace {

// Below this deflection a stick reads 0 in GetAxis; an axis must also pass it before the gamepad
// counts as the last device used.
constexpr float kStickDeadZone = 0.25f;
// Compared with GetAxis's rescaled answer, so a stick must travel 0.25 + 0.5 * 0.75 = 0.625 of its
// way to press a virtual button, while a trigger needs 0.5.
constexpr float kAxisPress = 0.5f;

// The inputs that hold one virtual button: any one of them is enough. Unused key slots are
// KeyCode::None.
struct VirtualSource {
    KeyCode keys[2];
    GamepadButton buttons[2];  // Count: none
    GamepadAxis axis;
    float axisSign;  // 0: no axis
};

// The desktop mapping of the battle's touch controls.
const VirtualSource kSources[] = {
    {{KeyCode::LeftArrow, KeyCode::A},
     {GamepadButton::DpadLeft, GamepadButton::Count},
     GamepadAxis::LeftX,
     -1},
    {{KeyCode::RightArrow, KeyCode::D},
     {GamepadButton::DpadRight, GamepadButton::Count},
     GamepadAxis::LeftX,
     +1},
    {{KeyCode::Space, KeyCode::None},
     {GamepadButton::A, GamepadButton::Count},
     GamepadAxis::TriggerRight,
     +1},
    {{KeyCode::B, KeyCode::None}, {GamepadButton::X, GamepadButton::Count}, GamepadAxis::Count, 0},
    {{KeyCode::Escape, KeyCode::None},
     {GamepadButton::B, GamepadButton::Back},
     GamepadAxis::Count,
     0},
};
// Rows are looked up by the VirtualButton's value. This checks their number but not their order,
// which must follow the enum.
static_assert(std::size(kSources) == static_cast<size_t>(VirtualButton::Count));

}  // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    // The handles are owned here and kept as void pointers, so they are cast back to be closed.
    for (auto& p : pads_)
        if (p.second) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.second));
}

void InputSystem::OnInput() {
    EnsureFrame();
}

void InputSystem::OpenPad(int deviceIndex) {
    // Already open (a pad found at start-up whose added event follows).
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // Device indexes shift as controllers come and go, so pads are known by their instance id,
    // which the removed event carries too.
    for (auto& p : pads_)
        if (p.first == instance) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    pads_.push_back({id, gc});
    Log::Infof("game controller connected: {}",
               SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "unknown");
}

void InputSystem::EnsureFrame() {
    int frame = Time::frameCount();
    if (frame == frame_) return;
    // Marked before the events run: an engine callback sent from ProcessEvent may read Input, and
    // that nested call must return at once instead of clearing the half-built state.
    frame_ = frame;
    BeginFrame();
    // Pads plugged in before this input system existed sent their added
    // events to an earlier one (or to nobody): open them on the first frame.
    if (!padsScanned_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // Set only once the controller subsystem is running, so the scan waits for it however many
        // frames that takes.
        padsScanned_ = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i)) OpenPad(i);
    }
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) ProcessEvent(e);
    }
    // Done after the queue is empty, so the virtual buttons reflect the held state at the end of
    // the frame's events.
    UpdateVirtuals();
}

void InputSystem::BeginFrame() {
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_ = mouseUp_ = 0;
    padDown_ = padUp_ = 0;
    scroll_ = {};
    text_.clear();
    // Saved before UpdateVirtuals overwrites the held state; the virtual down and up answers
    // compare the two.
    virtualPrev_ = virtualHeld_;
    // Fingers lifted last frame leave; the rest stand still until they move.
    std::vector<Finger> kept;
    for (auto& f : fingers_)
        if (!f.ended) kept.push_back({f.sdlId, f.slot, false, false, false});
    fingers_ = std::move(kept);
    // An ended or canceled touch has been readable for its whole last frame and leaves together
    // with its finger, which frees the slot.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void InputSystem::ResetInputState() {
    // Whatever was held is reported as released in this frame, so code that waits for an up does
    // not wait forever.
    for (int32_t k : keysHeld_) keysUp_.insert(k);
    keysHeld_.clear();
    mouseUp_ |= mouseHeld_;
    mouseHeld_ = 0;
    padUp_ |= padHeld_;
    padHeld_ = 0;
    axes_.fill(0);
    for (auto& t : touches_) t.phase = TouchPhase::Canceled;
    // Later motion or lift events of these fingers find no slot and are dropped; the finger must
    // land again to count.
    for (auto& f : fingers_) f.ended = true;
    UpdateVirtuals();
}

// SDL's mouse positions are in window units with y down, which differ from pixels on high-density
// displays. For an 800x600 window of 1600x1200 pixels and a screen height of 1200, (100, 50)
// becomes (200, 1100). Without a window, or with a zero size, the scale stays 1.
Vector2 InputSystem::WindowToScreen(float x, float y) const {
    float sx = 1, sy = 1;
    if (Engine* e = Engine::TryCurrent())
        if (auto* w = e->FindSystem<Window>(); w && w->sdlWindow()) {
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(w->sdlWindow(), &ww, &wh);
            SDL_GetWindowSizeInPixels(w->sdlWindow(), &pw, &ph);
            if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
                sx = static_cast<float>(pw) / ww;
                sy = static_cast<float>(ph) / wh;
            }
        }
    return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

// Maps SDL's finger id to its slot, or answers -1 for an unknown finger when `create` is false.
// Ended entries are passed over, so an id that lands again within the frame gets a new slot.
int InputSystem::FingerSlot(int64_t sdlFinger, bool create) {
    for (auto& f : fingers_)
        if (f.sdlId == sdlFinger && !f.ended) return f.slot;
    if (!create) return -1;
    // The lowest id not in use, as touch screens number their fingers.
    int slot = 0;
    // With slots 0 and 2 taken the new finger gets 1. Fingers that ended this frame still occupy
    // theirs, so a new touch cannot merge with one that is being reported as over.
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [slot](const Finger& f) { return f.slot == slot; }))
        ++slot;
    fingers_.push_back({sdlFinger, slot, true, false, false});
    return slot;
}

void InputSystem::ProcessEvent(const SDL_Event& e) {
    // Both pointers may be null, as when events are fed without an engine; keys, pointers and pads
    // are still recorded then.
    Engine* eng = Engine::TryCurrent();
    Window* window = eng ? eng->FindSystem<Window>() : nullptr;
    switch (e.type) {
        case SDL_QUIT:
            if (eng) {
                eng->SendApplicationQuit();
                eng->RequestQuit();
            }
            break;
        case SDL_WINDOWEVENT:
            if (!eng) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    eng->SendApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys released while away would otherwise stay held.
                    ResetInputState();
                    // Sent after the reset, so a focus handler that reads input finds nothing
                    // held.
                    eng->SendApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    eng->SendApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (auto* rs = eng->FindSystem<RenderSystem>()) rs->RequestRedraw();
                    eng->SendApplicationPause(false);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (auto* rs = eng->FindSystem<RenderSystem>()) rs->RequestRedraw();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (auto* rs = eng->FindSystem<RenderSystem>()) rs->RequestRedraw();
                    // Without a Window system the size comes from the event itself, in window
                    // units.
                    if (window)
                        window->SyncScreenSize();
                    else
                        Screen::SetSize(e.window.data1, e.window.data2);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            int32_t k = e.key.keysym.sym;
            // Repeats are excluded, or holding F11 would flip the window back and forth. The press
            // still goes on to be recorded as an ordinary key.
            if (k == SDLK_F11 && !e.key.repeat && window) window->ToggleFullscreen();
            // Auto-repeat makes no new press; repeated characters still arrive as text input.
            if (e.key.repeat) break;
            lastDevice_ = InputDevice::KeysAndMouse;
            // The insert fails when the key is already held, so a second down event without an up
            // adds no press.
            if (keysHeld_.insert(k).second) keysDown_.insert(k);
            break;
        }
        case SDL_KEYUP: {
            int32_t k = e.key.keysym.sym;
            keysHeld_.erase(k);
            keysUp_.insert(k);
            break;
        }
        case SDL_TEXTINPUT:
            text_ += e.text.text;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
            mousePosition_ =
                WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // SDL numbers the middle button 2 and the right one 3, while the engine has right as 1
            // and middle as 2. Further buttons just move down by one, so SDL's 4 becomes 3.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : e.button.button - 1;
            // The getters read bits 0 to 7 only, and a negative shift would be undefined.
            if (b < 0 || b >= 8) break;
            mousePosition_ =
                WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                lastDevice_ = InputDevice::KeysAndMouse;
                // Tested before the held bit is set on the next line; the other way round no press
                // would ever be seen.
                if (!((mouseHeld_ >> b) & 1)) mouseDown_ |= 1u << b;
                mouseHeld_ |= 1u << b;
            } else {
                mouseHeld_ &= ~(1u << b);
                mouseUp_ |= 1u << b;
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            scroll_ += Vector2{e.wheel.preciseX, e.wheel.preciseY};
            lastDevice_ = InputDevice::KeysAndMouse;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, seen as a finger
            // SDL gives finger positions as fractions of the window with y down: y 0.25 on a
            // screen 1080 high becomes 810 from the bottom.
            Vector2 pos{e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height()};
            bool down = e.type == SDL_FINGERDOWN;
            if (down) lastDevice_ = InputDevice::Touch;
            // Only a landing finger may take a slot. Motion or lift of a finger that is unknown or
            // was canceled yields -1 and is ignored.
            int slot = FingerSlot(e.tfinger.fingerId, down);
            if (slot < 0) break;
            Finger* f = nullptr;
            for (auto& fi : fingers_)
                if (fi.slot == slot && fi.sdlId == e.tfinger.fingerId && !fi.ended) f = &fi;
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [slot](const Touch& t) { return t.fingerId == slot; });
            if (it == touches_.end()) {
                touches_.push_back({slot, pos, {}, TouchPhase::Began});
                // Kept in slot order because the pointer methods take the front entry as the
                // primary finger.
                std::sort(touches_.begin(), touches_.end(),
                          [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
                break;
            }
            // Summed before the position is replaced, since several motions may arrive in a frame:
            // x from 100 to 104 to 110 adds 4 and 6, giving 10.
            it->deltaPosition += pos - it->position;
            it->position = pos;
            if (e.type == SDL_FINGERUP) {
                it->phase = TouchPhase::Ended;
                if (f) f->ended = true;
            } else if (it->phase != TouchPhase::Began) {
                // A finger that moves in the frame it landed keeps Began, so its press is not
                // hidden by the motion.
                it->phase = TouchPhase::Moved;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, whereas in the removed event it is an instance id.
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(pads_.begin(), pads_.end(),
                                   [&](auto& p) { return p.first == e.cdevice.which; });
            if (it != pads_.end()) {
                if (it->second)
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                pads_.erase(it);
            }
            // Nothing stays held on a controller that left.
            padUp_ |= padHeld_;
            // The button masks and axes are shared by all pads, so this also lets go of what is
            // held on another one.
            padHeld_ = 0;
            axes_.fill(0);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            int b = e.cbutton.button;
            if (b < 0 || b >= static_cast<int>(GamepadButton::Count)) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                lastDevice_ = InputDevice::Gamepad;
                if (!((padHeld_ >> b) & 1)) padDown_ |= 1u << b;
                padHeld_ |= 1u << b;
            } else {
                padHeld_ &= ~(1u << b);
                padUp_ |= 1u << b;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            int a = e.caxis.axis;
            if (a < 0 || a >= static_cast<int>(GamepadAxis::Count)) break;
            // SDL's range is -32768 to 32767, so the lowest value would come out just below -1
            // without the clamp.
            axes_[a] = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
            // Drift of a resting stick must not make the gamepad the last device used.
            if (std::fabs(axes_[a]) > kStickDeadZone) lastDevice_ = InputDevice::Gamepad;
            break;
        }
        default:
            break;
    }
}

float InputSystem::GetAxis(GamepadAxis a) const {
    int i = static_cast<int>(a);
    if (i < 0 || i >= static_cast<int>(GamepadAxis::Count)) return 0;
    float v = axes_[i];
    // Triggers rest at 0 and get no dead zone, so light pulls are reported as they are.
    if (a == GamepadAxis::TriggerLeft || a == GamepadAxis::TriggerRight) return std::max(0.0f, v);
    if (std::fabs(v) < kStickDeadZone) return 0;
    // Rescale so movement starts smoothly at the dead zone's edge.
    float s = (std::fabs(v) - kStickDeadZone) / (1 - kStickDeadZone);
    // A raw 0.25 gives 0, 0.625 gives 0.5 and -1 gives -1.
    return v < 0 ? -s : s;
}

bool InputSystem::pointerDown() const {
    if (!touches_.empty()) {
        // A finger that went down and up within the frame reads Ended, yet it began.
        int slot = touches_.front().fingerId;
        for (auto& f : fingers_)
            if (f.slot == slot && f.began) return true;
        return touches_.front().phase == TouchPhase::Began;
    }
    // The mouse answers only while no touch is listed. A lifted finger stays listed for its last
    // frame, so its release is read from the touch and not from the mouse.
    return GetMouseButtonDown(0);
}

bool InputSystem::pointerHeld() const {
    if (!touches_.empty())
        return touches_.front().phase != TouchPhase::Ended &&
               touches_.front().phase != TouchPhase::Canceled;
    return GetMouseButton(0);
}

bool InputSystem::pointerUp() const {
    if (!touches_.empty())
        return touches_.front().phase == TouchPhase::Ended ||
               touches_.front().phase == TouchPhase::Canceled;
    return GetMouseButtonUp(0);
}

Vector2 InputSystem::pointerPosition() const {
    // During the frame of its release this is still where the finger was lifted; after that the
    // answer falls back to the mouse.
    if (!touches_.empty()) return touches_.front().position;
    return mousePosition_;
}

void InputSystem::UpdateVirtuals() {
    for (size_t i = 0; i < std::size(kSources); ++i) {
        const auto& s = kSources[i];
        bool held = false;
        for (GamepadButton b : s.buttons)
            if (b != GamepadButton::Count && GetButton(b)) held = true;
        for (KeyCode k : s.keys)
            if (k != KeyCode::None && GetKey(k)) held = true;
        // The sign picks the direction. A raw LeftX of -0.7 reads -0.6, which gives 0.6 for Left,
        // a press, and -0.6 for Right, none.
        if (s.axisSign != 0 && GetAxis(s.axis) * s.axisSign >= kAxisPress) held = true;
        virtualHeld_[i] = held;
    }
}

bool InputSystem::GetVirtual(VirtualButton b) const {
    int i = static_cast<int>(b);
    return i >= 0 && i < static_cast<int>(VirtualButton::Count) && virtualHeld_[i];
}

// A button already held in the last frame gives no new press, so pressing D while the right arrow
// is down does nothing more.
bool InputSystem::GetVirtualDown(VirtualButton b) const {
    int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(VirtualButton::Count) || virtualPrev_[i]) return false;
    if (virtualHeld_[i]) return true;
    // A tap that went down and up within the frame still counts.
    const auto& s = kSources[i];
    // Axes keep no record of their presses, so only buttons and keys can show such a tap.
    for (GamepadButton pad : s.buttons)
        if (pad != GamepadButton::Count && GetButtonDown(pad)) return true;
    for (KeyCode k : s.keys)
        if (k != KeyCode::None && GetKeyDown(k)) return true;
    return false;
}

// The mirror of GetVirtualDown: the release comes when the last of the button's inputs lets go. A
// tap within one frame answers true to both.
bool InputSystem::GetVirtualUp(VirtualButton b) const {
    int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(VirtualButton::Count) || virtualHeld_[i]) return false;
    if (virtualPrev_[i]) return true;
    const auto& s = kSources[i];
    for (GamepadButton pad : s.buttons)
        if (pad != GamepadButton::Count && GetButtonUp(pad)) return true;
    for (KeyCode k : s.keys)
        if (k != KeyCode::None && GetKeyUp(k)) return true;
    return false;
}

// Left and Right held together cancel to 0.
float InputSystem::horizontal() const {
    float h = 0;
    if (GetVirtual(VirtualButton::Left)) h -= 1;
    if (GetVirtual(VirtualButton::Right)) h += 1;
    return h;
}

// An index out of range gives a default Touch, whose phase reads Began, so callers should keep to
// touchCount().
Touch Input::GetTouch(int i) {
    const auto& t = S().touches();
    if (i < 0 || i >= static_cast<int>(t.size())) return {};
    return t[i];
}

// Each static read passes through here, so code that asks before OnInput has run still sees this
// frame's events.
InputSystem& Input::S() {
    auto& s = Engine::Current().GetSystem<InputSystem>();
    s.EnsureFrame();
    return s;
}

}  // namespace engine
