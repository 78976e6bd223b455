/*
 * Animates screen elements through per-frame updates, routines that step a value and wait a frame,
 * and one engine tween. The pulse runs on unscaled time, and so does the spin by default, so both
 * go on while game time stands still; the swing, colour cycle, flash and sheen follow game time.
 * The pulse and the swing share a triangle wave that an easing curve then smooths.
 */
#include "ui/display_effects.h"

#include <cmath>

#include "engine/mathf.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {
// A triangle wave with a period of twice `length`. For length 1, t = 0.25 gives 0.25, 1 gives 1,
// 1.5 gives 0.5 and 2 gives 0. fmod keeps the sign of t, so a negative remainder is moved up by
// one period.
float PingPong(float t, float length) {
    float m = std::fmod(t, length * 2);
    if (m < 0) m += length * 2;
    return length - std::fabs(m - length);
}
engine::Color Blend(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

void ConstantRotation::Update() {
    float dt = useUnscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    gameObject()->transform().Rotate(rotation * speed * dt);
}

void ConstantScale::Update() {
    t += engine::Time::unscaledDeltaTime() * speed;
    // The wave repeats every 2, so this does not show; it keeps t small enough for float steps to
    // stay exact.
    if (t > 2) t -= 2;
    float k = engine::Easing::Evaluate(engine::Ease::easeInOutCirc, PingPong(t, 1));
    gameObject()->transform().SetLocalScale(
        {min.x + (max.x - min.x) * k, min.y + (max.y - min.y) * k, min.z + (max.z - min.z) * k});
}

void PingPongRotation::Awake() {
    // Taken once, so that with lockWorld the swing stays centred on the starting angle.
    world = gameObject()->transform().rotation();
}

void PingPongRotation::Update() {
    time += engine::Time::deltaTime();
    float v = PingPong(time, 1);
    if (time > 2) time -= 2;
    float offset = from + (to - from) * engine::Easing::Evaluate(engine::Ease::easeInOutSine, v);
    auto& tr = gameObject()->transform();
    tr.SetRotation((lockWorld ? world : tr.rotation()) + offset);
}

engine::Routine AnimateColor::Loop(AnimateColor* self) {
    for (;;) {
        for (int leg = 0; leg < 2; ++leg) {
            engine::Color a = leg == 0 ? self->from : self->to;
            engine::Color b = leg == 0 ? self->to : self->from;
            for (float t = 0; t < self->duration; t += engine::Time::deltaTime()) {
                float k = engine::Easing::Evaluate(engine::Ease::easeInOutCirc, t / self->duration);
                if (self->image) self->image->SetColor(Blend(a, b, k));
                co_await engine::WaitForEndOfFrame();
            }
            // The loop ends before the blend reaches 1, so the end colour is set outright. The
            // pause is 0.5 s at `to` and 0.25 s at `from`.
            if (self->image) self->image->SetColor(b);
            co_await engine::WaitForSeconds(leg == 0 ? 0.5f : 0.25f);
        }
    }
}

void AnimateColor::OnEnable() {
    if (!image) image = gameObject()->GetComponent<engine::Image>();
    // A duration of 0 or less starts no cycle and leaves the image's colour alone.
    if (duration > 0) StartCoroutine(Loop(this));
}

// Alpha climbs slowly, then steeply, and is only 0.125 at half time; at the end it drops to 0 in
// one step and the particles start.
engine::Routine AnimateFlash::Flash(AnimateFlash* self) {
    for (float t = 0; t < self->duration; t += engine::Time::deltaTime()) {
        if (self->flash)
            self->flash->SetColor(
                {1, 1, 1, engine::Easing::Evaluate(engine::Ease::easeInCubic, t / self->duration)});
        co_await engine::NextFrame();
    }
    if (self->flash) self->flash->SetColor({1, 1, 1, 0});
    if (self->showParticles && self->particles) self->particles->Play();
}

void AnimateFlash::Play() {
    if (flash) StartCoroutine(Flash(this));
}

// Clears a flash cut off halfway, which would otherwise leave a white veil when the element is
// shown again.
void AnimateFlash::OnDisable() {
    if (flash) flash->SetColor({1, 1, 1, 0});
}

engine::Routine LightAnimateButton::Sheen(LightAnimateButton* self) {
    // `openable` is read only between sweeps, so clearing it lets the current sweep finish. Each
    // sweep moves x by 400 in one second, by default from -200 to 200.
    while (self->openable) {
        engine::Ref<engine::RectTransform> rt =
            self->openableSheen ? self->openableSheen->GetComponent<engine::RectTransform>()
                                : nullptr;
        if (!rt) co_return;
        for (float t = 0; t < 1; t += engine::Time::deltaTime()) {
            rt->SetAnchoredPosition(
                {self->sheenOriginalPosition.x + 400 * t, self->sheenOriginalPosition.y});
            co_await engine::NextFrame();
            // The sheen may have been removed during the wait.
            if (!rt) co_return;
        }
        rt->SetAnchoredPosition(self->sheenOriginalPosition);
        co_await engine::WaitForSeconds(self->sheenAnimationInterval);
    }
}

void LightAnimateButton::OnEnable() {
    if (openable) StartCoroutine(Sheen(this));
}

void ScaleOnEnable::OnEnable() {
    auto& tr = gameObject()->transform();
    // Set at once, so the element does not appear at its old scale before the tween's first step.
    tr.SetLocalScale(from);
    engine::Tween::ScaleTo(tr, to, time).SetEase(type);
}

// Applied on every update, so a renderer added later is covered and other changes to its sorting
// are overridden.
void SetSortingLayer::Update() {
    if (auto* r = gameObject()->GetComponent<engine::Renderer>()) {
        r->SetSortingLayerName(sortingLayerName);
        r->SetSortingOrder(sortingOrder);
    }
}

void AntiRotation::LateUpdate() {
    // Runs in the late pass, after parents have turned in Update.
    gameObject()->transform().SetRotation(0);
}

}  // namespace game
