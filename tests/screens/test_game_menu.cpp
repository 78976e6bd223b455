// The in-battle screen in the real menu scene: the score roll, the reload
// bar, the layout per mode, the Classic banner, pause and the back key, and
// that it hears the battle's events only while it is up.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/menu_scene.h"
#include "battle/battle_fixture.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank.h"
#include "core/tank_prefs.h"
#include "engine/input/input.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/game_menu.h"
#include "screens/game_menu_touch_controls.h"
#include "screens/out_of_currency_popup.h"
#include "screens/pause_menu.h"
#include "screens/revive_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/game_setting.h"
#include "support/engine_fixture.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::TankGame;

// Something to run routines on.
class Runner : public engine::Component {};

// How many handlers the battle's thirteen events have.
int EventsHeard(const TankGame& battle) {
    // The tests expect 0 here while the screen is hidden and 13 while it is up. A screen that
    // subscribed twice would give a larger number.
    return int(battle.events.ListenerCount());
}

// A null object counts as not shown, and so does an active one under an inactive parent. A false
// result therefore doesn't tell which of the two objects is switched off.
bool Shown(engine::GameObject* obj) {
    return obj && obj->activeInHierarchy();
}

// Holds the real menu scene and one battle that never runs. Tests drive the screen by raising that
// battle's events and calling its screens hooks by hand, then advancing frames.
class GameMenuTest : public testsupport::EngineTest {
  protected:
    // The static state is cleared before anything is built, so nothing carries over from an
    // earlier test. The battle comes after the menu because its hooks are bound to the screens
    // that BuildMenu has made.
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        game::AdsManager::ResetForTests();
        TankGame::ResetForTests();
        game::PlayerDataManager::SelectedGameMode = GameMode::Adventure;
        engine::GameObject::Create("GameSetting")
            ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
        mc = game::BuildMenu();
        battle_ = MakeIdleBattle();
        Frames(2);
    }
    // The time scale is put back first because the banner test leaves it at 0. The selected mode
    // is static too and would otherwise leak into the next test.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        TankGame::ResetForTests();
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
        game::AdsManager::ResetForTests();
        game::PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    }

    // The mode is selected before the screen is shown, so the screen can read it while coming up.
    // This doesn't raise OnGameBegin; tests that need the match-start layout call Begin
    // afterwards.
    GameMenu* Show(GameMode mode) {
        game::PlayerDataManager::SelectedGameMode = mode;
        battle_->screens.showGameMenu();
        Frames(1);
        return GameMenu::instance();
    }
    // The match-start layout for the mode (its first step runs at once).
    void Begin(GameMode mode) { (void)battle_->events.OnGameBegin(nullptr, mode); }

    // A battle controller that never runs, bound to the menu scene's screens
    // as a waking battle would be.
    static TankGame* MakeIdleBattle() {
        // The object is created inactive, so the battle doesn't wake by itself. That is why the
        // instance and the screen hooks are set by hand below.
        auto* obj = engine::GameObject::Create("Game", nullptr, false);
        auto* battle = obj->AddComponent<TankGame>();
        // A second call replaces the current battle here, while the fixture's battle_ still points
        // to the first one.
        TankGame::instance = battle;
        game::RegisterGameMenuSeams(*battle);
        return battle;
    }

    // The battle with a player tank, neither of them running.
    struct Battle {
        TankGame* game = nullptr;
        game::TankContainer* player = nullptr;
        game::Tank tank;
    };
    void MakeBattle(Battle& b, bool withPlayer) {
        b.game = battle_;
        // The battle keeps a pointer into the caller's struct, so the Battle must stay in scope
        // for as long as frames run or the reload bar is updated.
        b.game->playerTank = &b.tank;
        if (withPlayer) {
            auto* p = engine::GameObject::Create("Player", nullptr, false);
            b.player = p->AddComponent<game::TankContainer>();
            b.game->playerTankContainer = b.player;
        }
    }

    // GetMenu hands out the menu without showing it, so a test can take the object first and watch
    // its activeSelf change.
    static engine::GameObject* PauseMenuObject() {
        return MenuController::GetMenu<game::PauseMenu>()->gameObject();
    }

    MenuController* mc = nullptr;
    TankGame* battle_ = nullptr;
};

// ---------------------------------------------------------------- score roll

struct RollCase {
    const char* name;
    int first;
    int second;  // added once the label shows its first step; 0: none
    // The distinct label values in the order they appear, without the starting 0.
    std::vector<int> shown;
};

// The expected lists fit a step of a quarter of the pending points, rounded half to even. 3 gives
// 0.75, so 1; 10 gives 2.5, so 2; 100 gives 25. In the last case 75 are left when 50 more arrive,
// and a fresh quarter of 125 would be 31, but the step stays 25 up to 150.
TEST_F(GameMenuTest, ScoreRollsInStepsFixedAtTheStartOfEachRoll) {
    const RollCase cases[] = {
        {"three points count one by one", 3, 0, {1, 2, 3}},
        {"ten pending rounds its step half to even", 10, 0, {2, 4, 6, 8, 10}},
        {"a kill during the count keeps the first step", 100, 50, {25, 50, 75, 100, 125, 150}},
    };
    // All cases share one screen. Each pass hides it at the end, so the next Show must bring the
    // label back to 0.
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameMenu* gm = Show(GameMode::Adventure);
        ASSERT_NE(gm, nullptr);
        const engine::Vector3 scale = gm->scoreText->transform().localScale();
        EXPECT_EQ(gm->scoreText->text(), "0");
        battle_->events.OnScoreAdded(c.first);

        std::vector<int> shown;
        std::vector<float> when;
        // Starts true when the case has no second score, which keeps the loop from raising an
        // extra event.
        bool added = c.second == 0;
        // 400 frames of 0.01 s are 4 s. The longest roll has six steps about 0.1 s apart, so there
        // is time left for the label to shrink back.
        for (int i = 0; i < 400; ++i) {
            Frames(1, 0.01);
            const int v = std::stoi(gm->scoreText->text());
            // Until the first step is recorded the value is compared with 0, because back() on an
            // empty vector is undefined.
            if (shown.empty() ? v != 0 : v != shown.back()) {
                shown.push_back(v);
                when.push_back(engine::Time::time());
            }
            // The second score is raised in the same frame the first step is seen, so it lands in
            // the middle of the roll.
            if (!added && !shown.empty()) {
                battle_->events.OnScoreAdded(c.second);
                added = true;
            }
        }
        EXPECT_EQ(shown, c.shown);
        // Starts at the second entry, since each check needs the one before it. The tolerance of
        // 0.015 s is one and a half frames, as a step can only be noticed on a frame boundary.
        for (size_t i = 1; i < when.size(); ++i)
            EXPECT_NEAR(when[i] - when[i - 1], 0.1f, 0.015f) << "step " << i;
        // The label has grown and shrunk back.
        EXPECT_FLOAT_EQ(gm->scoreText->transform().localScale().x, scale.x);
        EXPECT_EQ(gm->scoreToAdd, 0);
        battle_->screens.hideGameMenu();
    }
}

TEST_F(GameMenuTest, ScoreLabelGrowsWhileItRolls) {
    GameMenu* gm = Show(GameMode::Adventure);
    // Read before any score arrives, so the check below is relative to the label's resting size.
    const float x = gm->scoreText->transform().localScale().x;
    battle_->events.OnScoreAdded(40);
    Frames(30, 0.01);  // past the 0.25 s growth, counting
    EXPECT_FLOAT_EQ(gm->scoreText->transform().localScale().x, 1.5f * x);
}

TEST_F(GameMenuTest, WidgetsDestroyedMidMatchAreSkippedFromTheNextFrame) {
    Battle b;
    MakeBattle(b, true);
    // The cannon's bar is blended from its current fill, so this weapon makes the reload step
    // depend on the widget that is about to go.
    b.tank.bullet.type = game::BulletType::Cannon;
    GameMenu* gm = Show(GameMode::Adventure);
    battle_->events.OnScoreAdded(40);
    Frames(5, 0.01);  // the score label is growing
    // The raw pointers are collected while the widgets are alive. After the destruction only the
    // screen's own handles may be tested, since those turn empty.
    const std::vector<engine::Component*> widgets{gm->scoreText.get(), gm->reloadFillBar.get(),
                                                  gm->progressBarFill.get(), gm->bossName.get()};
    for (engine::Component* widget : widgets) engine::GameObject::Destroy(widget->gameObject());
    Frames(1);
    EXPECT_FALSE(gm->scoreText);
    EXPECT_FALSE(gm->reloadFillBar);
    // The roll, the reload step, the stage bar and the boss panel go on without them.
    battle_->events.OnScoreAdded(10);
    // These calls have no result to check. The test passes here if the handlers cope with the
    // empty handles instead of using them.
    battle_->events.OnSetStageProgress(0.5f);
    (void)battle_->events.OnBossIntro(nullptr, nullptr);
    Frames(200, 0.01);
    // The pending points must still drain to 0 although no label is left to show them.
    EXPECT_EQ(gm->scoreToAdd, 0);
    // And so does the next match on the same screen.
    battle_->screens.hideGameMenu();
    EXPECT_EQ(Show(GameMode::Adventure), gm);
    Frames(5, 0.01);
}

// ---------------------------------------------------------------- reload bar

struct ReloadCase {
    const char* name;
    game::BulletType type;
    float reloadTime;      // the vehicle's reload countdown or heat
    float shootTimeTotal;  // the small gun's heat
    float statsReload;     // the tank's full reload time
    float expected;        // from a bar at 0.2
};

// The heat weapons fill to 1 minus heat over maxTime, which is 2 here: flame at 0.5 gives 0.75,
// and battery at 3 is held at 0. The cannon aims at 1 - 2/4 = 0.5 and covers 0.3 of the way from
// 0.2, which gives 0.29. With no reload time it aims at 1 and reaches 0.44.
TEST_F(GameMenuTest, ReloadBarFollowsTheWeaponKind) {
    using game::BulletType;
    const ReloadCase cases[] = {
        {"cannon blends toward its reload", BulletType::Cannon, 2, 0, 4, 0.2f + 0.3f * 0.3f},
        {"cannon with no reload time is ready", BulletType::Cannon, 2, 0, 0, 0.2f + 0.8f * 0.3f},
        {"flame heat over its limit", BulletType::Flame, 0.5f, 0, 4, 0.75f},
        {"missile rack", BulletType::Missile, 1, 0, 4, 0.5f},
        {"lightning", BulletType::Lightning, 1.5f, 0, 4, 0.25f},
        {"laser", BulletType::Laser, 0, 0, 4, 1},
        {"battery over its limit is empty", BulletType::Battery, 3, 0, 4, 0},
        {"small gun reads its own heat", BulletType::Small, 0.2f, 1.5f, 4, 0.25f},
        {"grenade leaves the bar", BulletType::Grenade, 1, 1, 4, 0.2f},
    };
    // The menu is fetched but not shown, and no frame runs in this test, so the bar moves only
    // through the direct UpdateReloadBar calls.
    GameMenu* gm = MenuController::GetMenu<GameMenu>();
    ASSERT_NE(gm, nullptr);
    Battle b;
    MakeBattle(b, true);
    b.tank.bullet.maxTime = 2;
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        b.tank.bullet.type = c.type;
        game::TankProgression::Stats stats;
        stats.reloadTime = c.statsReload;
        stats.health = 10;
        b.player->SetStats(stats);
        b.player->ReloadTime = c.reloadTime;
        b.player->ShootTimeTotal = c.shootTimeTotal;
        // Set again for each case, because the cannon starts from the current fill and the grenade
        // must leave it as it was.
        gm->reloadFillBar->SetFillAmount(0.2f);
        gm->UpdateReloadBar();
        EXPECT_NEAR(gm->reloadFillBar->fillAmount(), c.expected, 1e-5f);
    }

    // Without a player vehicle the bar keeps its fill.
    b.game->playerTankContainer.Reset();
    // The last case left a ReloadTime of 1, which would read as 0.5 for flame. A fill still at 0.4
    // therefore shows that nothing was computed.
    b.tank.bullet.type = BulletType::Flame;
    gm->reloadFillBar->SetFillAmount(0.4f);
    gm->UpdateReloadBar();
    EXPECT_FLOAT_EQ(gm->reloadFillBar->fillAmount(), 0.4f);
}

// ---------------------------------------------------------------- layout per mode

struct LayoutCase {
    GameMode mode;
    // The flags follow the order of the checks in the loop, except that rest, the
    // otherThanBossContainer, comes before progress here. Star and skull are the two icons of the
    // progress bar.
    bool arena, twoOnTwo, rest, progress, score, coins, star, skull, pauseBlocked;
};

TEST_F(GameMenuTest, MatchStartLayoutPerMode) {
    const LayoutCase cases[] = {
        {GameMode::Adventure, false, false, true, true, true, true, true, false, false},
        {GameMode::Classic, false, false, true, true, true, true, false, true, false},
        // Boss rush: neither the progress bar nor the score, but the coins.
        {GameMode::BossRush, false, false, false, false, false, true, false, false, false},
        {GameMode::Arena, true, false, true, false, false, false, false, false, true},
        {GameMode::Arena2v2, true, true, true, false, false, false, false, false, true},
        // The weekly event looks like a 1v1 match.
        {GameMode::Event, true, false, true, false, false, false, false, false, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(TankGame::GameModeToString(c.mode));
        // Stored before the screen comes up, so that the coin counter has a saved amount to start
        // from.
        game::TankPrefs::SetInt("coins", 321);
        GameMenu* gm = Show(c.mode);
        // Must follow Show, because the screen hears the battle's events only while it is up.
        Begin(c.mode);
        EXPECT_EQ(Shown(gm->arenaContainer.get()), c.arena);
        EXPECT_EQ(Shown(gm->arenaMultiplayerContainer.get()), c.twoOnTwo);
        EXPECT_EQ(Shown(gm->progressBar.get()), c.progress);
        EXPECT_EQ(Shown(gm->otherThanBossContainer.get()), c.rest);
        EXPECT_EQ(Shown(gm->scoreText->gameObject()), c.score);
        EXPECT_EQ(Shown(gm->coinsContainer.get()), c.coins);
        EXPECT_EQ(Shown(gm->progressStarIcon.get()), c.star);
        EXPECT_EQ(Shown(gm->progressSkullIcon.get()), c.skull);
        // The boss panel is hidden at the start of every mode in the table, Boss rush included.
        EXPECT_FALSE(Shown(gm->bossContainer.get()));
        EXPECT_EQ(gm->pauseBlocked, c.pauseBlocked);
        if (c.mode == GameMode::Arena2v2) {
            EXPECT_FALSE(Shown(gm->arenaSurrenderButton->gameObject()));
            EXPECT_FALSE(Shown(gm->hideDuringArenaMultiplayer.get()));
        }
        // The counter's value is checked only in the modes that display it.
        if (c.coins) {
            EXPECT_EQ(gm->coinsText->currentCount(), 321);
        }
        battle_->screens.hideGameMenu();
    }
}

// ---------------------------------------------------------------- Classic banner

TEST_F(GameMenuTest, ClassicBannerGrowsInThenShrinksAwayOnRealTime) {
    GameMenu* gm = Show(GameMode::Classic);
    // The routines need an active object to run on, and the idle battle's own object is inactive.
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    engine::GameObject* banner = gm->classicStageClearedContainer->gameObject();
    auto scale = [&] { return banner->transform().localScale().x; };
    ASSERT_FALSE(banner->activeSelf());
    // The battle stands still meanwhile; the banner does not.
    engine::Time::SetTimeScale(0);

    // The same hook works in both directions. Called while the banner is inactive it grows it in,
    // and called again below it shrinks it away.
    runner->StartCoroutine(battle_->screens.toggleStageClearedText());
    EXPECT_TRUE(banner->activeSelf());
    // No frame has run yet, so the routine's first step must already have switched the banner on
    // at almost zero size.
    EXPECT_LT(scale(), 0.01f);
    Frames(20, 0.01);  // halfway: the exponential ease-in is still small
    EXPECT_GT(scale(), 0);
    EXPECT_LT(scale(), 0.1f);
    // 42 frames make 0.42 s in all, just past the 0.4 s that the halfway mark above implies.
    Frames(22, 0.01);
    EXPECT_FLOAT_EQ(scale(), 1);

    runner->StartCoroutine(battle_->screens.toggleStageClearedText());
    // Shrinking takes about half as long as growing: at 0.15 s the banner is still over half size,
    // and at 0.22 s it is gone.
    Frames(15, 0.01);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_GT(scale(), 0.5f);
    Frames(7, 0.01);
    // The banner must end up inactive as well as at zero scale, since its active state is what the
    // first check of this test relies on.
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 0);
}

// ---------------------------------------------------------------- pause and back key

TEST_F(GameMenuTest, PauseOpensThePauseMenuOnlyInPveButAlwaysAsksForAnInterstitial) {
    for (GameMode mode :
         {GameMode::Adventure, GameMode::Classic, GameMode::Arena, GameMode::Arena2v2}) {
        SCOPED_TRACE(TankGame::GameModeToString(mode));
        engine::GameObject* pause = PauseMenuObject();
        // The count carries on through the loop, so each pass compares against its own starting
        // value.
        const int asked = game::AdsManager::InterstitialsShown;
        GameMenu* gm = Show(mode);
        gm->pauseButton->onClick.Invoke();
        const bool pve = mode == GameMode::Adventure || mode == GameMode::Classic;
        EXPECT_EQ(pause->activeSelf(), pve);
        // The ad is asked for in the arena modes as well, where the press opens no pause menu.
        EXPECT_EQ(game::AdsManager::InterstitialsShown, asked + 1);
        // The pause menu lies on top of the battle screen and has to go before that screen is
        // hidden.
        if (pve) MenuController::HideNewestMenu();
        battle_->screens.hideGameMenu();
        Frames(1);
    }
}

TEST_F(GameMenuTest, BackKeyPausesOnTopButClosesAPopupOverIt) {
    engine::GameObject* pause = PauseMenuObject();
    GameMenu* gm = Show(GameMode::Adventure);
    ASSERT_TRUE(MenuController::IsShown<GameMenu>());
    EXPECT_TRUE(gm->pauseButton->gameObject()->activeInHierarchy());

    // On top, the back key is a pause press.
    MenuController::HandleBackButton();
    EXPECT_TRUE(pause->activeSelf());
    // An absolute count works here because SetUp resets the ads manager.
    EXPECT_EQ(game::AdsManager::InterstitialsShown, 1);
    MenuController::HideNewestMenu();
    EXPECT_TRUE(MenuController::IsShown<GameMenu>());

    // Under a popup, the back key closes the popup and leaves the battle be.
    ASSERT_NE(MenuController::ShowMenu<game::OutOfCurrencyPopup>(), nullptr);
    MenuController::HandleBackButton();
    EXPECT_FALSE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    EXPECT_TRUE(MenuController::IsShown<GameMenu>());
    EXPECT_FALSE(pause->activeSelf());
    // Still 1, so the key press that closed the popup was not taken as a pause press too.
    EXPECT_EQ(game::AdsManager::InterstitialsShown, 1);

    // Back on top, it pauses again; once hidden it owns the key no more.
    MenuController::HandleBackButton();
    EXPECT_EQ(game::AdsManager::InterstitialsShown, 2);
    MenuController::HideNewestMenu();
    battle_->screens.hideGameMenu();
    // Hiding the screen must release the back key, or a later press would still reach a screen
    // that is down.
    EXPECT_FALSE(MenuController::HasBackButtonOverride());
}

// ---------------------------------------------------------------- events

TEST_F(GameMenuTest, HearsTheBattleOnlyWhileActive) {
    GameMenu* gm = MenuController::GetMenu<GameMenu>();
    ASSERT_NE(gm, nullptr);
    // The screen already exists at this point, so merely being built must not subscribe it.
    EXPECT_EQ(EventsHeard(*battle_), 0);
    battle_->events.OnSetHighscore(500);
    battle_->events.OnScoreAdded(10);
    EXPECT_EQ(gm->highscoreText->text(), "0");
    EXPECT_EQ(gm->score, 0);

    Show(GameMode::Adventure);
    EXPECT_EQ(EventsHeard(*battle_), 13);
    battle_->events.OnSetHighscore(500);
    EXPECT_EQ(gm->highscoreText->text(), "500");
    // The five the battle never raises still answer harmlessly.
    (void)battle_->events.OnGameTime(nullptr, GameMode::Adventure, 1);
    (void)battle_->events.OnSuddenDeath(nullptr, GameMode::Adventure);

    // A popup over it does not silence it.
    MenuController::ShowMenu<game::OutOfCurrencyPopup>();
    battle_->events.OnScoreAdded(10);
    // No frame runs between the event and this check: score changes in the handler itself, while
    // the label rolls up to it over later frames.
    EXPECT_EQ(gm->score, 10);
    MenuController::HideNewestMenu();

    battle_->screens.hideGameMenu();
    EXPECT_EQ(EventsHeard(*battle_), 0);
    battle_->events.OnSetHighscore(900);
    // The 900 raised after hiding must not get through, so the label keeps the last value it
    // heard.
    EXPECT_EQ(gm->highscoreText->text(), "500");

    // Shown again for the next match, it listens once, not twice.
    Show(GameMode::Adventure);
    EXPECT_EQ(EventsHeard(*battle_), 13);
    // The 10 points from the previous showing are cleared when the screen comes up again.
    EXPECT_EQ(gm->score, 0);
}

TEST_F(GameMenuTest, AScreenStillUpHearsTheNextBattle) {
    GameMenu* gm = Show(GameMode::Adventure);
    // A second stage: a new battle wakes while the screen is up.
    TankGame* next = MakeIdleBattle();
    // No frame and no showGameMenu call comes before this check. Registering the hooks on the new
    // battle is enough to subscribe a screen that is already up.
    EXPECT_EQ(EventsHeard(*next), 13);
    next->events.OnSetHighscore(700);
    EXPECT_EQ(gm->highscoreText->text(), "700");
    // The new battle's match shows the screen again: it still listens once.
    next->screens.showGameMenu();
    Frames(1);
    // Showing a screen that is already up must not add a second set of handlers.
    EXPECT_EQ(EventsHeard(*next), 13);
    next->screens.hideGameMenu();
    EXPECT_EQ(EventsHeard(*next), 0);
}

TEST_F(GameMenuTest, StageProgressSmoothsTheFillAndLightsItsEdge) {
    GameMenu* gm = Show(GameMode::Adventure);
    Begin(GameMode::Adventure);
    // The event is raised on every frame because the fill eases toward the target a little with
    // each one. 30 frames of 0.02 s are enough to get it moving but not to arrive.
    for (int i = 0; i < 30; ++i) {
        battle_->events.OnSetStageProgress(0.5f);
        Frames(1, 0.02);
    }
    const float moving = gm->progressBarFill->fillAmount();
    EXPECT_GT(moving, 0.2f);
    EXPECT_LT(moving, 0.5f);
    EXPECT_GT(gm->progressBarFillHighlight->color().a, 0.5f);
    auto* fill = gm->progressBarFill->gameObject()->GetComponent<engine::RectTransform>();
    auto* glow = gm->progressBarFillHighlight->gameObject()->GetComponent<engine::RectTransform>();
    // The highlight sits at the moving edge of the fill: the fill's own x plus the filled share of
    // its width. At 0.4 of a width of 200 it would be 80 to the right.
    EXPECT_NEAR(glow->anchoredPosition().x,
                fill->anchoredPosition().x + moving * fill->rect().width, 1e-3f);
    // Another 6 s lets the fill settle on 0.5. Once it has stopped moving, the highlight must have
    // faded out.
    for (int i = 0; i < 300; ++i) {
        battle_->events.OnSetStageProgress(0.5f);
        Frames(1, 0.02);
    }
    EXPECT_NEAR(gm->progressBarFill->fillAmount(), 0.5f, 1e-3f);
    EXPECT_LT(gm->progressBarFillHighlight->color().a, 0.01f);
}

TEST_F(GameMenuTest, CoinsFlyOneEachIntoTheCounter) {
    GameMenu* gm = Show(GameMode::Adventure);
    Begin(GameMode::Adventure);
    // Gives the counter a known start of 10, so three coins worth one each must end at 13.
    gm->coinsText->Init(10, 0);
    battle_->screens.animateGameCoins(3, nullptr);
    EXPECT_EQ(game::AnimatedCurrencyController::instance()->inFlightCount(), 3);
    // 90 frames at 60 per second are 1.5 s, time for all three coins to land.
    Frames(90, 1.0 / 60);
    EXPECT_EQ(gm->coinsText->currentCount(), 13);
}

// ---------------------------------------------------------------- in a real match

class GameMenuInBattle : public battletest::BattleTest {
  protected:
    // The hooks are handed over as a function of the battle, because the match is started later by
    // StartMatch. The menu is built first so that the hooks have screens to bind to.
    void SetUp() override {
        BattleTest::SetUp();
        MenuController::ResetForTests();
        game::BuildMenu();
        Wire([](TankGame& battle) { game::RegisterGameMenuSeams(battle); });
        Frames(2, kStep);
    }
    // The menus are cleared before the base class takes down what they were built on.
    void TearDown() override {
        MenuController::ResetForTests();
        BattleTest::TearDown();
    }
};

TEST_F(GameMenuInBattle, AnAdventureMatchIsPlayedThroughTheScreen) {
    // Saved before the match starts, since the highscore label is checked right after the start.
    game::PlayerDataManager::SetLeaderboardScore(game::LeaderboardID::Adventure, 4321);
    TankGame* battle = StartMatch(GameMode::Adventure);
    ASSERT_NE(battle, nullptr);
    GameMenu* gm = GameMenu::instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(MenuController::IsShown<GameMenu>());
    EXPECT_EQ(gm->highscoreText->text(), "4321");
    EXPECT_TRUE(Shown(gm->progressBar.get()));
    EXPECT_TRUE(Shown(gm->progressStarIcon.get()));

    // Its touch controls drive the player's tank.
    ASSERT_TRUE(battle->playerControllers.has_value());
    bool registered = false;
    // Looks for the very same controller object by address, as another controller of the same type
    // would not be the one on the screen.
    for (auto& c : *battle->playerControllers)
        registered = registered || c.get() == gm->touchScreenController.get();
    EXPECT_TRUE(registered);
    game::TankContainer* player = battle->playerTankContainer.get();
    // The button is pressed by script, without an input event. It is released again below so that
    // the tank is not still being driven when the life is lost.
    gm->touchScreenController->buttonLeft->scriptedDown = true;
    Frames(3, kStep);
    EXPECT_EQ(player->Movement, 1);
    gm->touchScreenController->buttonLeft->scriptedDown = false;

    // A lost life: the revive offer comes up, runs out, and the match ends,
    // taking the screen down.
    player->CurrentHealth = 0;
    EXPECT_TRUE(RunUntil([] { return MenuController::IsShown<game::RevivePopup>(); }, 200));
    EXPECT_TRUE(RunUntil([] { return !MenuController::IsShown<GameMenu>(); }, 600));
    // Tried but not used: the offer was made, and it ran out without being taken.
    EXPECT_TRUE(battle->ReviveTried);
    EXPECT_FALSE(battle->ReviveUsed);
    EXPECT_EQ(EventsHeard(*battle), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- touch buttons

SDL_Event Event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    switch (type) {
        case SDL_KEYDOWN:
            e.key.keysym.sym = SDLK_SPACE;
            break;
        case SDL_MOUSEBUTTONDOWN:
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 640;
            e.button.y = 360;
            break;
        case SDL_FINGERDOWN:
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 1;
            e.tfinger.x = 0.5f;
            e.tfinger.y = 0.5f;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
            break;
        case SDL_CONTROLLERAXISMOTION:
            e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
            // Close to the stick's full range of 32767, so it counts as a deliberate push.
            e.caxis.value = 30000;
            break;
        default:
            break;
    }
    return e;
}

TEST_F(GameMenuTest, TouchButtonsShowOnlyAfterATouch) {
    GameMenu* gm = Show(GameMode::Adventure);
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->touchButtons);
    auto* group = gm->touchButtons->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    auto& input = eng().GetSystem<engine::InputSystem>();
    // Besides answering, each call checks that the group blocks pointers exactly when it is
    // visible. Invisible buttons that still took presses would fail here.
    auto shown = [&] {
        EXPECT_EQ(group->blocksRaycasts(), group->alpha() > 0) << "hidden buttons take no pointer";
        return group->alpha() > 0;
    };
    EXPECT_FALSE(shown()) << "a desktop match starts with the keys";
    EXPECT_TRUE(Shown(gm->reloadFillBar->gameObject())) << "the reload bar stays";

    const std::pair<const char*, Uint32> others[] = {{"a key", SDL_KEYDOWN},
                                                     {"the mouse", SDL_MOUSEBUTTONDOWN},
                                                     {"a pad button", SDL_CONTROLLERBUTTONDOWN},
                                                     {"a pad stick", SDL_CONTROLLERAXISMOTION}};
    int finger = 1;
    // Every pass begins with a touch, because the previous device has just hidden the buttons and
    // there would be nothing left to hide.
    for (auto [name, type] : others) {
        SDL_Event touch = Event(SDL_FINGERDOWN);
        // Each touch gets a fresh finger id, from 2 to 5, so no pass reuses a finger that was
        // lifted earlier.
        touch.tfinger.fingerId = ++finger;
        input.ProcessEvent(touch);
        Frames(1);
        EXPECT_TRUE(shown()) << "a touch brings them back (before " << name << ")";
        SDL_Event up = touch;
        // The finger is lifted before the other device speaks, so no touch is held while the
        // buttons are expected to hide.
        up.type = SDL_FINGERUP;
        input.ProcessEvent(up);
        input.ProcessEvent(Event(type));
        Frames(1);
        EXPECT_FALSE(shown()) << name << " hides them";
    }
    // A stick resting near its centre is no use of the pad.
    input.ProcessEvent(Event(SDL_FINGERDOWN));
    Frames(1);
    SDL_Event drift = Event(SDL_CONTROLLERAXISMOTION);
    // About 6 percent of full deflection, against the 30000 that hid the buttons above.
    drift.caxis.value = 2000;
    input.ProcessEvent(drift);
    Frames(1);
    EXPECT_TRUE(shown());
}

}  // namespace
