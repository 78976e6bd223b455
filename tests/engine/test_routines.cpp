/*
 * Drives the engine's coroutines frame by frame and checks when each step runs. The small routines
 * append words to a Trace through a raw pointer, a Host component owns them, and a test starts
 * them, advances time with Frames and compares the log. Later cases cover stopping, nesting,
 * disabled or destroyed owners and the phase in which a wait resumes. The predicate cases count
 * live copies of a captured object, to show that a wait releases its predicate before the
 * routine's frame is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Host : public Component {};

// Routines hold a plain pointer to this log, so it has to stay alive for as long as any of their
// steps can still run.
struct Trace {
    std::vector<std::string> steps;
};

Routine Steps(Trace* t) {
    t->steps.push_back("first");
    co_await NextFrame();
    t->steps.push_back("second");
    co_await WaitFrames(2);
    t->steps.push_back("third");
}

// The two waits differ only in the clock they follow: game time obeys the time scale, real time
// does not.
Routine AfterSeconds(Trace* t, float s, bool real) {
    if (real)
        co_await WaitForSecondsRealtime(s);
    else
        co_await WaitForSeconds(s);
    t->steps.push_back("done");
}

Routine Forever(Trace* t) {
    while (true) {
        t->steps.push_back("tick");
        co_await NextFrame();
    }
}

Routine Child(Trace* t, int frames) {
    t->steps.push_back("child start");
    co_await WaitFrames(frames);
    t->steps.push_back("child end");
}

// The child's steps land in the same log, so the order of entries shows that the parent resumes
// only after the child has ended.
Routine Parent(Trace* t, int frames) {
    t->steps.push_back("parent start");
    co_await Child(t, frames);
    t->steps.push_back("parent end");
}

Routine AwaitHandle(Trace* t, Coroutine* other) {
    co_await *other;
    t->steps.push_back("resumed");
}

class RoutineTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    Host* host = nullptr;
    Trace t;
};

// "second" comes in frame 1, where WaitFrames(2) begins. Frame 2 therefore adds nothing and
// "third" arrives in frame 3.
TEST_F(RoutineTest, FirstStepRunsInsideStartAndWaitsCountFrames) {
    host->StartCoroutine(Steps(&t));
    EXPECT_EQ(t.steps, (std::vector<std::string>{"first"}));
    Frames(1);
    EXPECT_EQ(t.steps.size(), 2u);
    Frames(1);
    EXPECT_EQ(t.steps.size(), 2u);
    Frames(1);
    EXPECT_EQ(t.steps.size(), 3u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    Trace game, real;
    host->StartCoroutine(AfterSeconds(&game, 0.5f, false));
    host->StartCoroutine(AfterSeconds(&real, 0.5f, true));
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_TRUE(game.steps.empty());
    EXPECT_EQ(real.steps.size(), 1u);
    // The game-time wait made no progress during the 60 frozen frames, so it still needs its full
    // 0.5 s from here, which 31 frames cover.
    Time::SetTimeScale(1);
    Frames(31);
    EXPECT_EQ(game.steps.size(), 1u);
}

TEST_F(RoutineTest, StopByHandleAllAndOnDisable) {
    Trace a, b;
    auto ha = host->StartCoroutine(Forever(&a));
    host->StartCoroutine(Forever(&b));
    Frames(1);
    host->StopCoroutine(ha);
    EXPECT_FALSE(ha.IsRunning());
    Frames(1);
    // One tick inside StartCoroutine and one in the first frame make two. The routine that was not
    // stopped has a third from the second frame.
    EXPECT_EQ(a.steps.size(), 2u);
    EXPECT_EQ(b.steps.size(), 3u);
    host->StopAllCoroutines();
    Frames(1);
    EXPECT_EQ(b.steps.size(), 3u);

    Trace c;
    host->StartCoroutine(Forever(&c));
    host->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(c.steps.size(), 1u) << "disabling the owner stops its routines";
    // Enabling the owner again does not revive a routine that disabling stopped; the count stays
    // at the one tick made at the start.
    host->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(c.steps.size(), 1u);
}

// Takes the handle by pointer because the caller assigns it only after StartCoroutine returns. A
// running body cannot be cut off mid-step, so the stop takes effect when it next suspends.
Routine StopsItself(Trace* t, Host* host, Coroutine* self) {
    t->steps.push_back("before");
    host->StopCoroutine(*self);
    t->steps.push_back("runs to its next wait");
    co_await NextFrame();
    t->steps.push_back("never");
}

TEST_F(RoutineTest, StopFromInsideEndsAtTheNextWait) {
    Coroutine self;
    // The handle is only known after the first step, so stop on the second.
    auto wrapper = [](Trace* t, Host* h, Coroutine* s) -> Routine {
        co_await NextFrame();
        co_await StopsItself(t, h, s);
    };
    // The handle being stopped belongs to the wrapper, while the call comes from the routine
    // nested in it. Stopping the outer one ends the inner one too, so "never" is not logged.
    self = host->StartCoroutine(wrapper(&t, host, &self));
    Frames(3);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"before", "runs to its next wait"}));
}

TEST_F(RoutineTest, NestedRoutinesAndAwaitingAStoppedOne) {
    host->StartCoroutine(Parent(&t, 2));
    EXPECT_EQ(t.steps, (std::vector<std::string>{"parent start", "child start"}));
    // The child's last step and the parent's continuation both run in frame 2, with no extra frame
    // between them.
    Frames(2);
    EXPECT_EQ(t.steps.back(), "parent end");

    Trace other;
    auto* second = GameObject::Create("second")->AddComponent<Host>();
    Coroutine forever = second->StartCoroutine(Forever(&other));
    host->StartCoroutine(AwaitHandle(&t, &forever));
    // Being stopped counts as finished for whoever awaits the handle; otherwise the waiting
    // routine would hang on a loop that has no end.
    second->StopCoroutine(forever);
    Frames(1);
    EXPECT_EQ(t.steps.back(), "resumed");
}

TEST_F(RoutineTest, RefusedOnInactiveOwnerAndStoppedOnDestroy) {
    host->gameObject()->SetActive(false);
    // A refused start returns a handle that tests false, and the body does not run even up to its
    // first wait.
    EXPECT_FALSE(host->StartCoroutine(Forever(&t)));
    EXPECT_TRUE(t.steps.empty());
    host->gameObject()->SetActive(true);
    host->StartCoroutine(Forever(&t));
    GameObject::Destroy(host->gameObject());
    Frames(3);
    EXPECT_EQ(t.steps.size(), 2u) << "ran in the frame of the destroy, then stopped";
}

Routine Phases(Trace* t) {
    co_await WaitForFixedUpdate();
    t->steps.push_back("fixed");
    co_await WaitForEndOfFrame();
    t->steps.push_back("eof");
    co_await WaitUntil([t] { return t->steps.size() > 5; });
    t->steps.push_back("until");
}

class Marker : public Component {
  public:
    Trace* t = nullptr;
    void Update() override { t->steps.push_back("update"); }
};

// After frame 1 the log has three entries. Each later frame adds an "update", giving 4, 5 and then
// 6 in frame 4, where size() > 5 first holds. "until" being last shows that the predicate was
// tested after Update in that frame.
TEST_F(RoutineTest, WaitsResumeAtTheirPhase) {
    auto* m = GameObject::Create("m")->AddComponent<Marker>();
    m->t = &t;
    host->StartCoroutine(Phases(&t));
    Frames(1, 0.02);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"fixed", "update", "eof"}));
    Frames(3, 0.02);
    EXPECT_EQ(t.steps.back(), "until");
}

// ------------------------------------------------------------ waiting predicates

// What a predicate's destruction saw. A predicate may point into its
// routine's frame, so it must be gone before the frame, however its wait
// ends. A Witness destroyed after the frame counts as late and then also
// writes into the freed frame, which AddressSanitizer reports.
struct WaitRecord {
    bool ready = false;
    bool frameGone = false;
    int late = 0;
    int witnesses = 0;  // alive now
    int witnessesAfterWait = -1;
    int resumed = 0;
};

// Declared first in the routine, so it is destroyed last among its locals. Setting frameGone there
// marks the point after which any surviving Witness is late.
struct FrameMark {
    WaitRecord* r;
    int touched = 0;
    ~FrameMark() { r->frameGone = true; }
};

struct Witness {
    FrameMark* mark;
    WaitRecord* r;
    Witness(FrameMark* m, WaitRecord* rec) : mark(m), r(rec) { ++r->witnesses; }
    // Declaring a copy constructor leaves the type without an implicit move, so moving a closure
    // also passes through here and the count stays balanced with the destructor.
    Witness(const Witness& o) : mark(o.mark), r(o.r) { ++r->witnesses; }
    ~Witness() {
        --r->witnesses;
        if (r->frameGone) ++r->late;
        ++mark->touched;
    }
};

// Chooses whether the frame dies right after the wait or lives on, which separates a predicate
// freed by the end of its wait from one freed along with the frame.
enum class Then { End, RunOn };

Routine WaitOnAFramePredicate(WaitRecord* r, bool whileForm, Then then) {
    FrameMark mark{r};
    Witness witness(&mark, r);
    // Named, so it may own its witness; the wait keeps its own copy.
    auto until = [witness, r] { return r->ready; };
    auto whileNot = [witness, r] { return !r->ready; };
    if (whileForm)
        co_await WaitWhile(whileNot);
    else
        co_await WaitUntil(until);
    ++r->resumed;
    // Counted after the co_await expression has finished, while the frame's own three witnesses
    // are still alive.
    r->witnessesAfterWait = r->witnesses;
    if (then == Then::RunOn) co_await WaitFrames(3);
}

// Each case first lets the routine wait for two frames, then ends the wait in one of three ways.
// The predicate must be destroyed exactly once per copy and before FrameMark, whether the routine
// resumes or its frame is torn down while suspended.
TEST_F(RoutineTest, AWaitingPredicateIsGoneBeforeItsFrameHoweverTheWaitEnds) {
    enum class End { Answered, Stopped, OwnerDestroyed };
    struct Case {
        const char* what;
        bool whileForm;
        End end;
        Then then;
    };
    const Case cases[] = {
        {"answered, then the routine ends", false, End::Answered, Then::End},
        {"answered, then the routine runs on", false, End::Answered, Then::RunOn},
        {"WaitWhile answered, then the routine ends", true, End::Answered, Then::End},
        {"stopped while waiting", false, End::Stopped, Then::End},
        {"WaitWhile stopped while waiting", true, End::Stopped, Then::End},
        {"owner destroyed while waiting", false, End::OwnerDestroyed, Then::End},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaitRecord r;
        auto* owner = GameObject::Create("waiter")->AddComponent<Host>();
        Coroutine handle = owner->StartCoroutine(WaitOnAFramePredicate(&r, c.whileForm, c.then));
        Frames(2);
        EXPECT_EQ(r.resumed, 0);
        EXPECT_EQ(r.witnesses, 4) << "the frame's witness, both lambdas and the wait's copy";
        switch (c.end) {
            case End::Answered:
                r.ready = true;
                break;
            case End::Stopped:
                owner->StopCoroutine(handle);
                break;
            case End::OwnerDestroyed:
                GameObject::Destroy(owner->gameObject());
                break;
        }
        // Enough for the longest case: resume, then three more frames of waiting under RunOn.
        Frames(5);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(r.frameGone);
        EXPECT_EQ(r.witnesses, 0);
        EXPECT_EQ(r.late, 0) << "a predicate outlived its frame";
        if (c.end == End::Answered) {
            EXPECT_EQ(r.resumed, 1);
            EXPECT_EQ(r.witnessesAfterWait, 3) << "the wait's copy ends with the wait";
        }
    }
}

// is_constructible_v with a plain type asks about a temporary, and with & about a named object.
// The shared_ptr capture is refused only as a temporary; a reference capture or a function pointer
// owns nothing and is accepted.
TEST(WaitPredicates, AClosureMadeInTheAwaitMayOwnNothing) {
    auto owning = [p = std::make_shared<int>(1)] { return *p > 0; };
    int local = 0;
    auto byReference = [&local] { return local > 0; };
    static_assert(!std::is_constructible_v<WaitUntil, decltype(owning)>,
                  "a temporary closure that owns something is refused");
    static_assert(!std::is_constructible_v<WaitWhile, decltype(owning)>);
    static_assert(std::is_constructible_v<WaitUntil, decltype(owning)&>, "a named one is kept");
    static_assert(std::is_constructible_v<WaitUntil, decltype(byReference)>);
    static_assert(std::is_constructible_v<WaitWhile, bool (*)()>);
    // Both predicates already give the answer their wait needs: *p is 1, so WaitUntil is ready,
    // and local is 0, so WaitWhile is ready too.
    EXPECT_TRUE(WaitUntil(owning).await_ready());
    EXPECT_TRUE(WaitWhile(byReference).await_ready());
}

TEST_F(RoutineTest, ResetIsNotSupported) {
    EXPECT_THROW(Routine::Reset(), std::logic_error);
}

// 29 default frames stay short of 0.5 s and 31 pass it. Frame 30, at the boundary, is not checked.
TEST_F(RoutineTest, InvokeRunsAfterGameTime) {
    int called = 0;
    host->Invoke([&] { ++called; }, 0.5f);
    Frames(29);
    EXPECT_EQ(called, 0);
    Frames(2);
    EXPECT_EQ(called, 1);
}

}  // namespace
