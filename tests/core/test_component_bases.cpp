/*
 * Runs the component base classes, the platform switch, the socket wait and the parent search on
 * real game objects. The tests build their objects, then call Frames where the engine has to do
 * deferred work, and look at what is left. What is expected before a Frames call happens inside
 * the call itself; what is expected after it may need the frame to pass.
 */
#include <gtest/gtest.h>

#include "core/disable_on_platform.h"
#include "core/manager.h"
#include "core/scene_singleton.h"
#include "core/wait.h"
#include "engine/log.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace game {
class GameSetting : public SceneSingleton<GameSetting> {};
class SomeManager : public Manager<SomeManager> {
  public:
    // Publishing from Awake means the instance is already set when AddComponent returns, which the
    // manager test relies on by reading it before any frame runs.
    void Awake() override { SetInstance(this); }
};
}  // namespace game

namespace {

using ComponentBases = testsupport::EngineTest;

TEST_F(ComponentBases, SceneSingletonMakesOneWhenNoneExists) {
    LogCapture log;
    auto* first = game::GameSetting::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "GameSetting");
    EXPECT_EQ(game::GameSetting::Instance(), first);
    EXPECT_EQ(log.Count("GameSettingis nothing"), 1);
}

TEST_F(ComponentBases, SecondSceneSingletonRemovesOnlyItsComponent) {
    auto* a = GameObject::Create("a")->AddComponent<game::GameSetting>();
    auto* bObj = GameObject::Create("b");
    bObj->AddComponent<game::GameSetting>();
    Frames(1);
    EXPECT_EQ(game::GameSetting::Instance(), a);
    EXPECT_EQ(bObj->GetComponent<game::GameSetting>(), nullptr);
    EXPECT_NE(GameObject::Find("b"), nullptr) << "the object stays";
}

TEST_F(ComponentBases, ManagerInstanceGoesEmptyWithItsComponent) {
    auto* obj = GameObject::Create("m");
    auto* m = obj->AddComponent<game::SomeManager>();
    EXPECT_EQ(game::SomeManager::instance(), m);
    GameObject::Destroy(obj);
    Frames(1);
    EXPECT_EQ(game::SomeManager::instance(), nullptr);
}

TEST_F(ComponentBases, DisableOnPlatformDeactivatesOnlyOnItsPlatform) {
    auto* here = GameObject::Create("here");
    here->AddComponent<game::DisableOnPlatform>(Application::platform());
    auto* other = GameObject::Create("other");
    // Stands for any platform other than the running one, so this check only holds where the tests
    // do not run on an iPhone.
    other->AddComponent<game::DisableOnPlatform>(RuntimePlatform::IPhonePlayer);
    Frames(1);
    EXPECT_FALSE(here->activeSelf());
    EXPECT_TRUE(other->activeSelf());
}

class Host : public Component {};

// The coroutine keeps both pointers across its suspension, so the event args and the counter must
// outlive it.
Routine WaitSocket(game::SocketAsyncEventArgs* e, bool pending, int* done) {
    co_await game::WaitForSocketAsync([pending](game::SocketAsyncEventArgs&) { return pending; },
                                      *e);
    ++*done;
}

TEST_F(ComponentBases, SocketWaitEndsOnCompletionOrWhenNotPending) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    game::SocketAsyncEventArgs immediate, later;
    int done = 0;
    host->StartCoroutine(WaitSocket(&immediate, false, &done));
    EXPECT_EQ(done, 1) << "an operation that finished at once does not wait";
    host->StartCoroutine(WaitSocket(&later, true, &done));
    Frames(3);
    EXPECT_EQ(done, 1);
    // Completion alone does not run the rest of the coroutine; the count reaches 2 after the next
    // frame resumes it.
    later.Complete();  // as the socket thread would
    Frames(1);
    EXPECT_EQ(done, 2);
}

}  // namespace

#include "core/extensions.h"

namespace {

class Marker : public engine::Component {};

TEST_F(ComponentBases, GetComponentInParentsClimbsOnlyThroughMaskedLayers) {
    auto* top = GameObject::Create("top");
    top->AddComponent<Marker>();
    auto* mid = GameObject::Create("mid", top);
    mid->SetLayer(3);
    auto* leaf = GameObject::Create("leaf", mid);
    EXPECT_EQ(game::Extensions::GetComponentInParents<Marker>(top, 5, ~0u), nullptr) << "no parent";
    // Depth 1 allows one step past the parent: mid is checked first, its layer 3 is in the mask,
    // so the climb goes on to top and finds the marker.
    EXPECT_EQ(game::Extensions::GetComponentInParents<Marker>(leaf, 1, 1u << 3),
              top->GetComponent<Marker>());
    EXPECT_EQ(game::Extensions::GetComponentInParents<Marker>(leaf, 0, ~0u), nullptr)
        << "depth 0 looks at the parent only";
    EXPECT_EQ(game::Extensions::GetComponentInParents<Marker>(leaf, 1, 1u << 4), nullptr)
        << "mid's layer not in the mask";
}

}  // namespace
