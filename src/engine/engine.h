#pragma once
// The engine: owns the scenes, the routine scheduler, the time state and the
// platform systems (physics, drawing, sound, input), and runs the frame.
//
// Frame order (Frame()):
//   1. input and window events (System::OnInput)
//   2. physics steps due: accumulated game time / fixed step, at most 8, none
//      while the time scale or the step is 0. Per step: Start for components
//      not yet started, every FixedUpdate, System::OnPhysicsStep (world step
//      and queued contact callbacks), then routines waiting for the step
//   3. Start for components not yet started, every Update, then routines
//      waiting for the frame, game or real time or a condition; pending
//      asynchronous scene operations advance first
//   4. every LateUpdate
//   5. drawing (System::OnRender; no system draws headless)
//   6. end-of-frame routines
//   7. deferred destruction, then System::OnFrameEnd (preferences flush)
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/time.h"

namespace engine {

// A platform service driven by the frame. Each hook runs at its phase.
class System {
  public:
    virtual ~System() = default;
    virtual void OnInput() {}
    virtual void OnPhysicsStep(float dt) {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
};

class Engine {
  public:
    // The newest engine is the current one; tests make one each.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    // One frame; `realDelta` is the real seconds since the last frame.
    void Frame(double realDelta);
    // Runs frames on the fake clock.
    void RunFrames(int count, double realDelta = 1.0 / 60.0);

    // The system of type T, made on first use.
    template <class T>
    T& GetSystem() {
        const size_t slot = SystemSlot<T>();
        if (slot < systemSlots_.size() && systemSlots_[slot])
            return *static_cast<T*>(systemSlots_[slot]);
        auto sys = std::make_unique<T>();
        T* raw = sys.get();
        if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
        systemSlots_[slot] = raw;
        systems_.push_back(std::move(sys));
        return *raw;
    }
    template <class T>
    T* FindSystem() {
        const size_t slot = SystemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }

    TimeState& time() { return time_; }

    // Application events, sent to every component of the loaded scenes.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    // Whether the quit hooks ran (the window's close sends them at once;
    // the main loop sends them at its end when nothing else did).
    bool applicationQuitSent() const { return quitSent_; }
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Internal: used by the object model and the scheduler.
    struct Internals;
    Internals& internals() { return *internals_; }

  private:
    void RunStarts();
    void RunFixedStep();
    void RunPhase(int hook);
    void Teardown();

    TimeState time_;
    std::unique_ptr<Internals> internals_;
    std::vector<std::unique_ptr<System>> systems_;
    // Systems by type: each type gets a slot number on first use (the same
    // for every engine), so a lookup is an index, not a hash of the type's name.
    static size_t NextSystemSlot();
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    std::vector<System*> systemSlots_;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
