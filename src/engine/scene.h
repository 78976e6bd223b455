#pragma once
// Scenes: named builders that make object trees. Loaded singly (every other
// scene unloaded first, kept objects excepted) or additively, at once or
// asynchronously with a priority and a progress, and unloaded by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/routine.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
  public:
    // Out of line, like the destructor: the roots' type is only declared here.
    Scene(std::string name, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    void MarkLoaded(bool loaded) { loaded_ = loaded; }  // engine internal

  private:
    friend class GameObject;
    friend class SceneManager;
    std::string name_;
    int handle_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Progress of an asynchronous load or unload. Await it in a routine.
class AsyncOperation {
  public:
    struct State {
        float progress = 0;
        bool isDone = false;
        int priority = 0;
        bool allowSceneActivation = true;
        Event<void()> completed;
    };
    AsyncOperation() : state_(std::make_shared<State>()) {}
    explicit AsyncOperation(std::shared_ptr<State> s) : state_(std::move(s)) {}

    float progress() const { return state_->progress; }
    bool isDone() const { return state_->isDone; }
    int priority() const { return state_->priority; }
    void SetPriority(int p) { state_->priority = p; }
    bool allowSceneActivation() const { return state_->allowSceneActivation; }
    void SetAllowSceneActivation(bool allow) { state_->allowSceneActivation = allow; }
    // Runs `fn` when the operation completes (at once if it already has).
    void OnCompleted(std::function<void()> fn);
    const std::shared_ptr<State>& state() const { return state_; }

    bool await_ready() const noexcept { return state_->isDone; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<State> state_;
};

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);

    // Builds the scene at once (Single unloads the others first).
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds it over the next frames; higher priority first among pending loads.
    static AsyncOperation LoadSceneAsync(const std::string& name,
                                         LoadSceneMode mode = LoadSceneMode::Single,
                                         int priority = 0);
    static AsyncOperation UnloadSceneAsync(const std::string& name);
    static bool UnloadScene(const std::string& name);

    static Scene* GetSceneByName(const std::string& name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    // Loaded scenes in load order, then the scene of kept objects.
    static std::vector<Scene*> LoadedScenesIncludingPersistent();

    static Event<void(Scene&, LoadSceneMode)>& sceneLoaded();
    static Event<void(Scene&)>& sceneUnloaded();
};

// The asset system: the game's data is read before the first scene, so its
// start-up only has to report readiness, at the next frame.
class AssetSystem {
  public:
    static AsyncOperation InitializeAsync();
};

}  // namespace engine
