/*
 * Builds scenes from registered builder functions, unloads them, and works through a queue of such
 * operations. Outside a frame LoadScene and UnloadScene act at once; inside one, and for accepted
 * asynchronous requests, Queue adds an entry that ProcessSceneOps later picks by priority and age.
 * The caller's AsyncOperation shares its State with that entry, which is how progress and
 * completion reach callbacks and awaiting routines.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/detail/engine_internals.h"
#include "engine/log.h"

namespace engine {

using detail::In;

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

Scene::~Scene() {
    roots_.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (state_->isDone)
        fn();
    else
        state_->completed.Add(std::move(fn));
}

void AsyncOperation::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = h.promise().state;
    s->wait = WaitKind::Condition;
    // Holds the shared state itself, so the wait outlives the AsyncOperation it was made from; the
    // routine resumes on a frame pass after isDone is set.
    s->condition = [st = state_] { return st->isDone; };
    In().frameWaiters.push_back(s);
}

namespace {

void UnloadNow(Scene* scene) {
    auto& in = In();
    auto roots = scene->GetRootGameObjects();
    // Destroying one root may take others with it, so each is looked up through its Ref again just
    // before its turn.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (GameObject* o = it->get()) detail::DestroyNow(o);
    auto pos = std::find_if(in.scenes.begin(), in.scenes.end(),
                            [scene](auto& p) { return p.get() == scene; });
    if (pos == in.scenes.end()) return;
    // Keeps the scene alive until the handlers have run, although lookups no longer find it.
    std::unique_ptr<Scene> owned = std::move(*pos);
    in.scenes.erase(pos);
    owned->MarkLoaded(false);
    if (in.active == scene) in.active = in.scenes.empty() ? nullptr : in.scenes.front().get();
    in.sceneUnloaded.Invoke(*owned);
}

Scene* BuildNow(const std::string& name, LoadSceneMode mode) {
    auto& in = In();
    // Looked up before anything is unloaded: an unknown name leaves the current scenes as they
    // are.
    auto it = in.builders.find(name);
    if (it == in.builders.end()) {
        Log::Errorf(
            "Scene '{}' couldn't be loaded because it has not been added to the build settings",
            name);
        return nullptr;
    }
    if (mode == LoadSceneMode::Single) {
        // A copy, because UnloadNow erases from the list.
        std::vector<Scene*> old;
        for (auto& s : in.scenes) old.push_back(s.get());
        for (auto* s : old) UnloadNow(s);
    }
    in.scenes.push_back(std::make_unique<Scene>(name, in.nextSceneHandle++));
    Scene* scene = in.scenes.back().get();
    // Restored afterwards, so that a builder which loads another scene gets its own scene back as
    // the target.
    Scene* previousBuilding = in.building;
    in.building = scene;
    auto builder = it->second;  // the builder may register scenes itself
    builder(*scene);
    in.building = previousBuilding;
    scene->MarkLoaded(true);
    if (mode == LoadSceneMode::Single || !in.active) in.active = scene;
    in.sceneLoaded.Invoke(*scene, mode);
    return scene;
}

std::shared_ptr<AsyncOperation::State> Queue(bool load, const std::string& name, LoadSceneMode mode,
                                             int priority) {
    auto& in = In();
    auto state = std::make_shared<AsyncOperation::State>();
    state->priority = priority;
    // New entries go to the back: LoadScene and InitializeAsync set flags on pending.back() right
    // after this call.
    in.pending.push_back({load, name, mode, state, in.nextSeq++, false});
    return state;
}

}  // namespace

namespace detail {

Scene& TargetScene() {
    auto& in = In();
    // The scene being built comes first, so while a builder runs the target is its own scene, even
    // if another one is active.
    if (in.building) return *in.building;
    if (in.active) return *in.active;
    in.scenes.push_back(std::make_unique<Scene>("Untitled", in.nextSceneHandle++));
    in.scenes.back()->MarkLoaded(true);
    in.active = in.scenes.back().get();
    return *in.active;
}

// One operation advances per frame, highest priority first: a load shows
// progress one frame and builds the next.
void ProcessSceneOps() {
    auto& in = In();
    if (in.pending.empty()) return;
    auto best =
        std::max_element(in.pending.begin(), in.pending.end(), [](const auto& a, const auto& b) {
            if (a.state->priority != b.state->priority)
                return a.state->priority < b.state->priority;
            // An older entry ranks higher at equal priority: among (priority 0, seq 4), (5, 6) and
            // (5, 7), seq 6 is taken.
            return a.seq > b.seq;
        });
    if (best->load && !best->prepared) {
        best->prepared = true;
        best->state->progress = 0.9f;
        return;
    }
    // A load held back here stays queued at 0.9, and while it ranks first the entries behind it
    // wait too.
    if (best->load && !best->state->allowSceneActivation) return;
    // Taken out before the work, as a builder or handler may queue more operations and so
    // invalidate best.
    auto op = std::move(*best);
    in.pending.erase(best);
    if (op.noWork) {
        // nothing to build
    } else if (op.load) {
        BuildNow(op.name, op.mode);
    } else if (Scene* s = SceneManager::GetSceneByName(op.name)) {
        UnloadNow(s);
    }
    op.state->progress = 1;
    // Set before the handlers run, so one that calls OnCompleted again has its function run at
    // once.
    op.state->isDone = true;
    op.state->completed.Invoke();
}

}  // namespace detail

void SceneManager::Register(const std::string& name, Builder builder) {
    In().builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return In().builders.count(name) > 0;
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (In().inFrame) {
        // Inside a frame the load waits for the next safe point, as hooks may
        // be running on objects the load would destroy.
        Queue(true, name, mode, 1 << 30);
        // Already prepared, so it skips the 0.9 step and is built on the first pass that picks it.
        // The null returned means queued, not failed.
        In().pending.back().prepared = true;
        return nullptr;
    }
    return BuildNow(name, mode);
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode,
                                            int priority) {
    if (!IsRegistered(name)) {
        Log::Errorf(
            "Scene '{}' couldn't be loaded because it has not been added to the build settings",
            name);
        auto state = std::make_shared<AsyncOperation::State>();
        // An already finished operation: a routine awaiting it goes on without suspending.
        state->isDone = true;
        return AsyncOperation(state);
    }
    return AsyncOperation(Queue(true, name, mode, priority));
}

AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name) {
    return AsyncOperation(Queue(false, name, LoadSceneMode::Additive, 0));
}

bool SceneManager::UnloadScene(const std::string& name) {
    Scene* s = GetSceneByName(name);
    if (!s) return false;
    if (In().inFrame) {
        Queue(false, name, LoadSceneMode::Additive, 1 << 30);
        // True means found and queued; the scene stays loaded until ProcessSceneOps reaches it.
        return true;
    }
    UnloadNow(s);
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : In().scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetActiveScene() {
    return In().active;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    // isLoaded turns true only after the builder has returned, so a scene still under construction
    // is refused.
    if (!scene || !scene->isLoaded()) return false;
    In().active = scene;
    return true;
}

int SceneManager::sceneCount() {
    return static_cast<int>(In().scenes.size());
}

Scene* SceneManager::GetSceneAt(int index) {
    auto& scenes = In().scenes;
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

std::vector<Scene*> SceneManager::LoadedScenesIncludingPersistent() {
    std::vector<Scene*> out;
    auto& in = In();
    for (auto& s : in.scenes) out.push_back(s.get());
    if (in.persistent) out.push_back(in.persistent.get());
    return out;
}

AsyncOperation AssetSystem::InitializeAsync() {
    auto state = Queue(false, "", LoadSceneMode::Additive, 0);
    // Makes ProcessSceneOps skip the unload branch and just complete the operation.
    In().pending.back().noWork = true;
    return AsyncOperation(state);
}

Event<void(Scene&, LoadSceneMode)>& SceneManager::sceneLoaded() {
    return In().sceneLoaded;
}
Event<void(Scene&)>& SceneManager::sceneUnloaded() {
    return In().sceneUnloaded;
}

}  // namespace engine
