#include "screens/game_menu_progress_bar.h"

#include <cmath>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/image.h"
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

}  // namespace

void GameMenu::OnSetStageProgress(float t) {
    if (!progressBarFill) return;
    const float fill = Mathf::SmoothDamp(progressBarFill->fillAmount(), t, progressBarVel,
                                         kProgressSmoothTime, Mathf::Infinity, Time::deltaTime());
    progressBarFill->SetFillAmount(fill);
    if (!progressBarFillHighlight) return;
    auto* fillRect = progressBarFill->gameObject()->GetComponent<engine::RectTransform>();
    auto* glowRect = progressBarFillHighlight->gameObject()->GetComponent<engine::RectTransform>();
    if (fillRect && glowRect) {
        const Vector2 p = fillRect->anchoredPosition();
        glowRect->SetAnchoredPosition(
            {p.x + progressBarFill->fillAmount() * fillRect->rect().width, p.y});
    }
    engine::Color c = progressBarFillHighlight->color();
    c.a = Mathf::Clamp01(std::fabs(progressBarVel * kHighlightAlphaPerSpeed));
    progressBarFillHighlight->SetColor(c);
}

void BuildProgressBar(GameMenu* gm, UiNode adventure) {
    // Top centre.
    UiNode progress = adventure.AddPanel("Progress").Anchor(anchor::Top).Pos(0, -70).Size(720, 48);
    gm->progressBar = progress.object();
    UiNode fillNode(nullptr);
    gm->progressBarFill = AddBar(progress, "gm_bar_back", "gm_bar_fill", 7, nullptr, &fillNode);
    gm->progressBarFill->SetFillAmount(0);
    UiNode glow = UiNode(fillNode.object()->transform().parent()->gameObject())
                      .AddImage("Highlight", Spr("gm_bar_glow"))
                      .Anchor(anchor::Left)
                      .Pos(7, 0)
                      .Size(72, 72)
                      .Color({1, 1, 1, 0})
                      .RaycastTarget(false);
    gm->progressBarFillHighlight = glow.Get<engine::Image>();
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
