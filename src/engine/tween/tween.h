#pragma once
// Target-bound tweens: a property of an object glides from its value at the
// tween's start to a goal over a time, along an easing curve.
//
//   Tween::ScaleTo(icon->transform(), {1, 1, 1}, 1.0f).SetEase(Ease::easeOutBack);
//   Tween::AlphaTo(group, 0.0f, 0.4f).SetDelay(0.2f).OnComplete([] { ... });
//   Tween::DelayedCall(1.25f, [] { ... }).SetUseUnscaledTime(true);
//
// Rules:
// - Tweens advance once per frame, at the start of the frame (the input
//   phase), by the game frame time, or the real one after
//   SetUseUnscaledTime(true). Game-time tweens stand still at time scale 0.
// - The start value is read when the tween starts, after its delay.
// - A tween bound to an object ends silently (no OnComplete) once the object
//   is destroyed. Transforms bind to their game object.
// - Kill(target) ends every tween of the object and of its components.
// - Loops: SetLoops(cycles, type), each cycle is one pass of `time` seconds;
//   a yoyo cycle runs the previous one backwards. cycles -1 loops forever.
// - When a finite tween ends it sets its exact end value, then runs OnComplete.
#include <functional>
#include <memory>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/spline.h"

namespace engine {

class RectTransform;
struct TweenState;

enum class LoopType { Restart, Yoyo };

// A handle to a tween; setters answer the handle so they chain. A handle of a
// tween that has ended ignores every call.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetEase(Ease ease, EaseParams params);
    TweenHandle& SetOvershoot(float overshoot);
    TweenHandle& SetPeriod(float period);
    // Seconds (on the tween's own clock) before it starts.
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetLoops(int cycles, LoopType type = LoopType::Restart);
    TweenHandle& SetUseUnscaledTime(bool unscaled = true);
    TweenHandle& OnStart(std::function<void()> fn);
    // Called after every step with the eased progress (0..1, may overshoot).
    TweenHandle& OnUpdate(std::function<void(float)> fn);
    TweenHandle& OnComplete(std::function<void()> fn);

    // Ends the tween; with `complete` it first jumps to its end value and runs
    // OnComplete (a looping-forever tween just stops).
    void Kill(bool complete = false);
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

  private:
    std::shared_ptr<TweenState> state_;
};

class Tween {
  public:
    // Transforms (world position, local position, local scale, local rotation
    // in degrees about z).
    static TweenHandle MoveTo(Transform& transform, Vector3 to, float time);
    static TweenHandle MoveLocalTo(Transform& transform, Vector3 to, float time);
    static TweenHandle ScaleTo(Transform& transform, Vector3 to, float time);
    static TweenHandle ScaleXTo(Transform& transform, float to, float time);
    static TweenHandle ScaleYTo(Transform& transform, float to, float time);
    static TweenHandle RotateTo(Transform& transform, float toDegrees, float time);
    // Moves the world position along a path, by fraction of the tween.
    static TweenHandle MoveAlong(Transform& transform, Spline path, float time);
    // UI rectangles: the anchored position, in canvas units.
    static TweenHandle AnchoredPositionTo(RectTransform& rect, Vector2 to, float time);

    // Colour and alpha of anything with color()/SetColor(Color) (images,
    // texts, sprite renderers); AlphaTo prefers alpha()/SetAlpha(float) when
    // the type has them (canvas groups).
    template <class T>
    static TweenHandle ColorTo(T* target, engine::Color to, float time);
    template <class T>
    static TweenHandle AlphaTo(T* target, float to, float time);

    // A number handed to `set` each step; bound to `target` when given.
    static TweenHandle Value(Object* target, float from, float to, float time,
                             std::function<void(float)> set);
    // Runs `action` after `seconds`; bound to `target` when given (a destroyed
    // target cancels the call).
    static TweenHandle DelayedCall(float seconds, std::function<void()> action);
    static TweenHandle DelayedCall(Object* target, float seconds, std::function<void()> action);

    // The primitive under all of the above: `begin` runs when the tween starts
    // (read start values there), `apply` gets the eased progress each step.
    static TweenHandle Custom(Object* target, float time, std::function<void()> begin,
                              std::function<void(float)> apply);

    // Ends every tween of `target` and of its components (or, for a component,
    // of that component). Answers how many ended.
    static int Kill(Object* target, bool complete = false);
    static int Kill(Transform& transform, bool complete = false) {
        return Kill(transform.gameObject(), complete);
    }
    static void KillAll();
    static bool IsTweening(Object* target);
    // Running tweens, delayed calls included.
    static int Count();

  private:
    template <class V>
    static TweenHandle Property(Object* target, std::function<V()> get, std::function<void(V)> set,
                                V to, float time);
};

namespace detail {
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
inline Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace detail

template <class V>
TweenHandle Tween::Property(Object* target, std::function<V()> get, std::function<void(V)> set,
                            V to, float time) {
    auto from = std::make_shared<V>();
    return Custom(
        target, time, [from, get] { *from = get(); },
        [from, set, to](float k) { set(detail::LerpUnclamped(*from, to, k)); });
}

template <class T>
TweenHandle Tween::ColorTo(T* target, engine::Color to, float time) {
    return Property<engine::Color>(
        target, [target] { return target->color(); },
        [target](engine::Color c) { target->SetColor(c); }, to, time);
}

template <class T>
TweenHandle Tween::AlphaTo(T* target, float to, float time) {
    if constexpr (requires { target->SetAlpha(0.0f); }) {
        return Property<float>(
            target, [target] { return target->alpha(); },
            [target](float a) { target->SetAlpha(a); }, to, time);
    } else {
        return Property<float>(
            target, [target] { return target->color().a; },
            [target](float a) { target->SetColor(target->color().WithAlpha(a)); }, to, time);
    }
}

}  // namespace engine
