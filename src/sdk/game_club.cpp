/*
 * Turns a marker's place on the canvas into a screen rectangle and shows the mini-game button
 * there once loading is over. Enabling the component fills the shared rect and starts a routine
 * that polls frame by frame; disabling stops the routine and hides the button. The button is
 * created on first use from the rect as it stands then, so OnEnable's calculation has to come
 * before the first Show.
 */
#include "sdk/game_club.h"

#include <algorithm>

#include "core/loading_screen.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "sdk/weixin_game_club_btn.h"
#include "sdk/zelto_sdk.h"

namespace game {

namespace {
float InverseLerp01(float a, float b, float v) {
    // Equal ends would divide by zero. Otherwise, from 100 to 300, 150 gives 0.25 and 350 is
    // clamped to 1.
    if (a == b) return 0;
    return std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}
}  // namespace

engine::Vector2 GameClub::PositionOf(const engine::GameObject& object) {
    if (auto* rt = object.GetComponent<engine::RectTransform>()) return rt->position();
    engine::Vector3 p = object.transform().position();
    return {p.x, p.y};
}

bool CanvasFix::CaculateScale(engine::Vector2 point, float& scaleX, float& scaleY) const {
    if (!TopLeft || !BottomRight) return false;
    engine::Vector2 tl = GameClub::PositionOf(*TopLeft);
    engine::Vector2 br = GameClub::PositionOf(*BottomRight);
    scaleX = InverseLerp01(tl.x, br.x, point.x);
    // The bottom marker is the start here, so y grows upward: with br.y 0 and tl.y 400, a point at
    // 100 gives 0.25.
    scaleY = InverseLerp01(br.y, tl.y, point.y);
    return true;
}

void GameClub::ResetForTests() {
    weixinGameClubBtn.reset();
    Screen = {};
    rect = {};
}

IWeixinGameClubBtn* GameClub::GetWeixinGameClubBtn() {
    if (!weixinGameClubBtn)
        weixinGameClubBtn = ZeltoSdk::Instance()->CreateWeixinGameClubButton(
            static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
            static_cast<int>(rect.height), kButtonImage);
    return weixinGameClubBtn.get();
}

void GameClub::Show() {
    if (auto* button = GetWeixinGameClubBtn()) button->Show();
}

void GameClub::Hide() {
    if (auto* button = GetWeixinGameClubBtn()) button->Hide();
}

void GameClub::OnEnable() {
    Screen = ZeltoSdk::Instance()->GetMiniGameScreenSize();
    StopAllCoroutines();
    const CanvasFix* fix = gameObject()->GetComponentInParent<CanvasFix>();
    float sx = 0, sy = 0;
    if (!fix || !fix->CaculateScale(PositionOf(*gameObject()), sx, sy)) {
        engine::Log::Error("GameClub: no CanvasFix with both corners above the marker; no button");
        return;
    }
    // Half the size is taken off to centre the button on the marker: Screen.x 1000 and sx 0.5 give
    // x = 500 - 27 = 473.
    rect = {Screen.x * sx - kButtonSize / 2, Screen.y * sy - kButtonSize / 2, kButtonSize,
            kButtonSize};
    StartCoroutine(ShowWhenMenusUp());
}

void GameClub::OnDisable() {
    // Stopped before hiding, or a routine still waiting could show the button again later.
    StopAllCoroutines();
    Hide();
}

engine::Routine GameClub::ShowWhenMenusUp() {
    while (true) {
        LoadingScreen* loading = LoadingScreen::instance();
        if (loading && !loading->overlay.shown && !LoadingScreen::BattleRunning) break;
        co_await engine::NextFrame();
    }
    Show();
}

}  // namespace game
