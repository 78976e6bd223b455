#pragma once
// Engine bookkeeping shared by the object model, the scheduler and scenes.
// Game code never includes this.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene.h"

namespace engine {

struct Engine::Internals {
    // Per hook (fixed step, frame, after frame), the awoken components that
    // run it, in wake order. A component joins all three when it wakes and
    // leaves a list the first time it turns out not to override that hook, so
    // a phase walks only the components that do something in it. While it is
    // disabled or its object inactive it is set aside, and put back in its
    // place when it is enabled again. Holes (no component) are compacted at
    // the end of the frame.
    static constexpr int kHooks = 3;
    struct Entry {
        Component* c;
        uint64_t wakeOrder;
    };
    // Where a component stands with each hook's list.
    enum : uint8_t { kOut, kListed, kAside };
    std::vector<Entry> hooks[kHooks];
    size_t holes = 0;
    uint64_t nextWakeOrder = 0;
    // The phase being walked and its place, which an entry put back before
    // that place moves on by one.
    int phaseHook = -1;
    size_t phaseAt = 0;
    std::vector<Ref<Component>> startQueue;

    std::vector<Ref<GameObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    struct Delayed {
        Ref<GameObject> obj;
        double at;
    };
    std::vector<Delayed> delayedDestroy;

    std::vector<std::shared_ptr<RoutineState>> frameWaiters;
    std::vector<std::shared_ptr<RoutineState>> fixedWaiters;
    std::vector<std::shared_ptr<RoutineState>> eofWaiters;

    std::map<std::string, SceneManager::Builder> builders;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> persistent;
    Scene* active = nullptr;
    Scene* building = nullptr;
    int nextSceneHandle = 1;
    struct PendingOp {
        bool load = true;
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation::State> state;
        long seq = 0;
        bool prepared = false;
        bool noWork = false;  // the asset system's start-up: completes when processed
    };
    std::vector<PendingOp> pending;
    long nextSeq = 0;
    Event<void(Scene&, LoadSceneMode)> sceneLoaded;
    Event<void(Scene&)> sceneUnloaded;

    bool inFrame = false;
    bool inEndOfFrame = false;

    void Register(Component* c);
    void Unregister(Component* c);
    // Takes `c` out of one hook's list (it does not override that hook).
    void DropHook(Component* c, int hook);
    // Sets `c` aside while it cannot run (disabled, or its object inactive),
    // and puts it back in wake order when it can.
    void SetAside(Component* c);
    void PutBack(Component* c);
    void Unlist(Component* c, int hook);
    void Compact();
};

namespace detail {
Engine::Internals& In();
// Counts changes to the shape of the UI trees (GameObject::touchesUi): objects
// made, moved, reordered or freed, components added, enabled, disabled or
// destroyed, objects shown or hidden. The UI walk's cache compares it.
extern uint64_t treeVersion;
// Runs OnDisable/OnDestroy over the subtree and frees it at once. Only at
// safe points (end of frame, scene unload, teardown).
void DestroyNow(GameObject* obj);
void DestroyComponentNow(Component* c);
void FlushDestroyQueue();
void ResumeRoutine(const std::shared_ptr<RoutineState>& s);
void StopRoutine(const std::shared_ptr<RoutineState>& s);
void ProcessFrameWaiters();
void ProcessFixedWaiters();
void ProcessEndOfFrameWaiters();
void ProcessSceneOps();
Scene& TargetScene();
}  // namespace detail

}  // namespace engine
