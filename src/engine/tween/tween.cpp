/*
 * Runs tweens from shared TweenState records. The Tween functions add a record through Add and
 * mostly return a TweenHandle to it, whose setters edit the record the system is running. Step
 * passes frame time to Advance, which turns it into progress, and ApplyProgress eases that and
 * calls the callbacks. Ending a tween only marks it finished; Step drops it from the list after
 * its pass, because callbacks may add or end tweens while the list is being walked.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/time.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
TweenSystem& Sys() {
    return Engine::Current().GetSystem<TweenSystem>();
}

// An unbound tween needs no target; a bound one stops counting as soon as its target reference is
// empty, even before Step has marked it.
bool Alive(const TweenState& s) {
    return !s.finished && (!s.bound || s.target);
}

// Progress of the last pass of a finite tween: a yoyo with an even number of
// passes ends where it began.
float EndProgress(const TweenState& s) {
    // Two yoyo passes run there and back and end at 0; three end at 1.
    bool endsBackwards = s.loopType == LoopType::Yoyo && s.cycles > 0 && (s.cycles - 1) % 2 == 1;
    return endsBackwards ? 0.0f : 1.0f;
}

// apply goes first, so onUpdate sees the new value in place. Both get the eased fraction, which
// back and elastic curves carry outside [0, 1].
void ApplyProgress(TweenState& s, float p) {
    float k = Easing::Evaluate(s.ease, p, s.params);
    if (s.apply) s.apply(k);
    if (s.onUpdate) s.onUpdate(k);
}
}  // namespace

// ---- system -------------------------------------------------------------

std::shared_ptr<TweenState> TweenSystem::Add(Object* target, float duration) {
    auto s = std::make_shared<TweenState>();
    if (target) {
        s->bound = true;
        s->target = Ref<Object>(target);
        s->targetKey = target;
        // Remembering the game object lets Kill and IsTweening find a component's tweens by either
        // one.
        if (auto* c = dynamic_cast<Component*>(target)) s->ownerKey = c->gameObject();
    }
    s->duration = std::max(0.0f, duration);  // NaN becomes 0 too
    tweens_.push_back(s);
    return s;
}

void TweenSystem::Step() {
    const double game = Engine::Current().time().deltaTime;
    const double real = Engine::Current().time().unscaledDeltaTime;
    // Tweens made by callbacks during this pass wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // The copy keeps the state alive and the loop goes by index, since a callback that adds a
        // tween can reallocate the vector.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->finished) continue;
        Advance(*s, s->unscaled ? real : game);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return !Alive(*s); });
}

// Frame times summed in floating point fall a hair short of round totals
// (ten frames of 0.1 s); a microsecond's slack lets such a tween end on time.
constexpr double kSlack = 1e-6;

void TweenSystem::Advance(TweenState& s, double dt) {
    // A tween whose target is gone ends silently, without onComplete.
    if (s.bound && !s.target) {
        s.finished = true;
        return;
    }
    if (!s.started) {
        if (s.delay > 0) {
            s.delay -= dt;
            if (s.delay > kSlack) return;
            // With 0.05 s of delay left and a frame of 0.1 s, the tween itself starts with the
            // other 0.05 s.
            dt = std::max(0.0, -s.delay);  // the rest of this frame counts toward the tween
            s.delay = 0;
        }
        s.started = true;
        if (s.begin) s.begin();
        if (s.onStart) s.onStart();
        // begin or onStart may have killed the tween or removed its target, and apply must not run
        // then.
        if (!Alive(s)) return;
    }
    s.elapsed += dt;
    // One long frame can cover several passes: an endless tween of 1 s with 2.5 s elapsed moves on
    // two cycles and keeps 0.5 s. cycle counts from 0, so the last pass of three is cycle 2.
    while (s.elapsed + kSlack >= s.duration) {
        if (s.cycles >= 0 && s.cycle + 1 >= s.cycles) {
            Finish(s, true);
            return;
        }
        ++s.cycle;
        // A pass without length would keep this loop going for ever when cycles is endless, so
        // such a tween takes one pass per Step.
        if (s.duration <= 0) {
            s.elapsed = 0;
            break;
        }
        // The slack can end a pass slightly early, which would leave a tiny negative remainder.
        s.elapsed = std::max(0.0, s.elapsed - s.duration);
    }
    float f = s.duration > 0 ? float(s.elapsed / s.duration) : 1.0f;
    // Odd yoyo cycles run the progress from 1 to 0 before easing, so the way back retraces the
    // same curve: 0.25 into the pass is evaluated at 0.75.
    bool backwards = s.loopType == LoopType::Yoyo && s.cycle % 2 == 1;
    ApplyProgress(s, backwards ? 1.0f - f : f);
}

// Only a finite tween with a living target can be completed; an endless one has no end value, so
// it just stops where it is. Without complete, neither the end value nor onComplete is applied.
void TweenSystem::Finish(TweenState& s, bool complete) {
    if (s.finished) return;
    bool targetAlive = !s.bound || s.target;
    if (!complete || s.cycles < 0 || !targetAlive) {
        s.finished = true;
        return;
    }
    // A tween completed during its delay still needs begin to run before its first apply; onStart
    // is not called on this path.
    if (!s.started) {
        s.started = true;
        if (s.begin) s.begin();
    }
    ApplyProgress(s, EndProgress(s));
    // Marked before onComplete runs, so a callback that kills the same target's tweens does not
    // finish this one again.
    s.finished = true;
    if (s.onComplete) {
        // Moved out first, so the callback can set a new OnComplete through a handle without
        // replacing the function that is running.
        auto fn = std::move(s.onComplete);
        fn();
    }
}

// Returns how many tweens it ended. Tweens added by completion callbacks lie beyond n and survive,
// and a null target matches nothing, not even unbound tweens.
int TweenSystem::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenState> s = tweens_[i];
        if (!Alive(*s) || !s->bound) continue;
        if (s->targetKey == target || s->ownerKey == target) {
            Finish(*s, complete);
            ++count;
        }
    }
    return count;
}

void TweenSystem::KillAll() {
    // Marked, not erased: this may run inside a tween's callback.
    for (auto& s : tweens_) s->finished = true;
}

bool TweenSystem::IsTweening(const Object* target) const {
    if (!target) return false;
    // Ended tweens stay listed until the next Step, hence the Alive test.
    for (auto& s : tweens_)
        if (Alive(*s) && s->bound && (s->targetKey == target || s->ownerKey == target)) return true;
    return false;
}

int TweenSystem::Count() const {
    return int(std::count_if(tweens_.begin(), tweens_.end(),
                             [](const std::shared_ptr<TweenState>& s) { return Alive(*s); }));
}

// ---- handle -------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease, EaseParams params) {
    if (state_) {
        state_->ease = ease;
        state_->params = params;
    }
    return *this;
}
TweenHandle& TweenHandle::SetOvershoot(float overshoot) {
    if (state_) state_->params.overshoot = overshoot;
    return *this;
}
TweenHandle& TweenHandle::SetPeriod(float period) {
    // The elastic curves divide by the period, so zero and negative values are ignored.
    if (state_ && period > 0) state_->params.period = period;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Has no effect once the tween has started; a negative delay counts as none.
    if (state_ && !state_->started) state_->delay = std::max(0.0, double(seconds));
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int cycles, LoopType type) {
    if (state_) {
        // Any negative count is stored as -1, endless, and 0 becomes a single pass.
        state_->cycles = cycles < 0 ? -1 : std::max(1, cycles);
        state_->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetUseUnscaledTime(bool unscaled) {
    if (state_) state_->unscaled = unscaled;
    return *this;
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    if (state_) state_->onStart = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> fn) {
    if (state_) state_->onUpdate = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (state_) state_->onComplete = std::move(fn);
    return *this;
}
void TweenHandle::Kill(bool complete) {
    if (state_) TweenSystem::Finish(*state_, complete);
}
bool TweenHandle::IsActive() const {
    return state_ && Alive(*state_);
}

// ---- facade -------------------------------------------------------------

TweenHandle Tween::Custom(Object* target, float time, std::function<void()> begin,
                          std::function<void(float)> apply) {
    // The callbacks can be filled in after Add because nothing runs until Step, which also leaves
    // the caller time to use the handle's setters.
    auto s = Sys().Add(target, time);
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    return TweenHandle(s);
}

TweenHandle Tween::MoveTo(Transform& t, Vector3 to, float time) {
    // The callbacks hold a bare pointer, so the game object goes along as the target that ties the
    // tween to the object's life.
    Transform* p = &t;
    return Property<Vector3>(
        t.gameObject(), [p] { return p->position(); }, [p](Vector3 v) { p->SetPosition(v); }, to,
        time);
}

TweenHandle Tween::MoveLocalTo(Transform& t, Vector3 to, float time) {
    Transform* p = &t;
    return Property<Vector3>(
        t.gameObject(), [p] { return p->localPosition(); },
        [p](Vector3 v) { p->SetLocalPosition(v); }, to, time);
}

TweenHandle Tween::ScaleTo(Transform& t, Vector3 to, float time) {
    Transform* p = &t;
    return Property<Vector3>(
        t.gameObject(), [p] { return p->localScale(); }, [p](Vector3 v) { p->SetLocalScale(v); },
        to, time);
}

TweenHandle Tween::ScaleXTo(Transform& t, float to, float time) {
    Transform* p = &t;
    return Property<float>(
        t.gameObject(), [p] { return p->localScale().x; },
        [p](float x) {
            // The scale is read again on every update, so ScaleXTo and ScaleYTo can run on one
            // transform together without undoing each other.
            Vector3 s = p->localScale();
            p->SetLocalScale({x, s.y, s.z});
        },
        to, time);
}

TweenHandle Tween::ScaleYTo(Transform& t, float to, float time) {
    Transform* p = &t;
    return Property<float>(
        t.gameObject(), [p] { return p->localScale().y; },
        [p](float y) {
            Vector3 s = p->localScale();
            p->SetLocalScale({s.x, y, s.z});
        },
        to, time);
}

TweenHandle Tween::RotateTo(Transform& t, float toDegrees, float time) {
    Transform* p = &t;
    return Property<float>(
        t.gameObject(), [p] { return p->localRotation(); },
        [p](float a) { p->SetLocalRotation(a); }, toDegrees, time);
}

TweenHandle Tween::MoveAlong(Transform& t, Spline path, float time) {
    Transform* p = &t;
    // Shared, so copies of the callback do not copy the points. Spline::Point clamps its fraction,
    // so back and elastic curves stop at the path's ends instead of passing them.
    auto shared = std::make_shared<Spline>(std::move(path));
    return Custom(t.gameObject(), time, nullptr,
                  [p, shared](float k) { p->SetPosition(shared->Point(k)); });
}

TweenHandle Tween::AnchoredPositionTo(RectTransform& rect, Vector2 to, float time) {
    RectTransform* p = &rect;
    return Property<Vector2>(
        p, [p] { return p->anchoredPosition(); }, [p](Vector2 v) { p->SetAnchoredPosition(v); }, to,
        time);
}

TweenHandle Tween::Value(Object* target, float from, float to, float time,
                         std::function<void(float)> set) {
    // From 10 to 20, k = 0.25 sets 12.5, and an overshooting k = 1.1 sets 21.
    return Custom(target, time, nullptr,
                  [from, to, set = std::move(set)](float k) { set(from + (to - from) * k); });
}

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> action) {
    return DelayedCall(nullptr, seconds, std::move(action));
}

TweenHandle Tween::DelayedCall(Object* target, float seconds, std::function<void()> action) {
    // The wait is the tween's duration, with nothing to apply. Killing it with complete runs the
    // action at once; if the target goes first, the action does not run. With a null target only
    // the handle or KillAll can stop it.
    TweenHandle h = Custom(target, seconds, nullptr, nullptr);
    h.OnComplete(std::move(action));
    return h;
}

int Tween::Kill(Object* target, bool complete) {
    // Does nothing when no engine is current or it has no tween system, so this can be called at
    // such times, unlike the functions that create tweens through Sys.
    auto* sys = Engine::TryCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys ? sys->Kill(target, complete) : 0;
}

void Tween::KillAll() {
    if (auto* sys = Engine::TryCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr)
        sys->KillAll();
}

bool Tween::IsTweening(Object* target) {
    auto* sys = Engine::TryCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys && sys->IsTweening(target);
}

int Tween::Count() {
    auto* sys = Engine::TryCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys ? sys->Count() : 0;
}

}  // namespace engine
