/*
 * Keeps the match score and rolls its label up to new totals, and builds the panel that shows it
 * with the best score. OnScoreAdded only books the points; ScoreRoutine, a loop that waits for
 * booked points, grows the label, counts up in steps and shrinks it again. The two share score and
 * scoreToAdd. The routine ends at once if the label is missing at its start, so the panel has to
 * be built before it.
 */
#include "screens/game_menu_score_panel.h"

#include <string>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"

namespace game {

using engine::Mathf;
using engine::TextAnchor;
using engine::Time;
using engine::UiNode;
using engine::Vector3;
namespace anchor = engine::anchor;
using hud::kGold;
using menu::Spr;
using menu::Term;

namespace {

constexpr float kScoreGrowTime = 0.25f;
constexpr float kScoreGrowFactor = 1.5f;
constexpr float kScoreCountInterval = 0.1f;

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

void GameMenu::OnSetHighscore(int highscore) {
    if (highscoreText) highscoreText->SetText(std::to_string(highscore));
}

void GameMenu::OnScoreAdded(int addedScore) {
    // score is the full total and scoreToAdd the part not yet shown; during a roll the label reads
    // their difference.
    score += addedScore;
    scoreToAdd += addedScore;
}

engine::Routine GameMenu::ScoreRoutine(GameMenu* self) {
    // The label is read afresh after every wait: once it is gone the roll
    // still counts, it only has nothing to show on.
    const engine::Ref<engine::Label>& label = self->scoreText;
    // label refers to a field of self, so self has to outlive the routine.
    if (!label) co_return;
    auto show = [&label](int value) {
        if (label) label->SetText(std::to_string(value));
    };
    auto scale = [&label](Vector3 s) {
        if (label) label->transform().SetLocalScale(s);
    };
    show(0);
    while (true) {
        while (self->scoreToAdd <= 0) co_await engine::WaitForEndOfFrame();

        // The scale is read at the start of a roll and put back exactly at its end, so repeated
        // rolls do not enlarge the label bit by bit.
        const Vector3 from = label ? label->transform().localScale() : self->scoreScaleOriginal;
        const Vector3 to{from.x * kScoreGrowFactor, from.y * kScoreGrowFactor, from.z};
        for (float time = 0; time < kScoreGrowTime; time += Time::deltaTime()) {
            scale(Lerp(from, to, time / kScoreGrowTime));
            co_await engine::WaitForEndOfFrame();
        }
        // The loop ends without drawing time's last point, so the exact end scale is set here.
        scale(to);

        // Fixed for this roll: score won during the count only lengthens it.
        const int step = Mathf::RoundToInt(std::max(1.0f, float(self->scoreToAdd) * 0.25f));
        // From a score of 40 with 100 added, the step is 25 and the label shows 65, 90, 115 and
        // 140, 0.1 seconds apart. The step is at least 1: a quarter of a single point would round
        // to 0 and the loop would not end.
        while (self->scoreToAdd > 0) {
            self->scoreToAdd = std::max(0, self->scoreToAdd - step);
            show(self->score - self->scoreToAdd);
            co_await engine::WaitForSeconds(kScoreCountInterval);
        }
        show(self->score);

        for (float time = 0; time < kScoreGrowTime; time += Time::deltaTime()) {
            scale(Lerp(to, from, time / kScoreGrowTime));
            co_await engine::WaitForEndOfFrame();
        }
        scale(from);
    }
}

void BuildScorePanel(GameMenu* gm, UiNode adventure) {
    // Top right.
    UiNode scorePanel = adventure.AddImage("Score", Spr("gm_panel"))
                            .Anchor(anchor::TopRight)
                            .Pivot({1, 1})
                            .Pos(-32, -28)
                            .Size(300, 132)
                            .RaycastTarget(false);
    UiNode scoreText = scorePanel.AddText("Value", "0", 60)
                           .Anchor(anchor::Top)
                           .Pos(0, -44)
                           .Size(270, 72)
                           .Align(TextAnchor::MiddleCenter)
                           .Bold();
    // FitProgressBar takes this label's direct parent as the score panel, so no node may come
    // between them.
    gm->scoreText = scoreText.Get<engine::Label>();
    UiNode best = scorePanel.AddPanel("Best").Anchor(anchor::Bottom).Pos(0, 26).Size(270, 36);
    Term(best, "Caption", "BestScore", 26)
        .Anchor(anchor::Left)
        .Pivot({0, 0.5f})
        .Pos(14, 0)
        .Size(120, 36)
        .Align(TextAnchor::MiddleLeft)
        .TextColor(kGold);
    UiNode highscore = best.AddText("Value", "0", 28)
                           .Anchor(anchor::Right)
                           .Pivot({1, 0.5f})
                           .Pos(-14, 0)
                           .Size(140, 36)
                           .Align(TextAnchor::MiddleRight)
                           .TextColor(kGold)
                           .Bold();
    gm->highscoreText = highscore.Get<engine::Label>();
}

}  // namespace game
