/*
 * Checks when component hooks run, from creation to destruction, along with transforms, lookups,
 * physics steps and scene loading. Small test components append a line to one shared list as their
 * hooks are called; a test changes objects, runs whole frames, then takes the list and compares it
 * with the expected order. What is recorded before a frame runs shows the hooks that fire inside
 * the call itself, and what appears after it shows the work left to the frame. The list outlives a
 * single test, so tests that compare it empty it first, and they take it again after setup to drop
 * the wake-up lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

std::vector<std::string> events;

// Records its hooks as "tag.Hook", so several probes can share the list and still be told apart.
// FixedUpdate is not recorded, which keeps physics steps out of the expected sequences.
class Probe : public Component {
  public:
    explicit Probe(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { events.push_back(tag_ + ".Awake"); }
    void OnEnable() override { events.push_back(tag_ + ".OnEnable"); }
    void Start() override { events.push_back(tag_ + ".Start"); }
    void Update() override { events.push_back(tag_ + ".Update"); }
    void LateUpdate() override { events.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { events.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { events.push_back(tag_ + ".OnDestroy"); }

  private:
    std::string tag_;
};

using Lifecycle = testsupport::EngineTest;

// Hands over what was recorded since the last call. A moved-from vector has no specified content,
// so the clear is what guarantees that the next recording starts empty.
std::vector<std::string> Take() {
    auto out = std::move(events);
    events.clear();
    return out;
}

// Awake and OnEnable run inside AddComponent; Start waits for the first frame and comes ahead of
// Update there. An object destroyed between frames still gets one full Update and LateUpdate
// before its OnDisable and OnDestroy.
TEST_F(Lifecycle, HookOrderFromCreationToDestruction) {
    events.clear();
    auto* obj = GameObject::Create("a");
    obj->AddComponent<Probe>("a");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
    GameObject::Destroy(obj);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// Activity is inherited: the child was created active, but under an inactive root its probe stays
// asleep as well.
TEST_F(Lifecycle, ObjectCreatedInactiveAwakesAtFirstActivation) {
    events.clear();
    auto* root = GameObject::Create("root", nullptr, false);
    auto* child = GameObject::Create("child", root);
    root->AddComponent<Probe>("r");
    child->AddComponent<Probe>("c");
    Frames(1);
    EXPECT_TRUE(Take().empty());
    // Switching the root wakes the whole branch inside the call, parent before child, with Awake
    // and OnEnable paired per component rather than all Awakes first.
    root->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "c.Awake", "c.OnEnable"}));
    root->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable", "c.OnDisable"}));
    root->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "c.OnEnable"})) << "Awake runs once";
    // No frame ran while the probes were active, so Start is still owed after the off and on. Both
    // Starts precede the first Update.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "c.Start", "r.Update", "c.Update",
                                                "r.LateUpdate", "c.LateUpdate"}));
}

// Writes its line after SetActive returns, so a hook line standing before "deactivated" proves
// that the hook ran inside the call.
class Deactivator : public Component {
  public:
    GameObject* target = nullptr;
    void Update() override {
        if (target) target->SetActive(false);
        events.push_back("deactivated");
    }
};

TEST_F(Lifecycle, SetActiveInTheMiddleOfAFrameRunsHooksInsideTheCall) {
    events.clear();
    auto* victim = GameObject::Create("victim");
    auto* driver = GameObject::Create("driver");
    // Added before the victim's probe although its object was created second: the order of waking,
    // not of object creation, sets the order of updates.
    auto* d = driver->AddComponent<Deactivator>();
    victim->AddComponent<Probe>("v");
    d->target = victim;
    Take();
    Frames(1);
    // The driver woke first, so it runs before the victim's Update; the victim
    // is disabled inside SetActive and then skipped for the rest of the frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"v.Start", "v.OnDisable", "deactivated"}));
}

// Destroying x takes its child y along. The second request comes before the first is carried out,
// and OnDestroy must still run once.
TEST_F(Lifecycle, DestroyTwiceIsHarmlessAndHandlesGoEmpty) {
    events.clear();
    auto* obj = GameObject::Create("x");
    auto* child = GameObject::Create("y", obj);
    auto* probe = child->AddComponent<Probe>("y");
    // The handles notice the destruction and turn empty, while the raw pointers obj and probe must
    // not be followed after the frame.
    Ref<GameObject> objRef(obj);
    Ref<Probe> probeRef(probe);
    GameObject::Destroy(obj);
    GameObject::Destroy(obj);
    EXPECT_TRUE(objRef) << "usable until the end of the frame";
    Frames(1);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.get(), nullptr);
    auto seen = Take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "y.OnDestroy"), 1);
    GameObject::Destroy(objRef.get());  // an empty handle destroys nothing
    Frames(1);
}

// The same objects are reached several ways, by their own request and through the parent above
// them, and each probe must still see one OnDestroy.
TEST_F(Lifecycle, AParentAndItsDescendantsDestroyedInOneFrameGoOnce) {
    // Both orders: the parent's sibling list first, and a child's first.
    for (bool parentFirst : {true, false}) {
        events.clear();
        auto* parent = GameObject::Create("p");
        auto* child = GameObject::Create("c", parent);
        auto* grandchild = GameObject::Create("g", child);
        // No request names this one; it leaves a second entry in the parent's child list beside
        // the child that is destroyed.
        GameObject::Create("keep", parent);
        child->AddComponent<Probe>("c");
        grandchild->AddComponent<Probe>("g");
        Ref<GameObject> parentRef(parent), childRef(child), grandRef(grandchild);
        Frames(1);
        Take();
        // The requests arrive as p, g, c in the first round and as g, c, p in the second.
        if (parentFirst) GameObject::Destroy(parent);
        GameObject::Destroy(grandchild);
        GameObject::Destroy(child);
        if (!parentFirst) GameObject::Destroy(parent);
        Frames(1);
        EXPECT_FALSE(parentRef);
        EXPECT_FALSE(childRef);
        EXPECT_FALSE(grandRef);
        auto seen = Take();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "c.OnDestroy"), 1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "g.OnDestroy"), 1);
    }
}

// Destroy given a component removes that component alone. Like an object, it finishes the running
// frame's Update and LateUpdate first.
TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    events.clear();
    auto* obj = GameObject::Create("x");
    auto* p = obj->AddComponent<Probe>("p");
    Frames(1);
    Take();
    GameObject::Destroy(p);
    Frames(1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(obj));
}

// OnEnable fires inside SetEnabled, but Start stays owed until a frame finds the component
// enabled. The two frames spent disabled do not use it up.
TEST_F(Lifecycle, DisabledComponentGetsNoFrameHooksAndStartsWhenEnabled) {
    events.clear();
    auto* obj = GameObject::Create("x");
    auto* p = obj->AddComponent<Probe>("p");
    p->SetEnabled(false);
    // Drops Awake, OnEnable and the OnDisable from switching it off.
    Take();
    Frames(2);
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

// Components that override only some hooks, between ones that override all.
class LateOnly : public Component {
  public:
    void LateUpdate() override { events.push_back("late.LateUpdate"); }
};
class UpdateOnly : public Component {
  public:
    void Update() override { events.push_back("update.Update"); }
};

// The wake order a, late, update, b holds within each phase, and a component that lacks a hook
// leaves no gap in the others' order.
TEST_F(Lifecycle, EachHookRunsOnlyItsOverridersInWakeOrder) {
    events.clear();
    auto* obj = GameObject::Create("x");
    obj->AddComponent<Probe>("a");
    obj->AddComponent<LateOnly>();
    obj->AddComponent<UpdateOnly>();
    auto* b = obj->AddComponent<Probe>("b");
    Take();
    const std::vector<std::string> frame{"a.Update",     "update.Update",   "b.Update",
                                         "a.LateUpdate", "late.LateUpdate", "b.LateUpdate"};
    // The first frame finds out who overrides what; later ones keep the order.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "update.Update",
                                                "b.Update", "a.LateUpdate", "late.LateUpdate",
                                                "b.LateUpdate"}));
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        EXPECT_EQ(Take(), frame) << "frame " << i;
    }
    // Off and on again: it keeps its place and is not dropped for being off.
    b->SetEnabled(false);
    Frames(1);
    // b.OnDisable stands first because SetEnabled recorded it before the frame began.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable", "a.Update", "update.Update",
                                                "a.LateUpdate", "late.LateUpdate"}));
    b->SetEnabled(true);
    Take();
    Frames(1);
    EXPECT_EQ(Take(), frame);
    // One woken later runs after the others.
    obj->AddComponent<Probe>("c");
    Take();
    Frames(2);
    auto got = Take();
    // One Start for c, then two frames of eight lines: the six from before plus c.Update and
    // c.LateUpdate. In the last eight, c.Update is fourth, five from the end, with the four
    // LateUpdates after it.
    ASSERT_EQ(got.size(), 1u + 8u + 8u);
    EXPECT_EQ(got[got.size() - 1], "c.LateUpdate");
    EXPECT_EQ(got[got.size() - 5], "c.Update");
}

// Runs a switch once, in its Update.
class Switcher : public Component {
  public:
    std::function<void()> once;
    void Update() override {
        if (!once) return;
        // The callable is moved out and the member emptied before the call, so it runs once and f
        // keeps it alive even if the call were to set a new one. A moved-from std::function may
        // still hold something, hence the explicit null.
        auto f = std::move(once);
        once = nullptr;
        f();
    }
};

// One switched on during a phase runs in it when its place in wake order is
// still ahead, and not when the phase has passed it; its place stays the same.
TEST_F(Lifecycle, ComponentsSwitchedOnDuringAPhaseKeepTheirPlace) {
    // Wake order is sw1, a, b, sw2, c, d, so sw1 acts with every probe still ahead of it and sw2
    // acts once a and b have been passed.
    events.clear();
    auto* obj = GameObject::Create("x");
    auto* sw1 = obj->AddComponent<Switcher>();
    auto* a = obj->AddComponent<Probe>("a");
    auto* b = obj->AddComponent<Probe>("b");
    auto* sw2 = obj->AddComponent<Switcher>();
    auto* c = obj->AddComponent<Probe>("c");
    auto* other = GameObject::Create("y");
    other->AddComponent<Probe>("d");
    // Lets all probes have their Start now, so no Start line mixes with the later sequences.
    Frames(1);
    a->SetEnabled(false);
    b->SetEnabled(false);
    other->SetActive(false);
    Frames(2);
    Take();
    // b and d both lie ahead of sw1, so switching them on here still gives them an Update in this
    // phase.
    sw1->once = [&] {
        b->SetEnabled(true);
        other->SetActive(true);
    };
    // The phase is already past a, so it misses this Update but takes part in LateUpdate. c is
    // still ahead and gets one Update despite going off and on.
    sw2->once = [&] {
        a->SetEnabled(true);
        c->SetEnabled(false);
        c->SetEnabled(true);
    };
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnEnable", "d.OnEnable", "b.Update",
                                                "a.OnEnable", "c.OnDisable", "c.OnEnable",
                                                "c.Update", "d.Update", "a.LateUpdate",
                                                "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}));
    // A frame without switches shows that a and b are back in their old places and were not moved
    // to the end.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "d.Update",
                                                "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
                                                "d.LateUpdate"}));
    // Switched off and on again in one phase, before the phase reaches it.
    sw1->once = [&] {
        c->SetEnabled(false);
        other->SetActive(false);
        other->SetActive(true);
        c->SetEnabled(true);
    };
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable", "d.OnDisable", "d.OnEnable",
                                                "c.OnEnable", "a.Update", "b.Update", "c.Update",
                                                "d.Update", "a.LateUpdate", "b.LateUpdate",
                                                "c.LateUpdate", "d.LateUpdate"}));
}

// SetParent runs OnDisable inside the call and keeps the world position: x stays 3, so under a
// parent at 1 the local x becomes 3 - 1 = 2. Find on a transform still reaches children of an
// inactive object.
TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    events.clear();
    auto* off = GameObject::Create("off", nullptr, false);
    auto* obj = GameObject::Create("x");
    obj->AddComponent<Probe>("p");
    obj->transform().SetPosition({3, 4, 0});
    off->transform().SetPosition({1, 1, 0});
    Take();
    obj->SetParent(off);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable"}));
    EXPECT_FLOAT_EQ(obj->transform().position().x, 3);
    EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 2);
    EXPECT_EQ(off->transform().Find("x"), &obj->transform());
}

// Scale applies first, then rotation, then the parent's position. Mirrored, local (2, 1) becomes
// (-2, 1) and lands at (8, 1).
TEST_F(Lifecycle, TransformComposesMirrorAndRotation) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent);
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale({-1, 1, 1});
    child->transform().SetLocalPosition({2, 1, 0});
    EXPECT_FLOAT_EQ(child->transform().position().x, 8);
    EXPECT_FLOAT_EQ(child->transform().position().y, 1);
    parent->transform().SetLocalScale({1, 1, 1});
    // A quarter turn takes (2, 1) to (-1, 2), which from (10, 0) gives (9, 2).
    parent->transform().SetRotation(90);
    auto p = child->transform().position();
    EXPECT_NEAR(p.x, 9, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_FLOAT_EQ(child->transform().rotation(), 90);
    // The child's own world position maps back to its local origin.
    auto back = child->transform().InverseTransformPoint(p);
    EXPECT_NEAR(back.x, 0, 1e-5);
    // Turned on and back after its world position was read: the position
    // follows every turn.
    parent->transform().Rotate(90);
    EXPECT_NEAR(child->transform().position().x, 8, 1e-5);
    EXPECT_NEAR(child->transform().position().y, -1, 1e-5);
    parent->transform().SetLocalRotation(0);
    EXPECT_NEAR(child->transform().position().x, 12, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 1, 1e-5);
}

// Find takes a bare name or a path from a parent, and skips inactive objects. The component
// searches skip them too unless the argument is true.
TEST_F(Lifecycle, FindsObjectsAndComponents) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a);
    auto* hidden = GameObject::Create("hidden", a, false);
    hidden->AddComponent<Probe>("h");
    EXPECT_EQ(GameObject::Find("b"), b);
    EXPECT_EQ(GameObject::Find("a/b"), b);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(GameObject::FindObjectOfType<Probe>(true), nullptr);
}

// Lookups by base class and by an interface that sits at an offset inside
// the component, asked many times over mixed types: each answer is the one
// the language's cast gives, misses included, whatever was asked before.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
class Plain : public Component {};
// Tagged is the second base, so a Tagged pointer to this component needs an adjustment from the
// Component pointer, and a plain reinterpretation would read the wrong bytes.
class Marked : public Plain, public Tagged {};
class MarkedProbe : public Probe, public Tagged {
  public:
    MarkedProbe() : Probe("m") {}
};

TEST_F(Lifecycle, LookupsByBaseAndInterfaceFindTheRightPart) {
    auto* obj = GameObject::Create("mixed");
    auto* plain = obj->AddComponent<Plain>();
    auto* marked = obj->AddComponent<Marked>();
    auto* probe = obj->AddComponent<MarkedProbe>();
    auto* other = GameObject::Create("other");
    other->AddComponent<Plain>();
    // Repeating the round asks each question again after hits and misses for other types, so an
    // answer remembered from an earlier lookup has to be right too.
    for (int round = 0; round < 3; ++round) {
        // Marked is also a Plain; the one added first is returned.
        EXPECT_EQ(obj->GetComponent<Plain>(), plain);
        EXPECT_EQ(obj->GetComponent<Marked>(), marked);
        EXPECT_EQ(obj->GetComponent<Tagged>(), static_cast<Tagged*>(marked));
        EXPECT_EQ(obj->GetComponent<Tagged>()->tag, 7);
        EXPECT_EQ(obj->GetComponent<Probe>(), static_cast<Probe*>(probe));
        EXPECT_EQ(obj->GetComponents<Tagged>(),
                  (std::vector<Tagged*>{marked, static_cast<Tagged*>(probe)}));
        EXPECT_EQ(other->GetComponent<Tagged>(), nullptr);
        EXPECT_EQ(other->GetComponent<Probe>(), nullptr);
        EXPECT_EQ(obj->GetComponent<Component>(), static_cast<Component*>(plain));
    }
    // Once marked is gone, the same question must move on to the next component with a Tagged
    // part.
    GameObject::Destroy(marked);
    Frames(1);
    EXPECT_EQ(obj->GetComponent<Tagged>(), static_cast<Tagged*>(probe));
}

class Counter : public Component {
  public:
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

// The second argument of Frames is the length of a frame in seconds. The counter gains one for
// each fixed step, so it shows how many steps a frame held.
TEST_F(Lifecycle, PhysicsStepsFollowGameTime) {
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    Frames(1, 0.1);  // 0.1 s: five steps of 0.02 s
    EXPECT_EQ(c->fixed, 5);
    Time::SetTimeScale(0);
    Frames(10, 0.1);
    EXPECT_EQ(c->fixed, 5) << "no steps while time stands still";
    Time::SetTimeScale(1);
    // A step of 0 would never use up the frame's time, so the loop must not run at all.
    Time::SetFixedDeltaTime(0);
    Frames(3, 0.1);
    EXPECT_EQ(c->fixed, 5) << "a step of 0 never spins";
    Time::SetFixedDeltaTime(0.02f);
    // One second would hold 50 steps of 0.02 s; the cap of 8 takes the count from 5 to 13.
    Frames(1, 1.0);  // a stall: capped delta, at most 8 steps
    EXPECT_EQ(c->fixed, 13);
}

TEST(Scenes, SingleAndAdditiveLoadsKeepPersistentObjects) {
    // Declared before the engine, so the folder is removed after the engine is gone. The data
    // folder is set before the engine is built.
    testsupport::TempDir dir;
    Paths::SetDataDir(dir.path());
    Engine eng;
    int built = 0;
    SceneManager::Register("A", [&](Scene&) {
        ++built;
        GameObject::Create("inA");
    });
    SceneManager::Register("B", [&](Scene&) { GameObject::Create("inB"); });
    SceneManager::LoadScene("A");
    // Created while A is loaded, so without DontDestroyOnLoad the single load further down would
    // take it away with A.
    auto* keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);
    auto op = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive, 100);
    EXPECT_FALSE(op.isDone());
    // The load stands at 0.9 after one frame and is done after the second; the scene's objects are
    // looked up after that.
    eng.RunFrames(1);
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    eng.RunFrames(1);
    EXPECT_TRUE(op.isDone());
    EXPECT_NE(GameObject::Find("inA"), nullptr);
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    SceneManager::LoadScene("A");  // single: B and the old A go
    EXPECT_EQ(GameObject::Find("inB"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    // A was built by the first load and again by the second; loading B additively did not rebuild
    // it.
    EXPECT_EQ(built, 2);
    auto un = SceneManager::UnloadSceneAsync("A");
    eng.RunFrames(1);
    EXPECT_TRUE(un.isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("A"), nullptr);
}

}  // namespace
