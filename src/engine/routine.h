#pragma once
// Resumable routines as C++20 coroutines.
//
//   engine::Routine Blink(Light* light) {
//       while (true) { light->Toggle(); co_await engine::WaitForSeconds(0.5f); }
//   }
//   component->StartCoroutine(Blink(light));
//
// Starting a routine runs its first step inside the start call. A routine is
// owned by the component it was started on and stops when that component is
// disabled or destroyed. Waits resume at fixed points of the frame:
//   WaitForFixedUpdate   after the next physics step (phase 2)
//   NextFrame, WaitFrames, WaitForSeconds, WaitForSecondsRealtime,
//   WaitUntil, WaitWhile, awaiting an AsyncOperation   after the frame hooks (phase 3)
//   WaitForEndOfFrame    after drawing (phase 6; asked for during phase 6, the next frame's)
// Awaiting a Routine runs it nested on the same owner; awaiting a Coroutine
// handle waits until that routine ends or is stopped.
//
// A coroutine lambda must not capture what it uses: the lambda object dies
// before the routine ends. Pass state as parameters.
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace engine {

class Component;
struct RoutineState;

class Routine {
  public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    // Routines cannot be rewound.
    [[noreturn]] static void Reset() {
        throw std::logic_error("routines cannot be reset: not supported");
    }

    // co_await on a Routine runs it nested on the awaiting routine's owner.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(std::coroutine_handle<promise_type> awaiting);
    void await_resume() const noexcept {}

  private:
    Handle handle_;
};

// A handle to a started routine. Empty when the start was refused.
class Coroutine {
  public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return static_cast<bool>(state_); }
    const std::shared_ptr<RoutineState>& State() const { return state_; }
    bool operator==(const Coroutine& o) const { return state_ == o.state_; }

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> awaiting);
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<RoutineState> state_;
};

enum class WaitKind {
    None,
    NextFrame,
    Frames,
    GameTime,
    RealTime,
    Condition,
    FixedUpdate,
    EndOfFrame,
    Routine
};

struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int frames = 0;
    std::function<bool()> condition;  // resume when it answers true; gone when the wait ends
    std::shared_ptr<RoutineState> awaited;
    std::vector<std::weak_ptr<RoutineState>> waiters;
    bool nested = false;  // run by co_await on a Routine: stops with its parent
    bool running = false;
    bool done = false;
    bool stopped = false;
};

// Base of the simple waits: records what the routine waits for.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitFrames : WaitBase {
    int frames;
    explicit WaitFrames(int n) : frames(n) {}
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Game time: frozen while the time scale is 0.
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Real (unscaled) time: runs on while the game is paused.
struct WaitForSecondsRealtime : WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// The predicate of WaitUntil and WaitWhile. It lives exactly as long as its
// wait: it is destroyed before the routine resumes, and before the routine's
// frame when the routine is stopped, so capturing the routine's own locals by
// reference is safe. A lambda written inside the co_await expression must own
// nothing (capture by reference or pointer): the compiler we build with
// (GCC 12) destroys such a temporary closure twice, which releases a captured
// shared handle once too often. A named predicate may own what it likes.
template <class F>
concept WaitPredicate = std::is_invocable_r_v<bool, F&> &&
    (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

struct WaitUntil : WaitBase {
    std::function<bool()> predicate;
    template <class F>
    requires WaitPredicate<F>
    explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
};
struct WaitWhile : WaitBase {
    std::function<bool()> predicate;
    template <class F>
    requires WaitPredicate<F>
    explicit WaitWhile(F&& p) : predicate(std::forward<F>(p)) {}
    bool await_ready() const { return !predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
};
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};

}  // namespace engine
