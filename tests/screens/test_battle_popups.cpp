// The revive offer and the pause menu over an idle battle in the real menu
// scene, on the fake clock: the countdown, paying in gems, the video, the
// second death, pausing and resuming.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/audio/audio_mixer.h"
#include "engine/native_bridge.h"
#include "engine/native_desktop.h"
#include "engine/object.h"
#include "engine/simulated_ads_native.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu.h"
#include "screens/out_of_currency_popup.h"
#include "screens/pause_menu.h"
#include "screens/revive_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/zelto_sdk.h"
#include "sdk/zub_sdk_manager.h"
#include "support/engine_fixture.h"
#include "ui/audio_manager.h"
#include "ui/menu_controller.h"
#include "vehicles/tank_container.h"

namespace {

using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::PauseMenu;
using game::PlayerDataManager;
using game::RevivePopup;
using game::TankGame;

// An empty component that hosts the coroutine of a lost life, so the tests can ask whether it is
// still running.
class Runner : public engine::Component {};

// A lookup that writes nothing leaves the starting value of 1 in place, which then shows up in the
// comparison.
float Decibels(const char* parameter) {
    float db = 1;
    engine::AudioMixer::Current().GetFloat(parameter, db);
    return db;
}

// Every test starts with the battle screen open in adventure mode and no match running. A life is
// ended through LifeLost, and the tests then watch the offer, the battle's revive flags and the
// coroutine, which ends once the offer is settled.
class BattlePopupTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        game::AdsManager::ResetForTests();
        TankGame::ResetForTests();
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
        // The desktop's ad channel: no video unless the ads are simulated.
        game::ZeltoSdk::Instance();
        // Both SDK objects are created before the menu is built. The platform behind them can
        // still be swapped later, as the video test does.
        game::ZubSDKManager::Instance();
        game::BuildMenu();
        auto* obj = engine::GameObject::Create("Game", nullptr, false);
        battle = obj->AddComponent<TankGame>();
        TankGame::instance = battle;
        // Connects the menu to this battle; the call that opens the screen below, and the events
        // raised in LifeLost, go through it.
        game::RegisterGameMenuSeams(*battle);
        Frames(2);
        battle->screens.showGameMenu();
        Frames(1);
        gm = GameMenu::instance();
        runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    }
    void TearDown() override {
        // The platform belongs to a global bridge and one test replaces it, so the desktop one is
        // put back here whichever test ran.
        engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::DesktopNative>());
        // Several tests stop the clock, and a failed check could leave it stopped for the next
        // test.
        engine::Time::SetTimeScale(1);
        TankGame::ResetForTests();
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
        game::AdsManager::ResetForTests();
    }

    const game::Variables& Vars() const { return battle->Vars(); }
    // The battle's end of a life, as the battle raises it; the player's tank
    // is a wreck (or alive, for a boss kill).
    engine::Coroutine LifeLost(float health = 0) {
        // The tank is made at the first call and reused, so a test can lose several lives with the
        // same player.
        if (!player) {
            player = engine::GameObject::Create("Player", nullptr, false)
                         ->AddComponent<game::TankContainer>();
            battle->playerTankContainer = player;
        }
        // Has to be set before the event, which tells the two endings apart by it: at 0 the player
        // is dead and an offer may follow, above 0 a boss was killed.
        player->CurrentHealth = health;
        return runner->StartCoroutine(battle->events.OnGameEnd(battle, GameMode::Adventure));
    }
    // The popup object outlives its offer: the countdown test changes its label between two
    // offers. Use Offered to learn whether it is open.
    RevivePopup* Popup() const { return RevivePopup::instance(); }
    bool Offered() const { return MenuController::IsShown<RevivePopup>(); }
    // The battle screen makes way by turning transparent, so its alpha is 0 during an offer and 1
    // again afterwards.
    float ScreenAlpha() const {
        return gm->gameObject()->GetComponent<engine::CanvasGroup>()->alpha();
    }

    TankGame* battle = nullptr;
    GameMenu* gm = nullptr;
    Runner* runner = nullptr;
    game::TankContainer* player = nullptr;
};

// ---------------------------------------------------------------- revive offer

TEST_F(BattlePopupTest, TheCountdownRunsOutOnGameTimeAndDeclines) {
    const float reviveTime = Vars().reviveTime;
    engine::Coroutine end = LifeLost();
    ASSERT_TRUE(Offered());
    engine::Label* seconds = Popup()->reviveSecondsText.get();
    EXPECT_EQ(seconds->text(), std::to_string(int(reviveTime)));
    EXPECT_EQ(ScreenAlpha(), 0) << "the battle display makes way for the offer";
    EXPECT_EQ(Popup()->reviveCoinsText->text(), std::to_string(Vars().reviveCost));

    // Paused game time holds the countdown.
    engine::Time::SetTimeScale(0);
    // Three seconds of real time pass here, enough for several changes of the text if the
    // countdown ran on the real clock.
    Frames(300, 0.01);
    EXPECT_EQ(seconds->text(), std::to_string(int(reviveTime)));
    engine::Time::SetTimeScale(1);

    // Records each new text with the time it appeared, beginning with the full number at 0. The
    // loop adds an entry when the text changes, not on every frame.
    std::vector<std::pair<std::string, float>> shown{{seconds->text(), 0}};
    float firstDark = -1, elapsed = 0;
    int blinks = 0;
    bool lit = true;
    while (end.IsRunning() && elapsed < reviveTime + 2) {
        Frames(1, 0.01);
        elapsed += 0.01f;
        if (seconds->text() != shown.back().first) shown.push_back({seconds->text(), elapsed});
        // Counts each switch, both to dark and back to lit, so the more than 8 required below are
        // more than four full blinks.
        if (seconds->enabled() != lit) {
            lit = seconds->enabled();
            ++blinks;
            if (!lit && firstDark < 0) firstDark = elapsed;
        }
    }
    EXPECT_FALSE(end.IsRunning());
    EXPECT_NEAR(elapsed, reviveTime, 0.05f);
    // Refreshed about once a second with the whole seconds left, counting down.
    ASSERT_GE(shown.size(), size_t(reviveTime));
    // The text is refreshed just past each full second and rounded down. If the offer lasted 10
    // seconds, a change at 1.01 would leave 8.99 and show 8, so the display steps from 10 straight
    // to 8 and then goes down by one.
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i].second, float(i), 0.05f);
        EXPECT_EQ(shown[i].first, std::to_string(int(std::floor(reviveTime - shown[i].second))));
    }
    // Dark only in the last four seconds, and faster as time runs out.
    EXPECT_GT(firstDark, reviveTime - 4);
    EXPECT_GT(blinks, 8);
    EXPECT_FALSE(Offered());
    // Letting the time run out marks the offer as tried but not as used. The battle needs both
    // flags to tell a declined revive from a paid one.
    EXPECT_TRUE(battle->ReviveTried);
    EXPECT_FALSE(battle->ReviveUsed);
    EXPECT_EQ(ScreenAlpha(), 1);

    // The next match's offer shows its seconds whatever the last blink left.
    battle->ReviveTried = false;
    Popup()->reviveSecondsText->SetEnabled(false);
    end = LifeLost();
    // Checked before any frame runs, so opening the offer must itself switch the label on again.
    EXPECT_TRUE(Popup()->reviveSecondsText->enabled());
    MenuController::HandleBackButton();  // the back key closes it: declined
    Frames(2);
    EXPECT_FALSE(Offered());
    EXPECT_TRUE(battle->ReviveTried);
    EXPECT_FALSE(battle->ReviveUsed);
    EXPECT_FALSE(end.IsRunning());
}

TEST_F(BattlePopupTest, GemsPayTheReviveOnceAndTooFewOpenTheOutOfCurrencyPopup) {
    const int cost = Vars().reviveCost;
    struct Case {
        const char* name;
        int gems;
        bool revived;
    };
    // The first case leaves exactly 3 gems after paying, and the second misses the price by a
    // single gem, so the comparison is tested right at its border.
    for (const Case c : {Case{"enough", cost + 3, true}, Case{"one short", cost - 1, false}}) {
        SCOPED_TRACE(c.name);
        battle->ReviveTried = battle->ReviveUsed = false;
        // Adds the difference to the present balance, since the call takes a change and not a
        // total. This gives the wanted amount whatever the previous case left behind.
        PlayerDataManager::AddGems(c.gems - PlayerDataManager::GetGems(), false);
        engine::Coroutine end = LifeLost();
        Frames(150, 0.01);  // one and a half seconds gone
        // After 1.5 seconds the text has changed once, just past the first second, and the
        // fraction is dropped, which makes it two less than at the start.
        EXPECT_EQ(Popup()->reviveSecondsText->text(), std::to_string(int(Vars().reviveTime) - 2));
        Popup()->reviveCoinsButton->Press();
        Popup()->reviveCoinsButton->Press();  // a second press pays nothing more
        if (c.revived) {
            EXPECT_EQ(PlayerDataManager::GetGems(), 3);
            EXPECT_TRUE(battle->ReviveUsed);
            EXPECT_TRUE(battle->ReviveTried);
            EXPECT_FALSE(Offered());
            // The popup is already closed by the press; the frames give the waiting coroutine the
            // chance to notice and end.
            Frames(2);
            EXPECT_FALSE(end.IsRunning());
            EXPECT_EQ(ScreenAlpha(), 1);
            // Saved at once.
            game::TankPrefs::ResetForTests();
            game::TankPrefs::Initialize();
            // The preferences were dropped and loaded anew just before, so this balance comes from
            // storage and not from memory.
            EXPECT_EQ(PlayerDataManager::GetGems(), 3);
            continue;
        }
        EXPECT_EQ(PlayerDataManager::GetGems(), cost - 1);
        EXPECT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
        EXPECT_EQ(game::OutOfCurrencyPopup::instance()->currency, game::CurrencyType::Gems);
        EXPECT_EQ(game::OutOfCurrencyPopup::instance()->count, cost);
        // The countdown waits at its start for as long as the player shops.
        Frames(1000, 0.01);
        EXPECT_TRUE(Offered());
        EXPECT_FALSE(battle->ReviveTried);
        // The full number is back although 1.5 seconds had gone before the press: opening the shop
        // popup resets the countdown, and closing it starts a whole new one.
        EXPECT_EQ(Popup()->reviveSecondsText->text(), std::to_string(int(Vars().reviveTime)));
        MenuController::HideMenu<game::OutOfCurrencyPopup>();
        Frames(150, 0.01);
        EXPECT_TRUE(Offered());
        EXPECT_EQ(Popup()->reviveSecondsText->text(), std::to_string(int(Vars().reviveTime) - 2));
        // Together with the 150 frames above this makes 5.5 seconds since the shop popup closed,
        // which must cover the whole offer. A longer revive time needs more frames here.
        Frames(400, 0.01);
        EXPECT_FALSE(end.IsRunning());
        EXPECT_FALSE(battle->ReviveUsed);
        EXPECT_EQ(PlayerDataManager::GetGems(), cost - 1);
    }
}

// The desktop platform has no video to show, so the ad button is switched off and the gem button
// remains as the one way to revive.
TEST_F(BattlePopupTest, NoVideoMeansOnlyTheGemPrice) {
    engine::Coroutine end = LifeLost();
    ASSERT_TRUE(Offered());
    EXPECT_FALSE(Popup()->reviveAdsButton->gameObject()->activeSelf());
    EXPECT_TRUE(Popup()->reviveCoinsButton->gameObject()->activeSelf());
    MenuController::HideMenu<RevivePopup>();
}

TEST_F(BattlePopupTest, ASimulatedVideoRevivesOnlyWhenWatchedToItsEnd) {
    // The bridge takes ownership of the new platform. It is swapped in after the SDKs and the menu
    // were set up, so the offer has to find out about the video when it opens.
    engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::SimulatedAdsNative>());
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        battle->ReviveTried = battle->ReviveUsed = false;
        const int gems = PlayerDataManager::GetGems();
        engine::Coroutine end = LifeLost();
        ASSERT_TRUE(Offered());
        ASSERT_TRUE(Popup()->reviveAdsButton->gameObject()->activeSelf());
        Popup()->reviveAdsButton->Press();
        Frames(30);
        // Closing after 30 frames breaks the video off before its end. The cast is to a reference,
        // so it throws if another platform is installed.
        if (!watched)
            dynamic_cast<engine::SimulatedAdsNative&>(engine::NativeBridge::Current().platform())
                .CloseAd();
        for (int i = 0; i < 60 * 6 && end.IsRunning(); ++i) Frames(1);
        EXPECT_FALSE(end.IsRunning());
        EXPECT_TRUE(battle->ReviveTried);
        // Both endings count as tried, but the revive is used only if the video was watched. The
        // gems stay the same either way.
        EXPECT_EQ(battle->ReviveUsed, watched);
        EXPECT_FALSE(Offered());
        EXPECT_EQ(PlayerDataManager::GetGems(), gems);
    }
}

TEST_F(BattlePopupTest, ASecondDeathGetsNoOfferAndEndsAfterAMomentOfRealTime) {
    // All three flags are set, as after a revive that has already been spent, so the battle goes
    // straight to its ending.
    battle->ReviveTried = battle->ReviveUsed = battle->AllLivesUsed = true;
    engine::Time::SetTimeScale(0);  // the wait is on real time
    engine::Coroutine end = LifeLost();
    EXPECT_FALSE(Offered());
    EXPECT_EQ(ScreenAlpha(), 0);
    // At 1.4 seconds the ending is still waiting and at 1.6 it is over, which places the wait at
    // about a second and a half.
    Frames(140, 0.01);
    EXPECT_TRUE(end.IsRunning());
    Frames(20, 0.01);
    EXPECT_FALSE(end.IsRunning());
    EXPECT_EQ(ScreenAlpha(), 1);
}

// The coroutine is over before any frame runs, and the offer is left untried, so killing a boss
// does not cost the player the later chance to revive.
TEST_F(BattlePopupTest, ABossKillOnlyChangesTheMusic) {
    engine::Coroutine end = LifeLost(5);
    EXPECT_FALSE(end.IsRunning());
    EXPECT_FALSE(Offered());
    EXPECT_FALSE(battle->ReviveTried);
    EXPECT_EQ(ScreenAlpha(), 1);
}

// ---------------------------------------------------------------- pause menu

TEST_F(BattlePopupTest, PauseHoldsGameTimeAtZeroWhileItsOwnPopInRunsOnRealTime) {
    ASSERT_TRUE(gm->pauseButton->gameObject()->activeInHierarchy());
    gm->pauseButton->Press();
    ASSERT_TRUE(MenuController::IsShown<PauseMenu>());
    PauseMenu* pause = PauseMenu::instance();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(Decibels("EffectsVolume"), game::AudioManager::kSilentDecibels);
    EXPECT_EQ(Decibels("EngineVolume"), game::AudioManager::kSilentDecibels);
    const float gameTime = engine::Time::time();
    Frames(1, 0.01);
    // After 0.01 seconds the panel is still growing and after 0.61 it has its full size, although
    // the clock stands at zero all the while.
    EXPECT_LT(pause->panel->transform().localScale().x, 1);
    Frames(60, 0.01);
    EXPECT_FLOAT_EQ(pause->panel->transform().localScale().x, 1) << "popped in on real time";
    EXPECT_EQ(engine::Time::time(), gameTime) << "no game time passed";

    // Something else starts the clock: the menu stops it again next frame.
    engine::Time::SetTimeScale(1);
    Frames(1, 0.01);
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // The sound button: the icon follows, the battle stays silent.
    const bool on = game::AudioManager::IsSoundOn();
    pause->pauseSoundToggleButton->Press();
    Frames(1);
    EXPECT_NE(game::AudioManager::IsSoundOn(), on);
    EXPECT_EQ(pause->pauseSoundToggleImage->sprite(),
              on ? pause->soundOffImage : pause->soundOnImage);
    // Switching the sound on or off must not bring the effects back while the game is paused; the
    // pause keeps them silent whatever the setting is.
    EXPECT_EQ(Decibels("EffectsVolume"), game::AudioManager::kSilentDecibels);
    // A second press restores the player's setting, so that the normal volume can be expected
    // after resuming.
    pause->pauseSoundToggleButton->Press();

    // Resume: the clock and the sound come back at once.
    pause->resumeButton->Press();
    EXPECT_FALSE(MenuController::IsShown<PauseMenu>());
    // Read straight after the press with no frame between, so closing the menu must restore clock
    // and volume itself.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(Decibels("EffectsVolume"), game::AudioManager::kNormalDecibels);
    EXPECT_TRUE(MenuController::IsShown<GameMenu>());

    // The back key pauses, and closes the pause menu again.
    MenuController::HandleBackButton();
    EXPECT_TRUE(MenuController::IsShown<PauseMenu>());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    MenuController::HandleBackButton();
    EXPECT_FALSE(MenuController::IsShown<PauseMenu>());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(MenuController::IsShown<GameMenu>());
}

// The press goes to the topmost menu and is used up there. The running clock confirms that the
// battle screen beneath did not open a pause from the same press.
TEST_F(BattlePopupTest, TheBackKeyOverTheReviveOfferClosesTheOfferNotAPause) {
    engine::Coroutine end = LifeLost();
    ASSERT_TRUE(Offered());
    MenuController::HandleBackButton();
    EXPECT_FALSE(Offered());
    EXPECT_FALSE(MenuController::IsShown<PauseMenu>());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace
