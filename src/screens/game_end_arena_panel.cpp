/*
 * Shows how an arena match ended and counts the rating from its old value to the new one. The
 * battle's callback copies names and pictures out of the in-battle HUDs, shows the menu and calls
 * Init, which resets the screen, starts the rating coroutine and fills the cards. The coroutine
 * picks one of the mode's two result records and redraws its number and rank bar step by step. One
 * function builds the panels of both modes, and they must exist before Init runs.
 */
#include "screens/game_end_arena_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/tank_game.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/game_end_menu.h"
#include "screens/game_end_menu_parts.h"
#include "screens/game_end_player_cards.h"
#include "screens/game_menu.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Term;
using results::Bar;
using results::BarParts;
using results::Deco;
using results::kGold;
using results::kPale;
using results::Number;
using results::Ribbon;
using results::SetActive;
using results::SetFill;
using results::SetParameter;
using results::SetText;
using results::ShowSprite;
using results::Signed;
using results::Vars;

void GameEndMenu::Init(int ratingBefore, int ratingDifference,
                       const std::vector<ArenaGameOverStats>& stats, int winStreakCount,
                       int winStreakBonus, bool showWinStreak) {
    // The plain Init has to come first: it stops all coroutines, so run later it would end the
    // scroll started below. It also sets initMode_, which the scroll and the card choice read.
    Init();
    StartCoroutine(RatingScroll(this, ratingBefore, ratingDifference, winStreakCount,
                                winStreakBonus, showWinStreak));
    if (initMode_ == GameMode::Arena)
        FillPlayerCards(gameOverPlayerInfos, stats, false);
    else if (initMode_ == GameMode::Arena2v2)
        FillPlayerCards(gameOver2v2PlayerInfos, stats, true);
}

// Called once with the old rating and again at each step of the scroll, so the icons and the fill
// follow as soon as the rating crosses into another rank.
void GameEndMenu::DrawRatingBar(const ArenaResultScreen& record, int rating) {
    const Variables& vars = Vars();
    const RankStats prev = vars.GetPrevRankStats(rating);
    const RankStats cur = vars.GetRankStats(rating);
    const RankStats next = vars.GetNextRankStats(rating);
    // Despite its name, prevRank shows the rank the rating is in now; nextRank is hidden when the
    // following rank has no sprite.
    ShowSprite(record.prevRank, cur.smallSprite);
    if (record.nextRank) {
        SetActive(record.nextRank, !next.sprite.empty());
        if (!next.sprite.empty()) ShowSprite(record.nextRank, next.smallSprite);
    }
    // In the last rank there is nothing left to climb towards, so the whole bar is hidden. The
    // empty check must stand first, since back() on an empty vector is undefined.
    const bool top =
        !vars.rankStats.empty() && cur.maxTrophies == vars.rankStats.back().maxTrophies;
    SetActive(record.barContainer, !top);
    // The band runs from the previous rank's maxTrophies to the current one's: between 100 and
    // 200, a rating of 150 fills half.
    SetFill(record.barFill, record.barFillIndicator,
            BandFill(rating, prev.maxTrophies, cur.maxTrophies));
}

engine::Routine GameEndMenu::RatingScroll(GameEndMenu* self, int ratingBefore, int difference,
                                          int winStreakCount, int winStreakBonus,
                                          bool showWinStreak) {
    const bool twoVsTwo = self->initMode_ == GameMode::Arena2v2;
    // All four are hidden first, since the record used for an earlier match may still be showing.
    for (auto* r : {&self->arenaWinResult, &self->arenaOtherResult, &self->arena2v2WinResult,
                    &self->arena2v2OtherResult})
        SetActive(r->container, false);
    // The win record needs both a gain and a shown streak. A gain without the streak uses the
    // other record, as a loss or an unchanged rating does.
    const bool win = difference > 0 && showWinStreak;
    const ArenaResultScreen& record =
        twoVsTwo ? (win ? self->arena2v2WinResult : self->arena2v2OtherResult)
                 : (win ? self->arenaWinResult : self->arenaOtherResult);
    SetActive(record.container, true);
    SetText(record.ratingText, std::to_string(ratingBefore));
    SetActive(record.ratingChangeText, true);
    SetActive(record.winStreakCountText, showWinStreak);

    if (difference < 0) {
        SetText(record.ratingChangeText, std::to_string(difference));
    } else if (difference > 0) {
        // The difference already contains the streak bonus, so the two are shown apart: a gain of
        // 35 with a bonus of 5 appears as 30 and 5.
        SetText(record.ratingChangeText, Signed(difference - winStreakBonus));
        if (showWinStreak) {
            SetParameter(record.winStreakCountText, "AMOUNT", winStreakCount);
            SetText(record.winStreakBonusText, Signed(winStreakBonus));
        }
    } else {
        SetActive(record.ratingChangeText, false);
    }

    const Variables& vars = Vars();
    // Decided from the final rating before the routine's first wait, so ReturnAction can show the
    // promotion while the number is still scrolling.
    self->didArenaLevelUp = vars.GetRankStats(ratingBefore + difference).maxTrophies >
                            vars.GetRankStats(ratingBefore).maxTrophies;

    self->DrawRatingBar(record, ratingBefore);
    // Steps are timed from the start, so frame lengths do not add up into drift.
    const float start = engine::Time::realtimeSinceStartup();
    const int steps = std::abs(difference);
    const int sign = difference < 0 ? -1 : 1;
    // Moves the rating one point per step towards its final value; with a difference of 0 the loop
    // does not run at all.
    for (int done = 0; done < steps;) {
        co_await engine::NextFrame();
        const float since = engine::Time::realtimeSinceStartup() - start;
        if (since < 1) continue;
        // The first step is due after one second, then one every tenth: at 1.25 s, due is 1 + 2 =
        // 3. A slow frame takes several steps at once, and min stops at the final rating. The
        // small addend keeps float rounding from delaying a step that is just due.
        const int due = std::min(steps, 1 + static_cast<int>((since - 1) / 0.1f + 1e-3f));
        if (due == done) continue;
        done = due;
        const int rating = ratingBefore + done * sign;
        SetText(record.ratingText, std::to_string(rating));
        self->DrawRatingBar(record, rating);
    }
}

namespace {

// Builds one record and returns the handles to its nodes. Each arena panel gets two at the same
// spot, of which RatingScroll shows one.
GameEndMenu::ArenaResultScreen RatingRecord(UiNode parent, const char* name) {
    GameEndMenu::ArenaResultScreen r;
    UiNode box = parent.AddPanel(name).Pos(0, -150).Size(1100, 300);
    r.container = box.object();
    Deco(box, "Trophy", "gameend_trophy").Pos(-150, 70).Size(84, 84);
    r.ratingText = Number(box, "Rating", 84).Pos(20, 70).Size(260, 110).Get<engine::Label>();
    r.ratingChangeText =
        Number(box, "Change", 56).Pos(230, 70).Size(200, 80).TextColor(kGold).Get<engine::Label>();
    r.winStreakCountText = Term(box, "WinStreak", "WinStreak", 36)
                               .Pos(-370, 70)
                               .Size(300, 60)
                               .TextColor(kPale)
                               .Get<engine::LocalizedText>();
    r.winStreakBonusText = Number(box, "StreakBonus", 36)
                               .Pos(-370, 20)
                               .Size(200, 50)
                               .TextColor(kGold)
                               .Get<engine::Label>();
    // RatingScroll writes a bonus only into the win record, so in the other record this text stays
    // blank.
    r.winStreakBonusText->SetText("");
    BarParts bar = Bar(box, "Bar", -70, 640);
    r.barContainer = bar.container.object();
    r.prevRank = bar.prev;
    r.nextRank = bar.next;
    r.barFill = bar.fill;
    r.barFillIndicator = bar.indicator;
    return r;
}

}  // namespace

// Both modes share this layout but store into their own fields of the menu. It should run once per
// mode and menu, because the cards are appended and a second run would double them.
void BuildArenaPanel(GameEndMenu* m, UiNode panel, bool twoVsTwo) {
    UiNode arena = panel.AddPanel(twoVsTwo ? "Arena2v2" : "Arena").Stretch();
    UiNode ribbon =
        Deco(arena, "Ribbon", "gameend_ribbon_blue").Anchor(anchor::Top).Pos(0, 6).Size(980, 150);
    auto& texts = twoVsTwo ? m->arena2v2GameOverTexts : m->arenaGameOverTexts;
    // The order is fixed by the battle callback, which shows the text at index result + 1: -1
    // picks the defeat, 0 the draw and 1 the victory.
    const char* terms[] = {"ResultDefeat", "ResultDraw", "ResultVictory"};
    for (int i = 0; i < 3; ++i) {
        UiNode t = Term(ribbon, terms[i], terms[i], 64).Stretch(90, 38, 90, 20);
        texts[i] = t.Get<engine::Label>();
        t.Active(i == 2);
    }
    auto& cards = twoVsTwo ? m->gameOver2v2PlayerInfos : m->gameOverPlayerInfos;
    if (twoVsTwo) {
        // Players 0 and 1 stand on the left, 2 and 3 on the right, the even ones in the upper row:
        // player 3 lands at (290, 12).
        for (int i = 0; i < 4; ++i)
            cards.push_back(PlayerCard(arena, "Player" + std::to_string(i), i < 2 ? -290 : 290,
                                       i % 2 ? 12 : 172, 540, true));
    } else {
        cards.push_back(PlayerCard(arena, "Player0", -290, 120, 540, false));
        cards.push_back(PlayerCard(arena, "Player1", 290, 120, 540, false));
        Term(arena, "Versus", "Versus", 56).Pos(0, 120).Size(120, 80).TextColor(kGold);
    }
    auto& win = twoVsTwo ? m->arena2v2WinResult : m->arenaWinResult;
    auto& other = twoVsTwo ? m->arena2v2OtherResult : m->arenaOtherResult;
    win = RatingRecord(arena, "WinResult");
    other = RatingRecord(arena, "OtherResult");
    UiNode(win.container.get()).Active(false);
    UiNode(other.container.get()).Active(false);
    if (twoVsTwo) {
        // Two rows of cards reach lower than one, so these records move from -150 down to -190.
        for (auto* r : {&win, &other}) UiNode(r->container.get()).Pos(0, -190);
        m->gameOverArena2v2Container = arena.object();
    } else {
        m->gameOverArenaContainer = arena.object();
    }
    arena.Active(false);
}

void RegisterGameEndArenaSeams(TankGame& battle) {
    battle.screens.showGameEndArena = [](const TankGame::ArenaOutcome& o) {
        const bool twoVsTwo = o.mode == GameMode::Arena2v2;
        std::vector<GameEndMenu::ArenaGameOverStats> stats;
        if (GameMenu* gm = MenuController::GetMenu<GameMenu>()) {
            TankGame* game = TankGame::instance.get();
            // The HUD loop is bounded by the arena's slots too; without a game the count is 0 and
            // no player stats are passed on.
            const size_t tanks = game ? game->arenaSlots.size() : 0;
            const auto& huds = twoVsTwo ? gm->arenaMultiplayerHUDs : gm->arenaPlayerHUDs;
            for (size_t i = 0; i < huds.size() && i < tanks; ++i) {
                const ArenaPlayerHUD* hud = huds[i].get();
                if (!hud) continue;
                GameEndMenu::ArenaGameOverStats s;
                // Every part of a HUD may be absent; the stats then keep their default for it.
                if (hud->profilePicture) s.profileTexture = hud->profilePicture->texture();
                if (hud->flag) s.flagSprite = hud->flag->sprite();
                if (hud->rank) s.rankSprite = hud->rank->sprite();
                if (hud->nameText) s.name = hud->nameText->text();
                if (twoVsTwo && hud->ratingText) s.rating = hud->ratingText->text();
                s.isVip = hud->IsVip;
                stats.push_back(std::move(s));
            }
        }
        GameEndMenu* menu = MenuController::ShowMenu<GameEndMenu>();
        if (!menu) return;
        // The menu takes the change rather than the new rating: from 1200 to 1230 it gets 30, and
        // a loss comes out negative.
        menu->Init(o.ratingBefore, o.ratingAfter - o.ratingBefore, stats, o.winStreak,
                   o.winStreakBonus, o.showWinStreak);
        auto& texts = twoVsTwo ? menu->arena2v2GameOverTexts : menu->arenaGameOverTexts;
        const int shown = static_cast<int>(o.result) + 1;
        for (int i = 0; i < 3; ++i) SetActive(texts[size_t(i)], i == shown);
    };
}

}  // namespace game
