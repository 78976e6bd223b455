/*
 * Throws a ring of spark images out from the centre and fades them over a fixed time. Play draws a
 * direction and speed for each spark, then starts Run, which works out positions from the elapsed
 * time and hides the sparks at the end. velocity_ runs parallel to sparks, so the list must not
 * grow while a burst is playing.
 */
#include "screens/reward_burst.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_builders.h"

namespace game {

namespace {
// Looks only: its own generator leaves the game's draws alone.
std::minstd_rand& Sparkle() {
    // A fixed seed repeats the same sequence on each launch; being static, it carries on from one
    // burst to the next.
    static std::minstd_rand gen(20261228);
    return gen;
}
float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(Sparkle());
}
}  // namespace

void RewardBurst::Play() {
    if (!gameObject()->activeInHierarchy()) return;
    // Two runs would fight over the same images.
    if (run_.IsRunning()) StopCoroutine(run_);
    velocity_.assign(sparks.size(), {});
    // With 12 sparks the step is 30 degrees and the shift at most 12 either way, so neighbours
    // stay at least 6 degrees apart and keep their order.
    for (size_t i = 0; i < sparks.size(); ++i) {
        // Evenly round, each a little off its place, so no two bursts match.
        float a = (static_cast<float>(i) + Uniform(-0.4f, 0.4f)) /
                  static_cast<float>(sparks.size()) * 2 * std::numbers::pi_v<float>;
        float v = Uniform(minSpeed, maxSpeed);
        velocity_[i] = {std::cos(a) * v, std::sin(a) * v};
    }
    run_ = StartCoroutine(Run(this));
}

// A burst cut short by closing must not leave its sparks showing at the next opening.
void RewardBurst::OnDisable() {
    HideSparks();
}

void RewardBurst::HideSparks() {
    for (const auto& s : sparks)
        if (s) s->gameObject()->SetActive(false);
}

engine::Routine RewardBurst::Run(engine::Ref<RewardBurst> self) {
    for (size_t i = 0; i < self->sparks.size(); ++i) {
        if (!self->sparks[i]) continue;
        self->sparks[i]->gameObject()->SetActive(true);
        float s = Uniform(0.6f, 1.3f);
        self->sparks[i]->transform().SetLocalScale({s, s, 1});
    }
    for (float t = 0; t < self->duration; t += engine::Time::deltaTime()) {
        // Speed falls evenly from full to zero, so a spark covers half of what it would at
        // constant speed. At 1100 units per second over 0.9 s that is 495 units, with three
        // quarters of it done by half time.
        const float f = t / self->duration;
        // Quick out, slow at the end: the distance of an ease-out.
        const float travel = self->duration * (f - f * f / 2);
        for (size_t i = 0; i < self->sparks.size(); ++i) {
            const auto& spark = self->sparks[i];
            if (!spark) continue;
            if (auto* rt = spark->gameObject()->GetComponent<engine::RectTransform>())
                rt->SetAnchoredPosition(self->velocity_[i] * travel);
            engine::Color c = self->color;
            c.a *= 1 - f;
            spark->SetColor(c);
        }
        co_await engine::NextFrame();
        // The component may be destroyed during the wait, and the loop head reads self->duration
        // next.
        if (!self) co_return;
    }
    self->HideSparks();
}

RewardBurst* BuildRewardBurst(engine::UiNode parent, const char* name, engine::Color color,
                              int count) {
    engine::UiNode root = parent.AddPanel(name).Stretch().RaycastTarget(false);
    auto* burst = root.object()->AddComponent<RewardBurst>();
    burst->color = color;
    for (int i = 0; i < count; ++i) {
        engine::UiNode s = root.AddImage("Spark" + std::to_string(i), menu::Spr("reward_spark"))
                               .Size(44, 44)
                               .RaycastTarget(false);
        // Hidden until Run switches them on, which also gives them their size and colour.
        s.Active(false);
        burst->sparks.push_back(s.Get<engine::Image>());
    }
    return burst;
}

}  // namespace game
