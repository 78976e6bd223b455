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
    // Every awoken component, in wake order; holes (nullptr) are compacted at
    // the end of the frame.
    std::vector<Component*> components;
    size_t holes = 0;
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
    void Compact();
};

namespace detail {
Engine::Internals& In();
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
