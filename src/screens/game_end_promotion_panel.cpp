/*
 * Replaces the match results with the rank just reached, its progress bar and a turning shine.
 * BuildPromotionPanel stores the widgets in GameEndMenu, and InitPromotion fills them from one of
 * two sources: the player's stored rating in PvP modes, or the ranks, experience and score that
 * the PvE Init left behind. The PvE branch therefore needs that Init to have run first.
 */
#include "screens/game_end_promotion_panel.h"

#include "core/player_data_manager.h"
#include "engine/localization.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "online/tank_analytics.h"
#include "screens/game_end_menu.h"
#include "screens/game_end_menu_parts.h"
#include "ui/audio_manager.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
using results::Bar;
using results::BarParts;
using results::Deco;
using results::kGold;
using results::Ribbon;
using results::SetActive;
using results::SetFill;
using results::SetText;
using results::ShowSprite;
using results::Vars;

void GameEndMenu::InitPromotion() {
    SetActive(gameOverAdventureContainer, false);
    SetActive(gameOverArenaContainer, false);
    SetActive(gameOverArena2v2Container, false);
    SetActive(promotionContainer, true);

    if (PlayerDataManager::IsSelectedGameModePvP()) {
        const GameMode mode = PlayerDataManager::SelectedGameMode;
        const int rating = PlayerDataManager::GetRating(mode);
        const Variables& vars = Vars();
        const RankStats prev = vars.GetPrevRankStats(rating);
        const RankStats cur = vars.GetRankStats(rating);
        const RankStats next = vars.GetNextRankStats(rating);
        // The bar spans from the previous rank's upper limit to the current rank's. With limits of
        // 200 and 300, a rating of 225 fills a quarter.
        SetFill(promotionXpBarFill, promotionXpIndicator,
                BandFill(rating, prev.maxTrophies, cur.maxTrophies));
        SetText(promotionRankText, engine::Localization::Get(cur.name));
        // Only the large emblem differs in Arena2v2; the small ones beside the bar are the same
        // for both modes.
        ShowSprite(newRank, mode == GameMode::Arena2v2 ? cur.sprite2v2 : cur.sprite);
        ShowSprite(promotionPrevRank, cur.smallSprite);
        ShowSprite(promotionNextRank, next.smallSprite);
    } else {
        if (ranks.DidLevelUp && !ranks.ranks.empty()) {
            const size_t n = ranks.ranks.size();
            // While a next rank exists it is taken to be the last in the list, so the rank reached
            // is the one before it; at the top rank it is the last itself. With thresholds 0, 500
            // and 1200 and 600 experience, 1200 is next and the 500 rank is announced.
            const Rank& reached = nextRank && n >= 2 ? ranks.ranks[n - 2] : ranks.ranks.back();
            TankAnalytics::PlayerPromotion(reached.name);
            SetText(promotionRankText, engine::Localization::Get(reached.name));
            ShowSprite(newRank, reached.sprite);
        }
        // Must follow the choice above, which reads nextRank as the results left it, and precede
        // XpFill, which measures between the ranks found here. No last-rank object is passed, so
        // at the top rank the bar is hidden with nothing in its place.
        SetXpBar(ranks, oldXp + scoreGotten + 1, promotionXpBarFill, promotionXpIndicator,
                 promotionPrevRank, promotionNextRank, promotionXpContainer, nullptr);
        if (nextRank)
            SetFill(promotionXpBarFill, promotionXpIndicator, XpFill(oldXp + scoreGotten));
    }
    StartCoroutine(PromotionAnimation(this));
    // The fade runs on the menu controller, so it is not tied to this screen's own coroutines.
    if (auto* mc = MenuController::instance())
        mc->StartCoroutine(AudioManager::FadeMusicForSound("promotion"));
}

// Turns the shine 45 degrees a second, a full turn in eight seconds. The loop has no end of its
// own and runs until the coroutine is stopped.
engine::Routine GameEndMenu::PromotionAnimation(GameEndMenu* self) {
    for (;;) {
        co_await engine::WaitForEndOfFrame();
        if (auto* shine = self->newRankShine.get())
            shine->transform().SetLocalRotation(shine->transform().localRotation() +
                                                45 * engine::Time::deltaTime());
    }
}

void BuildPromotionPanel(GameEndMenu* m, UiNode panel) {
    UiNode pr = panel.AddPanel("Promotion").Stretch();
    m->promotionContainer = pr.object();
    Ribbon(pr, "Title", "gameend_ribbon_gold", "Promoted");
    m->newRankShine =
        Deco(pr, "Shine", "gameend_shine").Pos(0, 60).Size(460, 460).Get<engine::Image>();
    m->newRank = Deco(pr, "Rank", "rank_corporal").Pos(0, 60).NativeSize().Get<engine::Image>();
    m->promotionRankText = pr.AddText("RankName", "", 56)
                               .Pos(0, -115)
                               .Size(900, 80)
                               .Align(TextAnchor::MiddleCenter)
                               .Bold()
                               .TextColor(kGold)
                               .Get<engine::Label>();
    // This bar gets no FillTarget, so it jumps straight to the amount InitPromotion sets, where
    // the PvE bar glides.
    BarParts bar = Bar(pr, "Xp", -220, 700);
    m->promotionXpContainer = bar.container.object();
    m->promotionPrevRank = bar.prev;
    m->promotionNextRank = bar.next;
    m->promotionXpBarFill = bar.fill;
    m->promotionXpIndicator = bar.indicator;
    pr.Active(false);
}

}  // namespace game
