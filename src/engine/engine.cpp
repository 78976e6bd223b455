#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/detail/engine_internals.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace engine {

namespace {
Engine* current = nullptr;

enum Hook { kFixed, kUpdate, kLate };
}  // namespace

namespace detail {
Engine::Internals& In() {
    return Engine::Current().internals();
}
}  // namespace detail

void Engine::Internals::Register(Component* c) {
    if (c->registered_) return;
    c->registered_ = true;
    c->wakeOrder_ = nextWakeOrder++;
    for (int h = 0; h < kHooks; ++h) {
        c->hookState_[h] = kListed;
        hooks[h].push_back({c, c->wakeOrder_});
    }
}

namespace {
// Where `order` goes in a list kept in wake order.
template <class List>
auto PlaceOf(List& list, uint64_t order) {
    return std::lower_bound(list.begin(), list.end(), order,
                            [](const auto& e, uint64_t o) { return e.wakeOrder < o; });
}
}  // namespace

void Engine::Internals::Unlist(Component* c, int hook) {
    auto& list = hooks[hook];
    // A hole left by the same component earlier in the frame shares its place.
    for (auto it = PlaceOf(list, c->wakeOrder_); it != list.end() && it->wakeOrder == c->wakeOrder_;
         ++it)
        if (it->c == c) {
            it->c = nullptr;
            ++holes;
            return;
        }
}

void Engine::Internals::DropHook(Component* c, int hook) {
    if (c->hookState_[hook] == kListed) Unlist(c, hook);
    c->hookState_[hook] = kOut;
}

void Engine::Internals::SetAside(Component* c) {
    for (int h = 0; h < kHooks; ++h) {
        if (c->hookState_[h] != kListed) continue;
        Unlist(c, h);
        c->hookState_[h] = kAside;
    }
}

void Engine::Internals::PutBack(Component* c) {
    for (int h = 0; h < kHooks; ++h) {
        if (c->hookState_[h] != kAside) continue;
        auto& list = hooks[h];
        auto at = PlaceOf(list, c->wakeOrder_ + 1);
        const auto i = static_cast<size_t>(at - list.begin());
        list.insert(at, {c, c->wakeOrder_});
        c->hookState_[h] = kListed;
        // Before the walk's place: the walk's own entry moved on by one.
        if (h == phaseHook && i <= phaseAt) ++phaseAt;
    }
}

void Engine::Internals::Unregister(Component* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    // Leaves holes; they are compacted at the end of the frame.
    for (int h = 0; h < kHooks; ++h) DropHook(c, h);
}

void Engine::Internals::Compact() {
    if (holes == 0) return;
    for (int h = 0; h < kHooks; ++h) {
        auto& list = hooks[h];
        std::erase_if(list, [](const Entry& e) { return !e.c; });
    }
    holes = 0;
}

Engine::Engine() : internals_(std::make_unique<Internals>()), previous_(current) {
    current = this;
}

Engine::~Engine() {
    Teardown();
    if (current == this) current = previous_;
}

Engine& Engine::Current() {
    if (!current) {
        Log::Error("no engine is running");
        std::abort();
    }
    return *current;
}

Engine* Engine::TryCurrent() {
    return current;
}

void Engine::Teardown() {
    Engine* saved = current;
    current = this;
    auto& in = *internals_;
    std::vector<Scene*> scenes;
    for (auto& s : in.scenes) scenes.push_back(s.get());
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
        for (auto* root : (*it)->GetRootGameObjects()) detail::DestroyNow(root);
    if (in.persistent)
        for (auto* root : in.persistent->GetRootGameObjects()) detail::DestroyNow(root);
    detail::FlushDestroyQueue();
    in.scenes.clear();
    in.persistent.reset();
    in.frameWaiters.clear();
    in.fixedWaiters.clear();
    in.eofWaiters.clear();
    Prefs::FlushIfDirty();
    systems_.clear();
    systemSlots_.clear();
    current = saved;
}

size_t Engine::NextSystemSlot() {
    static size_t next = 0;
    return next++;
}

void Engine::RunStarts() {
    auto& in = *internals_;
    // Start may add components that need their own Start in the same pass.
    for (int guard = 0; guard < 16 && !in.startQueue.empty(); ++guard) {
        auto queue = std::move(in.startQueue);
        in.startQueue.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again at its next OnEnable
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunPhase(int hook) {
    auto& in = *internals_;
    auto& list = in.hooks[hook];
    // Index loop: components woken during the pass wait for the next one,
    // entries removed during it read as holes, and one put back during it
    // runs when its place is still ahead.
    const uint64_t end = in.nextWakeOrder;
    const int savedHook = in.phaseHook;
    const size_t savedAt = in.phaseAt;
    in.phaseHook = hook;
    for (in.phaseAt = 0; in.phaseAt < list.size() && list[in.phaseAt].wakeOrder < end;
         ++in.phaseAt) {
        Component* c = list[in.phaseAt].c;
        if (!c || !c->started_ || !c->enabled_ || c->destroyed_ ||
            !c->gameObject_->activeInHierarchy_)
            continue;
        // The base class's hook clears the flag: such a component leaves the list.
        switch (hook) {
            case kFixed:
                c->FixedUpdate();
                if (!c->wantsFixedUpdate_) in.DropHook(c, hook);
                break;
            case kUpdate:
                c->Update();
                if (!c->wantsUpdate_) in.DropHook(c, hook);
                break;
            case kLate:
                c->LateUpdate();
                if (!c->wantsLateUpdate_) in.DropHook(c, hook);
                break;
        }
    }
    in.phaseHook = savedHook;
    in.phaseAt = savedAt;
}

void Engine::RunFixedStep() {
    time_.inFixedStep = true;
    RunStarts();
    RunPhase(kFixed);
    // By index: a system made during the step (a first tween from a contact)
    // may grow the list.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->OnPhysicsStep(static_cast<float>(time_.fixedDeltaTime));
    detail::ProcessFixedWaiters();
    time_.inFixedStep = false;
}

void Engine::Frame(double realDelta) {
    Engine* saved = current;
    current = this;
    auto& in = *internals_;
    in.inFrame = true;
    if (realDelta < 0 || !std::isfinite(realDelta)) realDelta = 0;
    time_.realtime += realDelta;
    double dt = std::min(realDelta, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.frameCount++;

    // 1. input and window events
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInput();

    // 2. physics steps due
    if (time_.timeScale > 0 && time_.fixedDeltaTime > 0) {
        int steps = 0;
        while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-9 && steps < 8) {
            time_.fixedTime += time_.fixedDeltaTime;
            RunFixedStep();
            ++steps;
        }
        // A long stall drops the backlog rather than spiralling.
        if (time_.fixedTime + time_.fixedDeltaTime <= time_.time) time_.fixedTime = time_.time;
    }

    // 3. scene operations, Start, Update, routines
    detail::ProcessSceneOps();
    RunStarts();
    RunPhase(kUpdate);
    detail::ProcessFrameWaiters();
    if (!in.delayedDestroy.empty()) {
        auto delayed = std::move(in.delayedDestroy);
        in.delayedDestroy.clear();
        for (auto& d : delayed) {
            if (!d.obj) continue;
            if (time_.time >= d.at)
                GameObject::Destroy(d.obj.get());
            else
                in.delayedDestroy.push_back(d);
        }
    }

    // 4. after-frame hooks
    RunPhase(kLate);

    // 5. drawing
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();

    // 6. end-of-frame routines
    detail::ProcessEndOfFrameWaiters();

    // 7. deferred destruction
    detail::FlushDestroyQueue();
    in.Compact();
    in.inFrame = false;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameEnd();
    Prefs::FlushIfDirty();
    current = saved;
}

void Engine::RunFrames(int count, double realDelta) {
    for (int i = 0; i < count; ++i) Frame(realDelta);
}

namespace {
template <class F>
void ForEachComponent(F&& f) {
    std::vector<Ref<Component>> all;
    for (Scene* s : SceneManager::LoadedScenesIncludingPersistent())
        for (auto* root : s->GetRootGameObjects())
            for (auto* c : root->GetComponentsInChildren<Component>(false)) all.emplace_back(c);
    for (auto& r : all)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(c);
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
    ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    ForEachComponent([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SendApplicationQuit() {
    quitSent_ = true;
    ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace engine
