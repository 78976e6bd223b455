/*
 * Takes a wreck piece from its release to transparency. The release marks and counts the piece,
 * and a coroutine then fades its tint, started by the release itself or by a later collision; the
 * two flags keep a second fade from starting.
 */
#include "vehicles/scrap.h"

#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "vehicles/battlefield.h"
#include "vehicles/vehicle_config.h"

namespace game {

void Scrap::SetActive(ScrapMode fade) {
    isActive_ = true;
    if (Battlefield* field = Battlefield::Current()) field->AddScrap(1);
    FadeOut(fade);
}

void Scrap::FadeOut(ScrapMode fade) {
    if (isFadingOut_ || !isActive_) return;
    switch (fade) {
        case ScrapMode::Normal:
            StartCoroutine(FadeOutRoutine(this, false));
            break;
        case ScrapMode::FadeImmediate:
            StartCoroutine(FadeOutRoutine(this, true));
            break;
        // Leaves isFadingOut_ false, so OnCollisionEnter2D can still start the fade.
        case ScrapMode::FadeOnCollision:
            break;
    }
}

void Scrap::OnCollisionEnter2D(const engine::Collision2D&) {
    FadeOut(ScrapMode::FadeImmediate);
}

void Scrap::OnDisable() {
    if (isActive_)
        if (Battlefield* field = Battlefield::Current()) field->AddScrap(-1);
}

engine::Routine Scrap::FadeOutRoutine(Scrap* self, bool immediate) {
    if (!self->sprite) co_return;
    // Each renderer carries its own tint, so fading one piece leaves the
    // others that share its sprite alone.
    self->isFadingOut_ = true;
    const Variables& vars = VehicleVariables();
    // The fading flag is already set during this wait, so a collision does not cut it short.
    if (!immediate) co_await engine::WaitForSeconds(vars.enemyScrapDuration);
    float fadeTime = vars.enemyScrapFadeOutTime;
    float elapsed = 0;
    // The sprite may disappear between frames, so it is tested before each step.
    while (elapsed < fadeTime && self->sprite) {
        self->sprite->SetColor(engine::Color::Lerp(engine::Color::white(), Variables::Transparent,
                                                   elapsed / fadeTime));
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
}

}  // namespace game
