/*
 * Builds the stage bar at the top of the PvE display, eases its fill toward the progress it is
 * given, and narrows it to fit between the coins and the score panel. BuildProgressBar comes
 * first, since it sets the GameMenu fields the two methods work on; both return early without a
 * bar. The smoothing speed kept in progressBarVel also drives the glow, which rides on the fill's
 * end and brightens with that speed.
 */
#include "screens/game_menu_progress_bar.h"

#include <algorithm>
#include <cmath>

#include <cmath>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"

namespace game {

using engine::Color;
using engine::Mathf;
using engine::Time;
using engine::UiNode;
using engine::Vector2;
namespace anchor = engine::anchor;
using hud::AddBar;
using menu::Spr;

namespace {

constexpr float kProgressSmoothTime = 0.5f;
constexpr float kHighlightAlphaPerSpeed = 15;
constexpr float kBarWidth = 720, kBarMinWidth = 240, kBarInset = 7;
// How far the star reaches past the bar's right end, and the gap kept to
// the neighbours (canvas units).
constexpr float kStarOverhang = 58, kRowGap = 16;

// Left and right edges of a widget on screen.
bool Edges(const engine::GameObject* obj, float& left, float& right) {
    // Taking the extremes of all four corners makes their order irrelevant. On false, left and
    // right stay unset and must not be read.
    auto* rt = obj ? obj->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || !obj->activeInHierarchy()) return false;
    Vector2 c[4];
    rt->GetWorldCorners(c);
    left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    right = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    return true;
}

}  // namespace

void GameMenu::OnSetStageProgress(float t) {
    if (!progressBarFill) return;
    // SmoothDamp carries its speed from call to call in progressBarVel, and deltaTime presumes one
    // call a frame.
    const float fill = Mathf::SmoothDamp(progressBarFill->fillAmount(), t, progressBarVel,
                                         kProgressSmoothTime, Mathf::Infinity, Time::deltaTime());
    progressBarFill->SetFillAmount(fill);
    if (!progressBarFillHighlight) return;
    auto* fillRect = progressBarFill->gameObject()->GetComponent<engine::RectTransform>();
    auto* glowRect = progressBarFillHighlight->gameObject()->GetComponent<engine::RectTransform>();
    if (fillRect && glowRect) {
        // The fill's pivot is its left edge and the glow shares its parent and anchor, so their
        // positions compare directly: at x 7, 706 wide and half full, the glow goes to 7 + 353 =
        // 360.
        const Vector2 p = fillRect->anchoredPosition();
        glowRect->SetAnchoredPosition(
            {p.x + progressBarFill->fillAmount() * fillRect->rect().width, p.y});
    }
    engine::Color c = progressBarFillHighlight->color();
    // Full alpha comes at a speed of 1/15 of the bar a second; a resting bar has no glow.
    c.a = Mathf::Clamp01(std::fabs(progressBarVel * kHighlightAlphaPerSpeed));
    progressBarFillHighlight->SetColor(c);
}

void GameMenu::FitProgressBar() {
    auto* bar = progressBar ? progressBar->GetComponent<engine::RectTransform>() : nullptr;
    const engine::GameObject* score =
        scoreText ? scoreText->transform().parent()->gameObject() : nullptr;
    float barLeft, barRight, coinsLeft, coinsRight, scoreLeft, scoreRight;
    if (!bar || !Edges(progressBar.get(), barLeft, barRight) ||
        !Edges(coinsContainer.get(), coinsLeft, coinsRight) || !Edges(score, scoreLeft, scoreRight))
        return;
    const float width = bar->sizeDelta().x;
    // perUnit divides by the width and is itself a divisor below, so neither may be zero; the
    // negated test turns NaN away too.
    if (!(width > 0) || barRight <= barLeft) return;
    const float perUnit = (barRight - barLeft) / width;  // pixels per canvas unit
    const float middle = (barLeft + barRight) * 0.5f;
    // The bar stays centred: half of it fits on the narrower side.
    const float half =
        std::min(middle - coinsRight, scoreLeft - middle - kStarOverhang * perUnit) / perUnit -
        kRowGap;
    // With one pixel per unit, the middle at 640, the coins ending at 400 and the score starting
    // at 948, the sides leave 240 and 250; 240 - 16 = 224 a side gives 448. The minimum width wins
    // over the gaps.
    const float wanted = std::clamp(2 * half, kBarMinWidth, kBarWidth);
    if (std::fabs(wanted - width) < 0.5f) return;
    bar->SetSizeDelta({wanted, bar->sizeDelta().y});
    // The fill has a fixed size and does not follow the bar, so it is resized by hand: 448 leaves
    // 434.
    if (progressBarFill)
        if (auto* fill = progressBarFill->gameObject()->GetComponent<engine::RectTransform>())
            fill->SetSizeDelta({wanted - 2 * kBarInset, fill->sizeDelta().y});
}

void BuildProgressBar(GameMenu* gm, UiNode adventure) {
    // Top centre.
    UiNode progress =
        adventure.AddPanel("Progress").Anchor(anchor::Top).Pos(0, -70).Size(kBarWidth, 48);
    gm->progressBar = progress.object();
    UiNode fillNode(nullptr);
    gm->progressBarFill =
        AddBar(progress, "gm_bar_back", "gm_bar_fill", kBarInset, nullptr, &fillNode);
    gm->progressBarFill->SetFillAmount(0);
    UiNode glow = UiNode(fillNode.object()->transform().parent()->gameObject())
                      .AddImage("Highlight", Spr("gm_bar_glow"))
                      .Anchor(anchor::Left)
                      .Pos(7, 0)
                      .Size(72, 72)
                      .Color({1, 1, 1, 0})
                      .RaycastTarget(false);
    gm->progressBarFillHighlight = glow.Get<engine::Image>();
    // Half of 100 plus the offset of 8 makes the 58 of kStarOverhang; change them together.
    UiNode star = progress.AddImage("Star", Spr("star"))
                      .Anchor(anchor::Right)
                      .Pos(8, 2)
                      .Size(100, 100)
                      .RaycastTarget(false);
    gm->progressStarIcon = star.object();
    UiNode skull = progress.AddImage("Skull", Spr("gm_skull"))
                       .Anchor(anchor::Right)
                       .Pos(8, 2)
                       .Size(96, 96)
                       .RaycastTarget(false);
    gm->progressSkullIcon = skull.object();
}

}  // namespace game
