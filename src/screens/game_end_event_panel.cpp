/*
 * Builds the results panel of an event match and fills it when one ends. The builder stores the
 * banners, defeat marks, texts and cards in the menu, and Init later sets them to the finished
 * match's values. Banners and results are tied together by position alone, so the builder's order
 * must agree with the lookup in Init.
 */
#include "screens/game_end_event_panel.h"

#include <string>

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/game_end_menu.h"
#include "screens/game_end_menu_parts.h"
#include "screens/game_end_player_cards.h"
#include "ui/menu_builders.h"

namespace game {

using engine::UiNode;
using menu::Spr;
using menu::Term;
using results::Deco;
using results::kGold;
using results::kPale;
using results::Number;
using results::Ribbon;
using results::SetActive;
using results::SetParameter;
using results::SetText;

void GameEndMenu::Init(MatchResult result, int winCount, int defeatCount, int winStreak,
                       const std::vector<ArenaGameOverStats>& stats) {
    // Must run before the button is hidden, because it turns that button on for every mode but the
    // two arena ones.
    Init();
    // No coins are doubled after an event match; the button would only
    // carry an earlier match's offer.
    SetActive(doubleRewardButton, false);
    for (const auto& banner : gameOverBanners) SetActive(banner, false);
    // Result -1 picks banner 0, the defeat, 0 the draw and 1 the victory. A value outside that
    // range leaves every banner hidden.
    const int index = static_cast<int>(result) + 1;
    if (index >= 0 && index < static_cast<int>(gameOverBanners.size()))
        SetActive(gameOverBanners[index], true);
    // With two defeats, counters 0 and 1 get the defeated sprite and counter 2 the empty one.
    // Setting each of them wipes the marks of an earlier match.
    for (size_t i = 0; i < defeatCounters.size(); ++i)
        if (defeatCounters[i])
            defeatCounters[i]->SetSprite(static_cast<int>(i) < defeatCount ? defeatedSprite
                                                                           : undefeatedSprite);
    SetText(winCountText, std::to_string(winCount));
    SetParameter(winStreakText, "AMOUNT", winStreak);
    // A single win is not yet a streak, so the text shows from 2 up.
    SetActive(winStreakText, winStreak > 1);
    FillPlayerCards(gameOverChallengeInfos, stats, false);
}

void BuildEventPanel(GameEndMenu* m, UiNode panel) {
    UiNode ev = panel.AddPanel("Event").Stretch();
    m->challengeContainer = ev.object();
    const char* sprites[] = {"gameend_ribbon_red", "gameend_ribbon_blue", "gameend_ribbon_gold"};
    const char* terms[] = {"ResultDefeat", "ResultDraw", "ResultVictory"};
    for (int i = 0; i < 3; ++i) {
        UiNode b = Ribbon(ev, terms[i], sprites[i], terms[i]);
        b.Active(i == 2);
        m->gameOverBanners[i] = b.object();
    }
    m->gameOverChallengeInfos.push_back(PlayerCard(ev, "Player0", -290, 120, 540, false));
    m->gameOverChallengeInfos.push_back(PlayerCard(ev, "Player1", 290, 120, 540, false));
    Term(ev, "Versus", "Versus", 56).Pos(0, 120).Size(120, 80).TextColor(kGold);

    Term(ev, "WinsCaption", "Wins", 40).Pos(-200, -60).Size(300, 56).TextColor(kPale);
    m->winCountText = Number(ev, "Wins", 96).Pos(-200, -140).Size(300, 120).Get<engine::Label>();
    m->winStreakText = Term(ev, "WinStreak", "WinStreak", 36)
                           .Pos(-200, -220)
                           .Size(400, 56)
                           .TextColor(kGold)
                           .Get<engine::LocalizedText>();
    Term(ev, "DefeatsCaption", "Defeats", 40).Pos(220, -60).Size(300, 56).TextColor(kPale);
    m->defeatedSprite = Spr("gameend_defeat_mark");
    m->undefeatedSprite = Spr("gameend_defeat_empty");
    // The marks stand at x = 120, 220 and 320, centred on their caption at 220, and are stored
    // left to right, the order Init fills them in.
    for (int i = 0; i < 3; ++i)
        m->defeatCounters.push_back(
            Deco(ev, ("Defeat" + std::to_string(i)).c_str(), "gameend_defeat_empty")
                .Pos(120.0f + 100.0f * i, -140)
                .Size(84, 84)
                .Get<engine::Image>());
    ev.Active(false);
}

}  // namespace game
