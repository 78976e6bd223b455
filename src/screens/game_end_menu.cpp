/*
 * Runs the screen shown after a match: it builds the result panels into one menu, shows the one
 * for the selected mode and handles the way out. The menu is shown first and then given the
 * match's values by an Init overload; the arena and event ones start with the plain Init, which
 * clears the former match through ResetRun. ReturnAction serves both the continue and the back
 * button and works in stages: finish the score roll, show a promotion, leave. A video request
 * carries a generation number, so that an answer to an earlier match's offer is dropped.
 */
#include "screens/game_end_menu.h"

#include <algorithm>
#include <string>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "screens/game_end_arena_panel.h"
#include "screens/game_end_event_panel.h"
#include "screens/game_end_menu_parts.h"
#include "screens/game_end_promotion_panel.h"
#include "screens/game_end_pve_panel.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;
using results::ActiveSelf;
using results::Deco;
using results::SetActive;
using results::SetText;

// A tenth of a second per unit, capped at two seconds: an amount of 5 takes 0.5 s, 20 or more take
// 2 s.
float GameEndMenu::RollTime(int amount) {
    return std::min(0.1f * static_cast<float>(amount), 2.0f);
}

float GameEndMenu::BandFill(int value, int low, int high) {
    // Equal bounds would divide by zero, so they give an empty bar. The result is not clamped: a
    // value below low comes out negative, one above high exceeds 1.
    if (high == low) return 0;
    return static_cast<float>(value - low) / static_cast<float>(high - low);
}

// ---------------------------------------------------------------- life cycle

void GameEndMenu::OnEnable() {
    SetText(coinsText, "");
    leaving_ = false;
    auto returnAction = [this] { ReturnAction(); };
    if (gameOverBackToMainButton) {
        // This runs at each showing, so the former listener goes first; otherwise one press would
        // call ReturnAction several times.
        gameOverBackToMainButton->onClick.RemoveAllListeners();
        gameOverBackToMainButton->onClick.AddListener(returnAction);
    }
    MenuController::SetBackButtonOverride(returnAction, this);
    SetActive(shareButton, false);
}

void GameEndMenu::Start() {
    if (shareButton) shareButton->onClick.AddListener([this] { Share(); });
}

void GameEndMenu::OnDisable() {
    MenuController::ClearBackButtonOverride(this);
    // The cards are reused, so a name colour set for one match must not carry over to the next.
    for (auto* cards : {&gameOverChallengeInfos, &gameOverPlayerInfos, &gameOver2v2PlayerInfos})
        for (auto& c : *cards)
            if (c.nameText) c.nameText->SetColor(engine::Color::white());
    // Hidden, its routines are gone; a later press must not act on them.
    scoreRollRoutine = {};
    highscoreRoutine = {};
    leaving_ = false;
}

void GameEndMenu::ResetRun() {
    // A screen shown again for the next match starts with no roll, scroll or spin.
    StopAllCoroutines();
    scoreRollRoutine = {};
    highscoreRoutine = {};
    // Each match decides its own promotion; an old one must not come back.
    didArenaLevelUp = false;
    ranks = {};
    prevRank.reset();
    nextRank.reset();
    // Whatever an older match's video answers, it pays nothing now.
    ++videoGeneration_;
    videoPending_ = false;
    if (doubleRewardButton) {
        doubleRewardButton->onClick.RemoveAllListeners();
        doubleRewardButton->SetInteractable(true);
    }
}

// ---------------------------------------------------------------- set-up

void GameEndMenu::Init() {
    ResetRun();
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    // A copy, because ReturnAction changes the selected mode on leaving; the arena Init and the
    // rating scroll go by this one.
    initMode_ = mode;
    SetActive(gameOverAdventureContainer, !PlayerDataManager::IsSelectedGameModePvP());
    SetActive(gameOverArenaContainer, mode == GameMode::Arena);
    SetActive(gameOverArena2v2Container, mode == GameMode::Arena2v2);
    SetActive(challengeContainer, mode == GameMode::Event);
    SetActive(promotionContainer, false);
    MusicManager::CrossFadeToMenu(3, true);
    SetActive(doubleRewardButton, mode != GameMode::Arena && mode != GameMode::Arena2v2);
    SetActive(shareButton, false);
}

// ---------------------------------------------------------------- buttons

void GameEndMenu::OfferDoubleCoins(int coins) {
    // One request at a time: a second answer would pay the coins again.
    if (videoPending_) return;
    // Set before the request, so that even an immediate answer finds the flag up and can clear it.
    videoPending_ = true;
    if (doubleRewardButton) doubleRewardButton->SetInteractable(false);
    const int generation = videoGeneration_;
    engine::Ref<GameEndMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self, generation, coins](TarvokVideoStatus status) {
            GameEndMenu* menu = self.get();
            // A stale answer has to leave before the flag is cleared, or it would release a
            // request made for the current match.
            if (!menu || menu->videoGeneration_ != generation) return;
            menu->videoPending_ = false;
            if (menu->doubleRewardButton) menu->doubleRewardButton->SetInteractable(true);
            if (status != TarvokVideoStatus::SUCCESS) return;
            // Only the second helping is paid here: with 50 coins the text shows 100, while
            // AddCoins gets 50.
            menu->coinsGotten = coins * 2;
            PlayerDataManager::AddCoins(coins, true, false);
            SetText(menu->coinsText, std::to_string(menu->coinsGotten));
            SetActive(menu->doubleRewardButton, false);
        },
        TarvokVideoPlace("tank", "tank", "tank"));
}

void GameEndMenu::ReturnAction() {
    if (leaving_) return;
    // A press during the roll only completes it; the player must press again to go on.
    if (scoreRollRoutine.IsRunning()) {
        StopCoroutine(scoreRollRoutine);
        scoreRollRoutine = {};
        FinishScoreRoll();
        return;
    }
    if (highscoreRoutine.IsRunning()) StopCoroutine(highscoreRoutine);
    highscoreRoutine = {};
    // A level-up counts only while a results container of its own kind is active; otherwise the
    // press goes on to leave the screen.
    const bool pve = ActiveSelf(gameOverAdventureContainer) && ranks.DidLevelUp;
    const bool arena =
        (ActiveSelf(gameOverArenaContainer) || ActiveSelf(gameOverArena2v2Container)) &&
        didArenaLevelUp;
    if (pve || arena) {
        InitPromotion();
        return;
    }
    // Once on the way out, further presses would count more games and save again.
    leaving_ = true;
    PlayerDataManager::GamesThisSession += 1;
    // An event player stays in event mode; every other mode falls back to Adventure before the
    // game reloads.
    if (PlayerDataManager::SelectedGameMode != GameMode::Event)
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    TankPrefs::Save();
    LoadingScreen::ReloadGame([] {
        TankPrefs::CheckAndCreateLongtermBackup();
        MenuController::HideMenu<GameEndMenu>();
        AdsManager::ShowInterstitial();
    });
}

// ---------------------------------------------------------------- layout

GameEndMenu* BuildGameEndMenu(UiNode container) {
    MenuSettings s;
    s.useDimmer = true;
    // The player's totals above, where the doubled coins show up too.
    s.showTopCurrencies = true;
    s.dimmerColor = {0.05f, 0.07f, 0.12f, 0.72f};
    // MakeScreen gets the address of this empty node to fill in; the panel and the button row are
    // then added to it.
    UiNode screen(nullptr);
    auto* m = menu::MakeScreen<GameEndMenu>(container, "GameEndMenu", s, &screen);

    // Below the top bar's counters at every window shape, its ribbon too.
    UiNode panel = Deco(screen, "Panel", "gameend_panel").Pos(0, 30).Size(1200, 680);
    // The result panels share one parent and overlap, each filling it; the plain Init decides
    // which container is active.
    BuildPvePanel(m, panel);
    BuildArenaPanel(m, panel, false);
    BuildArenaPanel(m, panel, true);
    BuildEventPanel(m, panel);
    BuildPromotionPanel(m, panel);

    // A row that closes up around the buttons a mode shows.
    UiNode buttons = screen.AddPanel("Buttons").Pos(0, -400).Size(1200, 130).HorizontalLayout(
        40, {}, TextAnchor::MiddleCenter);
    UiNode dbl = buttons.AddButton("DoubleReward", {}, Spr("gameend_button_video")).Size(420, 124);
    Deco(dbl, "Video", "gameend_video_icon").Anchor(anchor::Left).Pos(70, 4).Size(80, 60);
    Term(dbl, "Label", "DoubleCoins", 44).Stretch(120, 14, 96, 8).BestFit(24, 44);
    Deco(dbl, "Coin", "coin").Anchor(anchor::Right).Pos(-62, 4).Size(64, 64);
    m->doubleRewardButton = dbl.Get<engine::Button>();
    UiNode back =
        buttons.AddButton("BackToMain", {}, Spr("gameend_button_green")).Pos(230, 0).Size(420, 124);
    Term(back, "Label", "Continue", 48).Stretch(20, 14, 20, 8).BestFit(24, 48);
    m->gameOverBackToMainButton = back.Get<engine::Button>();
    UiNode share = buttons.AddButton("Share", {}, Spr("menu_button_small")).Size(124, 124);
    share.Active(false);
    m->shareButton = share.Get<engine::Button>();
    return m;
}

// ---------------------------------------------------------------- seams

void RegisterGameEndMenuSeams(TankGame& battle) {
    RegisterGameEndArenaSeams(battle);
    battle.screens.showGameEndPvE = [](int highscore, int oldXp, int score, int coins,
                                       bool bossDefeated) {
        // Without a menu the results are dropped, as Init needs the instance that ShowMenu
        // returns.
        if (auto* menu = MenuController::ShowMenu<GameEndMenu>())
            menu->Init(highscore, oldXp, score, coins, bossDefeated);
    };
}

}  // namespace game
