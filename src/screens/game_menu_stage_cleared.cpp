/*
 * Builds the stage-cleared banner and animates it in and out by scale. ToggleStageClearedText
 * reads the banner's own active flag to choose the direction, and awaits ResizeElement for the
 * movement. Showing activates the banner before growing it; hiding deactivates it only after the
 * shrink has finished.
 */
#include "screens/game_menu_stage_cleared.h"

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu.h"
#include "ui/menu_builders.h"

namespace game {

using engine::Mathf;
using engine::Time;
using engine::UiNode;
using menu::Spr;
using menu::Term;

namespace {

constexpr float kBannerInTime = 0.4f;
constexpr float kBannerOutTime = 0.2f;

}  // namespace

engine::Routine GameMenu::ResizeElement(engine::Ref<engine::RectTransform> element, float scaleFrom,
                                        float scaleTo, float time) {
    // Unscaled time keeps the animation running while game time is slowed or stopped. The easing
    // starts slowly and finishes fast: halfway through, only about 3% of the change is done.
    for (float t = 0; t < time; t += Time::unscaledDeltaTime()) {
        if (!element) co_return;
        const float s = Mathf::LerpUnclamped(
            scaleFrom, scaleTo, engine::Easing::Evaluate(engine::Ease::easeInExpo, t / time));
        element->transform().SetLocalScale({s, s, s});
        co_await engine::NextFrame();
    }
    // Sets the exact end scale, and is all that happens when time is 0.
    if (element) element->transform().SetLocalScale({scaleTo, scaleTo, scaleTo});
}

engine::Routine GameMenu::ToggleStageClearedText(engine::Ref<GameMenu> self) {
    if (!self || !self->classicStageClearedContainer) co_return;
    engine::Ref<engine::RectTransform> banner(self->classicStageClearedContainer);
    engine::GameObject* obj = banner->gameObject();
    if (obj->activeSelf()) {
        co_await ResizeElement(banner, 1, 0, kBannerOutTime);
        if (banner) banner->gameObject()->SetActive(false);
    } else {
        obj->SetActive(true);
        co_await ResizeElement(banner, 0, 1, kBannerInTime);
    }
}

void BuildStageClearedBanner(GameMenu* gm, UiNode screen) {
    UiNode banner = screen.AddImage("StageCleared", Spr("gm_banner"))
                        .Pos(0, 160)
                        .Size(920, 180)
                        .RaycastTarget(false);
    Term(banner, "Text", "StageCleared", 72).Stretch(60, 30, 60, 40).TextColor(menu::kInk);
    gm->classicStageClearedContainer = banner.rect();
    // Starting inactive makes the first toggle show the banner.
    banner.Active(false);
}

}  // namespace game
