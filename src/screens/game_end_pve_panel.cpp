/*
 * Shows a PvE result by counting up score and experience, then coins, and celebrating a new best
 * score. Init stores the match values, places the bar at the old experience and starts ScoreRoll,
 * which advances through ScoreStep and ends in FinishScoreRoll. SetXpBar and XpFill share prevRank
 * and nextRank: the first finds the ranks around an experience value, the second measures between
 * them, so SetXpBar has to run first whenever the value changes. During the count a FillTarget on
 * the bar's fill glides toward the targets it is given.
 */
#include "screens/game_end_pve_panel.h"

#include <string>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/game_end_menu.h"
#include "screens/game_end_menu_parts.h"
#include "ui/fill_target.h"
#include "ui/menu_builders.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Term;
using results::Bar;
using results::BarParts;
using results::Deco;
using results::kGold;
using results::kPale;
using results::Number;
using results::PlayUiSound;
using results::Ribbon;
using results::SetActive;
using results::SetFill;
using results::SetParameter;
using results::SetText;
using results::ShowSprite;
using results::Vars;

void GameEndMenu::Init(int highscore, int oldXpValue, int score, int coins, bool bossDefeated) {
    Init();
    SetActive(gameOverDiedContainer, !bossDefeated);
    SetActive(gameOverBossDefeatedContainer, bossDefeated);
    SetActive(newHighscoreAnnouncement, false);
    SetActive(gameOverShine, false);

    // The amount is captured by value, so the offer stays at this match's coins even if
    // coinsGotten changes later.
    if (doubleRewardButton)
        doubleRewardButton->onClick.AddListener([this, coins] { OfferDoubleCoins(coins); });

    ranks = Vars().GetRanks(oldXpValue, score);
    // Kept as the value before the match, because the roll adds the score itself: 450 with a score
    // of 100 counts from 450 to 550.
    oldXp = oldXpValue;
    oldHighscore = highscore;
    scoreGotten = score;
    coinsGotten = coins;

    SetText(newScoreText, std::to_string(score));
    SetParameter(oldScoreText, "SCORE", highscore);

    SetXpBar(ranks, oldXp, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
    if (nextRank) {
        // Speed left from an earlier glide is cleared before the bar is placed directly at the old
        // experience.
        if (FillTarget* ft = XpFillTarget()) ft->velocity = 0;
        SetFill(gameOverXpBarFill, gameOverXpIndicator, XpFill(oldXp));
    }
    // With no score and no coins, ScoreRoll clears scoreRollRoutine before StartCoroutine returns,
    // and this assignment then puts a finished handle back. The check below clears it again.
    scoreRollRoutine = StartCoroutine(ScoreRoll(this));
    // A roll with nothing to count is over inside the call.
    if (!scoreRollRoutine.IsRunning()) scoreRollRoutine = {};
}

// Relies on the list rising by xp, since the search stops at the first rank above the value. With
// thresholds 0, 500 and 1200, a value of 600 lies between the last two, exactly 500 already counts
// as reached, and 1200 or more leaves no next rank. An empty list also leaves none, so the bar
// gives way to the last-rank object.
void GameEndMenu::SetXpBar(const Ranks& list, int currentXp, const engine::Ref<engine::Image>&,
                           const engine::Ref<engine::Image>&,
                           const engine::Ref<engine::Image>& prevRankImage,
                           const engine::Ref<engine::Image>& nextRankImage,
                           const engine::Ref<engine::GameObject>& xpBarContainer,
                           const engine::Ref<engine::GameObject>& lastRankImage) {
    prevRank.reset();
    nextRank.reset();
    for (const Rank& r : list.ranks) {
        if (r.xp <= currentXp) {
            prevRank = r;
        } else {
            nextRank = r;
            break;
        }
    }
    if (nextRank) {
        SetActive(xpBarContainer, true);
        SetActive(lastRankImage, false);
        if (prevRankImage) {
            // Below the first rank the emblem is cleared and its image component disabled; it is
            // enabled again once a rank is reached.
            ShowSprite(prevRankImage, prevRank ? prevRank->smallSprite : std::string());
            prevRankImage->SetEnabled(prevRank.has_value());
        }
        ShowSprite(nextRankImage, nextRank->smallSprite);
    } else {
        SetActive(xpBarContainer, false);
        SetActive(lastRankImage, true);
    }
}

// Below the first rank the band starts at 0. Between 500 and 1200, a value of 850 gives half.
// Without a next rank both ends coincide and the fill is 0, so callers check nextRank first.
float GameEndMenu::XpFill(int xp) const {
    const int low = prevRank ? prevRank->xp : 0;
    return BandFill(xp, low, nextRank ? nextRank->xp : low);
}

FillTarget* GameEndMenu::XpFillTarget() const {
    return gameOverXpBarFill ? gameOverXpBarFill->gameObject()->GetComponent<FillTarget>()
                             : nullptr;
}

// One frame of the count, with `value` as the points shown so far. The ranks are looked up before
// the fill is worked out, so crossing a threshold switches the bar to the new band in the same
// step.
void GameEndMenu::ScoreStep(int value) {
    SetXpBar(ranks, oldXp + value, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
    SetText(newScoreText, std::to_string(value));
    PlayUiSound("scoreroll");
    if (!nextRank) return;
    FillTarget* ft = XpFillTarget();
    if (!ft) return;
    // With thresholds 0, 500 and 1200, going from 490 to 510 drops the fill from 0.98 to about
    // 0.01. That drop is how a new rank is recognised.
    const float r = XpFill(oldXp + value);
    // A new rank starts its bar from the left at once; within a rank it glides.
    if (r < ft->fillTarget)
        ft->Reset(r);
    else
        ft->fillTarget = r;
}

// Counts the score after a one second hold at 0, then the coins, each for the time RollTime gives.
// A score of 100 takes 2 seconds, so after half a second 25 is shown. An amount of 0 skips its
// count, and the hold goes with the score's.
engine::Routine GameEndMenu::ScoreRoll(GameEndMenu* self) {
    const float rollTime = RollTime(self->scoreGotten);
    if (FillTarget* ft = self->XpFillTarget()) ft->smoothTime = 0.066f;

    if (rollTime > 0) {
        self->ScoreStep(0);
        co_await engine::WaitForSeconds(1);
        for (float elapsed = 0; elapsed < rollTime;) {
            const float share = engine::Mathf::Clamp01(elapsed / rollTime);
            self->ScoreStep(
                engine::Mathf::RoundToInt(static_cast<float>(self->scoreGotten) * share));
            elapsed += engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
    }
    // The loop ends before a step with the full share is drawn, so the exact score and the bar's
    // final target are set here.
    SetText(self->newScoreText, std::to_string(self->scoreGotten));
    if (self->nextRank)
        if (FillTarget* ft = self->XpFillTarget())
            ft->fillTarget = self->XpFill(self->oldXp + self->scoreGotten);

    // Read the amount every frame: a doubling during the count is followed.
    const float coinTime = RollTime(self->coinsGotten);
    // The label is written before the new count is worked out, so it starts at 0 and trails by one
    // frame. The length stays fixed: if 10 coins become 20 halfway through their one second, the
    // count moves on to 10 of 20 and still ends on time.
    int shown = 0;
    for (float elapsed = 0; elapsed < coinTime;) {
        SetText(self->coinsText, std::to_string(shown));
        PlayUiSound("coinroll");
        shown = engine::Mathf::RoundToInt(static_cast<float>(self->coinsGotten) *
                                          engine::Mathf::Clamp01(elapsed / coinTime));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    // Cleared first, so that the roll no longer counts as running while the results are finished.
    self->scoreRollRoutine = {};
    self->FinishScoreRoll();
}

// Writes the final numbers outright, so it gives the same labels wherever the count stood.
void GameEndMenu::FinishScoreRoll() {
    SetText(coinsText, std::to_string(coinsGotten));
    SetText(newScoreText, std::to_string(scoreGotten));
    // Equalling the old best is not a new one: with a best of 300, a score of 301 is needed.
    if (oldHighscore < scoreGotten) {
        // Both routines run to their first wait inside these calls, so the badge and shine are
        // already scaled to 0 when they are switched on below. Only the second handle is kept, as
        // the intro ends by itself.
        StartCoroutine(HighScoreIntro(this));
        highscoreRoutine = StartCoroutine(HighScoreRoutine(this));
        SetActive(newHighscoreAnnouncement, true);
        SetParameter(oldScoreText, "SCORE", scoreGotten);
        SetActive(gameOverShine, true);
    }
    // Leaves prevRank and nextRank at the final experience; InitPromotion reads nextRank to decide
    // which rank was reached.
    SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill, gameOverXpIndicator, gameOverPrevRank,
             gameOverNextRank, gameOverXpContainer, gameOverLastRankImage);
}

engine::Routine GameEndMenu::HighScoreIntro(GameEndMenu* self) {
    auto scale = [self](engine::Vector3 s) {
        if (self->newHighscoreAnnouncement)
            self->newHighscoreAnnouncement->transform().SetLocalScale(s);
        if (self->gameOverShine) self->gameOverShine->transform().SetLocalScale(s);
    };
    // Grows badge and shine from 0 to full size in half a second: at 0.25 s the scale is 0.5. The
    // loop can stop just short of 1, so the exact size is set after it.
    for (float t = 0; t < 0.5f; t += engine::Time::deltaTime()) {
        const float k = engine::Mathf::Lerp(0, 1, t * 2);
        scale({k, k, 1});
        co_await engine::NextFrame();
    }
    scale({1, 1, 1});
}

// Swings the badge between -45 and 45 degrees, one sweep a second, and pulses its size while the
// shine keeps turning. It loops until it is stopped through highscoreRoutine.
engine::Routine GameEndMenu::HighScoreRoutine(GameEndMenu* self) {
    float angle = 0, since = 0, pulse = 0;
    for (;;) {
        const float dt = engine::Time::deltaTime();
        angle += 90 * dt;
        if (auto* a = self->newHighscoreAnnouncement.get()) {
            a->transform().SetLocalRotation(engine::Mathf::PingPong(angle, 90) - 45);
            // For the first half second HighScoreIntro owns the scale, and writing it here too
            // would disturb the growth. The pulse has its own clock, so it begins at exactly 1,
            // reaches 1.5 after half a second and is back at 1 after a full one.
            if (since >= 0.5f) {
                const float s = 1 + engine::Mathf::PingPong(pulse, 0.5f);
                a->transform().SetLocalScale({s, s, 1});
            }
        }
        if (auto* shine = self->gameOverShine.get())
            shine->transform().SetLocalRotation(shine->transform().localRotation() + 45 * dt);
        if (since >= 0.5f) pulse += dt;
        since += dt;
        co_await engine::NextFrame();
    }
}

// Lays out the panel in three groups: score on the left, coins on the right, experience below. The
// two ribbons share one place at the top, and Init switches on the one that fits the outcome.
void BuildPvePanel(GameEndMenu* m, UiNode panel) {
    UiNode pve = panel.AddPanel("Adventure").Stretch();
    m->gameOverAdventureContainer = pve.object();

    UiNode boss = Ribbon(pve, "BossDefeated", "gameend_ribbon_gold", "BossDefeated");
    Deco(boss, "Trophy", "gameend_trophy").Anchor(anchor::Left).Pos(110, 12).Size(96, 96);
    Deco(boss, "Trophy2", "gameend_trophy").Anchor(anchor::Right).Pos(-110, 12).Size(96, 96);
    m->gameOverBossDefeatedContainer = boss.object();
    UiNode died = Ribbon(pve, "Died", "gameend_ribbon_red", "TankDestroyed");
    Deco(died, "Skull", "gameend_skull").Anchor(anchor::Left).Pos(110, 12).Size(96, 96);
    Deco(died, "Skull2", "gameend_skull").Anchor(anchor::Right).Pos(-110, 12).Size(96, 96);
    m->gameOverDiedContainer = died.object();

    // Score, with the new-best badge spinning beside it.
    UiNode shine = Deco(pve, "Shine", "gameend_shine").Pos(-250, 70).Size(520, 520);
    m->gameOverShine = shine.Get<engine::Image>();
    Term(pve, "ScoreCaption", "Score", 40).Pos(-250, 170).Size(440, 56).TextColor(kPale);
    m->newScoreText = Number(pve, "Score", 120)
                          .Pos(-250, 70)
                          .Size(520, 150)
                          .BestFit(40, 120)
                          .Get<engine::Label>();
    m->oldScoreText = Term(pve, "Best", "BestScoreValue", 40)
                          .Pos(-250, -30)
                          .Size(520, 56)
                          .TextColor(kGold)
                          .Get<engine::LocalizedText>();
    UiNode badge = Deco(pve, "NewBest", "gameend_newbest").Pos(30, 150).Size(190, 190);
    // A child of the badge, so the text swings and pulses with it.
    Term(badge, "Text", "NewBest", 34).Stretch(26, 40, 26, 40).BestFit(18, 34);
    m->newHighscoreAnnouncement = badge.Get<engine::Image>();

    // Coins of the match.
    Deco(pve, "Divider", "gameend_divider").Pos(130, 70).Size(8, 220);
    Term(pve, "CoinsCaption", "CoinsEarned", 40).Pos(330, 170).Size(400, 56).TextColor(kPale);
    Deco(pve, "Coin", "coin").Pos(220, 70).Size(104, 104);
    // Pivoted on its left edge at 290, just past the coin that ends at 272, so longer numbers grow
    // away from the coin.
    m->coinsText = Number(pve, "Coins", 96)
                       .Anchor(anchor::Center)
                       .Pivot({0, 0.5f})
                       .Pos(290, 70)
                       .Size(330, 130)
                       .Align(TextAnchor::MiddleLeft)
                       .BestFit(40, 96)
                       .TextColor(kGold)
                       .Get<engine::Label>();

    // Experience toward the next rank.
    Deco(pve, "Rule", "gameend_rule").Pos(0, -95).Size(1080, 4);
    Term(pve, "XpCaption", "Experience", 34).Pos(0, -145).Size(600, 50).TextColor(kPale);
    BarParts bar = Bar(pve, "Xp", -220, 760);
    m->gameOverXpContainer = bar.container.object();
    m->gameOverPrevRank = bar.prev;
    m->gameOverNextRank = bar.next;
    m->gameOverXpBarFill = bar.fill;
    m->gameOverXpIndicator = bar.indicator;
    // XpFillTarget looks for this component on the fill's own object. The marker is registered
    // with it because ScoreStep changes only the target and never calls SetFill.
    auto* ft = bar.fill->gameObject()->AddComponent<FillTarget>();
    ft->moveImages.push_back(bar.indicator);

    // Occupies the same place as the experience bar; SetXpBar shows one and hides the other.
    UiNode last = pve.AddPanel("LastRank").Pos(0, -220).Size(900, 110);
    Deco(last, "StarL", "star").Anchor(anchor::Left).Pos(90, 0).Size(80, 80);
    Deco(last, "StarR", "star").Anchor(anchor::Right).Pos(-90, 0).Size(80, 80);
    Term(last, "Text", "TopRankReached", 44).Stretch(150, 0, 150, 0).TextColor(kGold);
    last.Active(false);
    m->gameOverLastRankImage = last.object();
}

}  // namespace game
