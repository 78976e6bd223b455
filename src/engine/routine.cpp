/*
 * Runs coroutines that suspend on frame, time, condition or nested waits. A wait records its kind
 * in the shared RoutineState and puts that state in one of three waiter lists, or among the
 * waiters of the routine it awaits. The Process functions take a list out and pass the routines
 * that are due to ResumeRoutine, which runs one step. Once a routine has ended or been stopped,
 * Finish destroys its frame and wakes the routines waiting on it.
 */
#include "engine/routine.h"

#include <exception>

#include "engine/detail/engine_internals.h"
#include "engine/log.h"

namespace engine {

using detail::In;

// Logs what escaped the routine's body. The coroutine then goes to its final suspend point, so a
// failed routine ends like a finished one and its waiters resume.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Errorf("routine failed: {}", e.what());
    } catch (...) {
        Log::Error("routine failed with an unknown error");
    }
}

namespace {
std::shared_ptr<RoutineState>& StateOf(std::coroutine_handle<Routine::promise_type> h) {
    return h.promise().state;
}

void WaitOn(const std::shared_ptr<RoutineState>& waiter,
            const std::shared_ptr<RoutineState>& awaited) {
    waiter->wait = WaitKind::Routine;
    waiter->awaited = awaited;
    awaited->waiters.push_back(waiter);
}
}  // namespace

bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    auto& parent = StateOf(awaiting);
    Component* owner = parent->owner;
    auto child = std::make_shared<RoutineState>();
    child->handle = Release();
    child->handle.promise().state = child;
    child->owner = owner;
    child->nested = true;
    if (owner) owner->routineList().push_back(child);
    // Linked before the first step, because the child may end within it. Finish then tries to
    // resume the parent, which ResumeRoutine refuses while the parent is marked running; the false
    // returned below lets the parent go on instead.
    WaitOn(parent, child);
    detail::ResumeRoutine(child);
    if (child->done) {
        // Finished inside its first step: carry on without suspending.
        parent->wait = WaitKind::None;
        parent->awaited.reset();
        return false;
    }
    return true;
}

bool Coroutine::IsRunning() const {
    return state_ && !state_->done;
}

void Coroutine::await_suspend(std::coroutine_handle<Routine::promise_type> awaiting) {
    WaitOn(StateOf(awaiting), state_);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::NextFrame;
    In().frameWaiters.push_back(s);
}

void WaitFrames::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::Frames;
    s->frames = frames;
    In().frameWaiters.push_back(s);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::GameTime;
    const auto& t = Engine::Current().time();
    // An absolute deadline: at time 12.0 a wait of 0.5 stores 12.5, and the first frame pass at or
    // after 12.5 resumes the routine.
    s->until = (t.inFixedStep ? t.fixedTime : t.time) + seconds;
    In().frameWaiters.push_back(s);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::RealTime;
    s->until = Engine::Current().time().realtime + seconds;
    In().frameWaiters.push_back(s);
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& s = StateOf(h);
    s->wait = WaitKind::Condition;
    s->condition = std::move(predicate);
    In().frameWaiters.push_back(s);
}

void WaitWhile::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& s = StateOf(h);
    s->wait = WaitKind::Condition;
    s->condition = [p = std::move(predicate)] { return !p(); };
    In().frameWaiters.push_back(s);
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::FixedUpdate;
    In().fixedWaiters.push_back(s);
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s->wait = WaitKind::EndOfFrame;
    In().eofWaiters.push_back(s);
}

namespace detail {

namespace {
void Finish(const std::shared_ptr<RoutineState>& s) {
    if (s->done) return;
    // Set first: destroying the frame runs the destructors of its locals, and a stop made from
    // there must find the routine already done.
    s->done = true;
    // A waiting predicate may refer to the frame: it goes first.
    s->condition = nullptr;
    if (s->handle) {
        auto h = s->handle;
        s->handle = nullptr;
        h.promise().state.reset();  // break the cycle before the frame dies
        h.destroy();
    }
    // Only a nested child stops with its parent; a routine awaited through a Coroutine handle runs
    // on.
    if (s->stopped && s->awaited && s->awaited->nested) StopRoutine(s->awaited);
    s->awaited.reset();
    if (Component* owner = s->owner) {
        auto& list = owner->routineList();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == s.get()) {
                list.erase(it);
                break;
            }
    }
    s->owner = nullptr;
    auto waiters = std::move(s->waiters);
    bool natural = !s->stopped;
    for (auto& w : waiters) {
        auto waiter = w.lock();
        if (!waiter || waiter->done || waiter->stopped || waiter->awaited != s) continue;
        waiter->awaited.reset();
        // After a natural end the waiter runs on inside this call. After a stop it is left to a
        // frame pass, so StopRoutine does not run the waiter's code itself.
        if (natural) {
            ResumeRoutine(waiter);
        } else {
            waiter->wait = WaitKind::NextFrame;
            In().frameWaiters.push_back(waiter);
        }
    }
}
}  // namespace

void ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->done || s->stopped || !s->handle || s->running) return;
    auto keep = s;  // the state may lose its last owner while running
    // Cleared before the step, since the step records the next wait itself.
    s->wait = WaitKind::None;
    // The wait is over: its predicate ends with it, not at the next wait or
    // after the frame.
    s->condition = nullptr;
    s->running = true;
    s->handle.resume();
    s->running = false;
    // Carries out a stop asked for during the step. The final suspend keeps the frame alive, so
    // done() can still be read here.
    if (s->stopped || (s->handle && s->handle.done())) Finish(s);
}

void StopRoutine(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    s->stopped = true;
    // A running routine cannot have its frame destroyed under it; it is only marked, and
    // ResumeRoutine finishes it once it has suspended.
    if (!s->running) Finish(s);
}

void ProcessFrameWaiters() {
    auto& in = In();
    const auto& t = Engine::Current().time();
    // Routines that wait again during the pass join the emptied list and are looked at in the next
    // pass; otherwise a NextFrame loop would be resumed here without end.
    auto list = std::move(in.frameWaiters);
    in.frameWaiters.clear();
    in.frameWaiters.reserve(list.size());
    for (auto& s : list) {
        if (s->done || s->stopped) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Frames:
                // A count of 3 becomes 2, 1 and 0 and resumes on the third pass.
                ready = --s->frames <= 0;
                break;
            case WaitKind::GameTime:
                ready = t.time >= s->until;
                break;
            case WaitKind::RealTime:
                ready = t.realtime >= s->until;
                break;
            case WaitKind::Condition:
                ready = !s->condition || s->condition();
                break;
            default:
                continue;  // now waiting on something else
        }
        if (ready)
            ResumeRoutine(s);
        else
            in.frameWaiters.push_back(s);
    }
}

void ProcessFixedWaiters() {
    auto& in = In();
    auto list = std::move(in.fixedWaiters);
    in.fixedWaiters.clear();
    // ResumeRoutine itself skips stopped routines, so only the kind is checked here.
    for (auto& s : list)
        if (s->wait == WaitKind::FixedUpdate) ResumeRoutine(s);
}

void ProcessEndOfFrameWaiters() {
    auto& in = In();
    in.inEndOfFrame = true;
    auto list = std::move(in.eofWaiters);
    in.eofWaiters.clear();
    for (auto& s : list)
        if (s->wait == WaitKind::EndOfFrame) ResumeRoutine(s);
    in.inEndOfFrame = false;
}

}  // namespace detail

}  // namespace engine
