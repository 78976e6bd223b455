/*
 * Turns the buttons' state into notifications each frame: movement first, then the booster, then
 * firing. Enabling the controller starts the delayed banner request and disabling it cancels the
 * request. SetBooster both offers a booster and, called with null, withdraws it after use.
 */
#include "vehicles/touch_screen_controller.h"

#include "engine/render/art.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "sdk/ads_manager.h"
#include "vehicles/touch_button.h"

namespace game {

namespace {
constexpr float kBannerDelay = 1;
constexpr float kBoosterPopTime = 1;

// A key assigned beforehand is kept; only a button without one gets the default.
void GiveKey(TouchButton* button, engine::VirtualButton key) {
    if (button && button->key == engine::VirtualButton::Count) button->key = key;
}
}  // namespace

void TouchScreenController::Awake() {
    GiveKey(buttonLeft.get(), engine::VirtualButton::Left);
    GiveKey(buttonRight.get(), engine::VirtualButton::Right);
    GiveKey(buttonShoot.get(), engine::VirtualButton::Fire);
    GiveKey(buttonBooster.get(), engine::VirtualButton::Booster);
}

void TouchScreenController::OnEnable() {
    co = StartCoroutine(DelayShowBanner(kBannerDelay));
}

void TouchScreenController::OnDisable() {
    if (co) {
        // Without this, a controller hidden within the first second could still bring up the
        // banner.
        StopCoroutine(co);
        co = {};
    }
}

engine::Routine TouchScreenController::DelayShowBanner(float delay) {
    co_await engine::WaitForSeconds(delay);
    AdsManager::ShowBanner();
}

void TouchScreenController::SetBooster(const Booster* booster) {
    engine::Button* button = boosterButton.get();
    if (!button) return;
    // Hidden first, so each early return below leaves the button hidden.
    button->gameObject()->SetActive(false);
    if (!booster || booster->Count <= 0 ||
        booster->activationType != BoosterGameplayActivation::Active)
        return;
    if (engine::Image* icon = boosterButtonIcon.get(); icon && !booster->inGameIcon.empty()) {
        icon->SetSprite(engine::Art::GetSprite(booster->inGameIcon));
        icon->SetNativeSize();
    }
    engine::Transform& t = button->transform();
    t.SetLocalScale({0, 0, 1});
    button->gameObject()->SetActive(true);
    engine::Tween::ScaleTo(t, {1, 1, 1}, kBoosterPopTime).SetEase(engine::Ease::easeOutBounce);
}

void TouchScreenController::Update() {
    auto held = [](const engine::Ref<TouchButton>& b) { return b && b->IsDown(); };
    // Left is +1 because a positive wheel speed rolls the body toward smaller x. Left wins if both
    // are held.
    if (held(buttonLeft))
        DoMove(+1);
    else if (held(buttonRight))
        DoMove(-1);
    else
        DoMove(0);
    if (held(buttonBooster)) {
        DoBooster();
        // Hiding the button releases it: one press, one booster.
        SetBooster(nullptr);
    }
    // Sent each frame, also as false, so the receiver learns of the release.
    DoShoot(held(buttonShoot));
}

}  // namespace game
