/*
 * Starts two endless scale tweens and a blink routine that run side by side.
 */
#include "vehicles/after_burner.h"

#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace game {

void AfterBurner::Start() {
    // The two axes have different durations, 0.09 s and 0.076 s, so they drift out of step and the
    // pulse looks irregular.
    engine::Tween::ScaleXTo(transform(), 1.35f, 0.09f).SetLoops(-1, engine::LoopType::Yoyo);
    engine::Tween::ScaleYTo(transform(), 0.8f, 0.076f).SetLoops(-1, engine::LoopType::Yoyo);
    StartCoroutine(Flicker(this));
}

engine::Routine AfterBurner::Flicker(AfterBurner* self) {
    while (true) {
        if (auto* sprite = self->GetComponent<engine::SpriteRenderer>())
            sprite->SetEnabled(!sprite->enabled());
        co_await engine::WaitForSeconds(0.03f);
    }
}

}  // namespace game
