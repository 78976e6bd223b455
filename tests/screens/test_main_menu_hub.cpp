// The hub's moving parts: stars flying from a play button into its chest,
// the chests' full look, the weekly event panel and its reminders, and the
// two side strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/menu_scene.h"
#include "core/config_loader.h"
#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/datetime.h"
#include "engine/localization.h"
#include "engine/platform/notifications.h"
#include "engine/platform/social.h"
#include "engine/prefs.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/backend_manager.h"
#include "screens/chest_popup.h"
#include "screens/main_menu.h"
#include "screens/side_menu.h"
#include "screens/side_other_menu.h"
#include "sdk/ads_manager.h"
#include "support/engine_fixture.h"
#include "support/run_state.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/menu_controller.h"
#include "ui/small_popups.h"

namespace {

using game::ChestProgressionType;
using game::GameMode;
using game::MainMenu;
using game::MenuController;
using game::PlayerDataManager;

// The function-local static loads the config on the first call and keeps it for the whole process,
// so each test shares one read-only copy. The pointer is borrowed from the result and must not be
// deleted; SetUp checks it for null before use.
const game::Variables* Shipped() {
    static game::ConfigLoadResult result = game::ConfigLoader::LoadDefault();
    return result.variables.get();
}

// Builds the whole menu for each test and steps it frame by frame. Tests act through the static
// managers or the hub pointer, advance time with Frames or RunFor, then read the widgets directly.
class HubTest : public testsupport::EngineTest {
  protected:
    // The order matters: run state and menu controller are cleared first, then prefs and Variables
    // are put in place, and only then is the menu built. The two frames let it come up before the
    // hub is looked up. A failed ASSERT here makes gtest skip the test body, though TearDown still
    // runs.
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::ResetGameRunState();
        MenuController::ResetForTests();
        game::TankPrefs::Initialize();
        ASSERT_NE(Shipped(), nullptr);
        game::Variables::SetInstance(Shipped());
        mc = game::BuildMenu();
        Frames(2);
        mm = MenuController::GetMenu<MainMenu>();
        ASSERT_TRUE(MenuController::IsShown<MainMenu>());
        // Today's daily reward is taken, so no star waits for the calendar.
        SetCalendarDue(false);
    }
    // Not due means a claim window that opens tomorrow and closes the day after: on the 10th it
    // stores the 11th and the 12th. Both prefs are written together so that they describe one
    // window.
    static void SetCalendarDue(bool due) {
        const engine::DateTime today = engine::DateTime::Today();
        game::TankPrefs::SetString("nextDailyBonusBeginTime",
                                   due ? "" : game::Extensions::DateTimeToString(today.AddDays(1)));
        game::TankPrefs::SetString("nextDailyBonusEndTime",
                                   due ? "" : game::Extensions::DateTimeToString(today.AddDays(2)));
    }
    // The two hooks are static and outlive the test, while the lambdas put in them may capture
    // test locals by reference, so they are cleared here. Variables is only detached; the config
    // object itself stays alive in Shipped().
    void TearDown() override {
        MainMenu::eventRunState = nullptr;
        game::SideMenu::showPlatformAchievements = nullptr;
        MenuController::ResetForTests();
        EngineTest::TearDown();
        testsupport::ResetGameRunState();
        game::Variables::SetInstance(nullptr);
    }
    // Turns seconds into frames at 60 per second. The added half rounds to the nearest frame
    // instead of cutting off, so 1.1 s gives 66 frames even if the float product falls just short
    // of 66.
    void RunFor(float seconds) { Frames(int(seconds * 60 + 0.5f)); }
    // Thresholds come from the shipped config, so the expectations follow when the chest costs are
    // tuned.
    int Need(ChestProgressionType t) { return Shipped()->GetChestPointsNeeded(t); }
    // The match's way back: the hub is hidden while the battle stores the star
    // and reports it, then the hub comes up again.
    void ReturnFromMatchWithStar(GameMode mode, ChestProgressionType type, int before) {
        PlayerDataManager::SetChestProgress(type, before);
        MenuController::HideMenu<MainMenu>();
        PlayerDataManager::SetChestProgress(type, before + 1);
        // The star has to be queued between the hide and the show. Hiding the hub empties the
        // queue, so a star added earlier would be lost. The stored progress already counts it at
        // this point; the animation only lets the chest display catch up.
        mm->AddStarsFromGameMode(mode, 1);
        MenuController::ShowMenu<MainMenu>();
    }
    // Takes the Graphic base so that labels and images can be read the same way.
    static float Alpha(engine::Graphic* g) { return g->color().a; }

    // Neither pointer is owned by the fixture; both are filled in again by SetUp for each test.
    MenuController* mc = nullptr;
    MainMenu* mm = nullptr;
};

TEST_F(HubTest, ClearedAdventureLevelFliesASilverStarIntoTheAdventureChest) {
    // The star takes the chest from 1 to 2. A need of at least 3 keeps it short of full, so the
    // counter and the bar can be checked rather than the openable look.
    ASSERT_GE(Need(ChestProgressionType::Adventure), 3);
    ReturnFromMatchWithStar(GameMode::Adventure, ChestProgressionType::Adventure, 1);
    auto& chest = mm->adventureChest;
    auto elements = mm->GetAdventureButtonElements(-1);
    ASSERT_NE(elements[0].rect, nullptr);
    ASSERT_NE(elements[2].text, nullptr);
    // The chest keeps its old fill until the star lands.
    EXPECT_EQ(chest.counter->currentCount(), 1);

    // The waits add up, so the samples lie at 1.2, 1.4, 1.8, 3.1 and 4.6 seconds after the return:
    // before the sweep, during it, star in the air, star landed, button restored. Changing one
    // wait shifts all the later samples.
    RunFor(1.2f);
    EXPECT_FALSE(mm->playAdventureButton.glow->gameObject()->activeSelf());
    RunFor(0.2f);  // 1.25 s in: the sweep runs
    EXPECT_TRUE(mm->playAdventureButton.glow->gameObject()->activeSelf());
    RunFor(0.4f);  // the score, stage text and logo have faded out
    EXPECT_FLOAT_EQ(Alpha(elements[2].text.get()), 0);
    EXPECT_FLOAT_EQ(Alpha(elements[1].text.get()), 0);
    EXPECT_FLOAT_EQ(Alpha(elements[0].images.at(0).get()), 0);
    EXPECT_FALSE(mm->playAdventureButton.glow->gameObject()->activeSelf());
    auto* acc = game::AnimatedCurrencyController::instance();
    ASSERT_EQ(acc->inFlightCount(), 1);
    EXPECT_EQ(acc->inFlight()[0]->image->sprite(), acc->silverStarSprite);
    // The queue is already empty while the star flies: a star counts as waiting only until it
    // takes off.
    EXPECT_FALSE(mm->HaveStarsToAdd());

    RunFor(1.3f);  // landed
    EXPECT_EQ(acc->inFlightCount(), 0);
    EXPECT_EQ(chest.counter->currentCount(), 2);
    EXPECT_NEAR(chest.fill->fillAmount(), 2.0f / Need(ChestProgressionType::Adventure), 1e-5);
    // The logo slams back in from twice its size.
    EXPECT_GT(elements[0].rect->gameObject()->transform().localScale().x, 1.2f);
    RunFor(1.5f);
    for (auto& e : elements) {
        EXPECT_FLOAT_EQ(e.rect->gameObject()->transform().localScale().x, 1);
        // An element carries either a text or images, and the first image stands for the rest. The
        // cast is needed because the two branches would otherwise have unrelated pointer types.
        EXPECT_FLOAT_EQ(
            Alpha(e.text ? static_cast<engine::Graphic*>(e.text.get()) : e.images.at(0).get()), 1);
    }
}

// Same timeline as the adventure star, with samples at 1.3, 1.8 and 3.2 seconds. The mode picks
// the button that glows, the chest type decides where the star goes, and the logo must stay as it
// was throughout.
TEST_F(HubTest, WonTwoVersusTwoFliesAGoldenStarIntoTheBattleChestWithoutTheLogo) {
    ReturnFromMatchWithStar(GameMode::Arena2v2, ChestProgressionType::Pvp, 0);
    // Copied by value, so the element stays usable however long the returned container lives.
    auto logo = mm->GetAdventureButtonElements(-1)[0];
    RunFor(1.3f);
    EXPECT_TRUE(mm->play2V2Button.glow->gameObject()->activeSelf());
    EXPECT_FALSE(mm->playAdventureButton.glow->gameObject()->activeSelf());
    RunFor(0.5f);
    auto* acc = game::AnimatedCurrencyController::instance();
    ASSERT_EQ(acc->inFlightCount(), 1);
    EXPECT_EQ(acc->inFlight()[0]->image->sprite(), acc->goldenStarSprite);
    // At this same moment, 1.8 s in, the adventure test finds the logo fully faded; here it must
    // still be opaque.
    EXPECT_FLOAT_EQ(Alpha(logo.images.at(0).get()), 1);
    RunFor(1.4f);
    EXPECT_EQ(mm->pvpChest.counter->currentCount(), 1);
    EXPECT_FLOAT_EQ(logo.rect->gameObject()->transform().localScale().x, 1);
}

TEST_F(HubTest, TheStarThatFillsAChestTurnsItOpenable) {
    int need = Need(ChestProgressionType::Pvp);
    ASSERT_GT(need, 0);
    // Starts one star short, so the stored progress equals the need as soon as the match is
    // reported. The chest must still look unfilled right after the return, because its display
    // waits for the star to land.
    ReturnFromMatchWithStar(GameMode::Arena, ChestProgressionType::Pvp, need - 1);
    EXPECT_FALSE(mm->pvpChest.openable);
    RunFor(3.2f);
    EXPECT_TRUE(mm->pvpChest.openable);
    EXPECT_TRUE(mm->pvpChest.progressFull->activeSelf());
    EXPECT_FALSE(mm->pvpChest.progressBar->activeSelf());
    // The text counts how many times the chest can be opened: progress equal to the need gives 1.
    EXPECT_EQ(mm->pvpChest.openableText->text(), "1");
}

TEST_F(HubTest, StarsWaitForAnAdAndForADueCalendarAndAreDroppedWithTheHub) {
    // An ad on screen holds them.
    game::AdsManager::ShowingAd = true;
    ReturnFromMatchWithStar(GameMode::Arena, ChestProgressionType::Pvp, 0);
    // Well past the 1.25 s at which the sweep would normally be running, so a dark button here
    // means the star is held, not merely late.
    RunFor(3);
    EXPECT_TRUE(mm->HaveStarsToAdd());
    EXPECT_FALSE(mm->play1V1Button.glow->gameObject()->activeSelf());
    game::AdsManager::ShowingAd = false;
    // The usual delay is counted from the end of the ad. Had it run on underneath, the glow would
    // have come and gone before this sample.
    RunFor(1.3f);
    EXPECT_TRUE(mm->play1V1Button.glow->gameObject()->activeSelf());
    RunFor(2);
    EXPECT_EQ(mm->pvpChest.counter->currentCount(), 1);

    // A daily reward that is due: with the calendar to claim it in, the stars
    // wait; hiding the hub drops them, the stored progress stays.
    SetCalendarDue(true);
    // Guards the setup: if the reward were not due, the wait checked below would prove nothing
    // about the calendar.
    ASSERT_TRUE(PlayerDataManager::IsTimeForDailyBonus());
    ReturnFromMatchWithStar(GameMode::Arena, ChestProgressionType::Pvp, 1);
    RunFor(3);
    EXPECT_TRUE(mm->HaveStarsToAdd());
    MenuController::HideMenu<MainMenu>();
    EXPECT_FALSE(mm->HaveStarsToAdd());
    // The progress was 1 and the match stored 2. The counter shows 2 without any star landing, so
    // the dropped animation costs the player nothing.
    EXPECT_EQ(mm->pvpChest.counter->currentCount(), 2);
    EXPECT_EQ(game::AnimatedCurrencyController::instance()->inFlightCount(), 0);
}

TEST_F(HubTest, APopupOverTheHubDropsTheStarInTheAir) {
    ReturnFromMatchWithStar(GameMode::Arena, ChestProgressionType::Pvp, 0);
    // Falls between take-off and landing: the star is airborne at 1.8 s and down by 3.1 s.
    RunFor(1.9f);
    ASSERT_EQ(game::AnimatedCurrencyController::instance()->inFlightCount(), 1);
    MenuController::ShowMenu<game::InfoPopup>();
    EXPECT_EQ(game::AnimatedCurrencyController::instance()->inFlightCount(), 0);
    // The stack's refresh shows the stored progress; the lost star adds nothing.
    RunFor(2);
    EXPECT_EQ(mm->pvpChest.counter->currentCount(), 1);
}

TEST_F(HubTest, ShakeMovesTheScreensAndSettlesAndLeavesNoOffsetBehind) {
    auto* container = mc->menuContainer->GetComponent<engine::RectTransform>();
    // The container is displaced by three times the current shake, so a shake of (1, -0.5) gives
    // (3, -1.5). The checks read the shake after it has decayed, so they do not depend on how fast
    // it dies away.
    mm->cameraShake = {4, -2};
    Frames(3);
    EXPECT_NEAR(container->anchoredPosition().x, mm->cameraShake.x * 3, 1e-4);
    EXPECT_NEAR(container->anchoredPosition().y, mm->cameraShake.y * 3, 1e-4);
    EXPECT_LT(std::abs(mm->cameraShake.x), 4);
    Frames(60);
    EXPECT_NEAR(container->anchoredPosition().x, 0, 1e-3);

    mm->cameraShake = {5, 5};
    // One long frame leaves the screens displaced in mid-shake. The hide must then put the
    // container back to exactly zero, hence the exact comparison where the settling check above
    // allows a tolerance.
    Frames(1, 0.03);
    MenuController::HideMenu<MainMenu>();
    EXPECT_EQ(container->anchoredPosition().x, 0);
    EXPECT_EQ(container->anchoredPosition().y, 0);
}

TEST_F(HubTest, ChestBarsFullLookAndReadyCount) {
    game::ProgressChestView& chest = mm->adventureChest;
    // Just under full still has to show the bar: the full look starts at 1, not at a value that
    // rounds to it.
    chest.SetProgress(0.999f);
    EXPECT_TRUE(chest.progressBar->activeSelf());
    EXPECT_FALSE(chest.progressFull->activeSelf());
    EXPECT_FALSE(chest.openableIcon->activeSelf());
    EXPECT_FALSE(chest.openable);
    int need = Need(ChestProgressionType::Adventure);
    // Two full loads and a half, in integer arithmetic. With a need of 10 this stores 25, which is
    // ready twice with 5 left over.
    PlayerDataManager::SetChestProgress(ChestProgressionType::Adventure, need * 2 + need / 2);
    mm->UpdatePlayMenu(true);
    EXPECT_FALSE(chest.progressBar->activeSelf());
    EXPECT_TRUE(chest.progressFull->activeSelf());
    EXPECT_TRUE(chest.openableIcon->activeSelf());
    EXPECT_EQ(chest.openableText->text(), "2");
    // Full, it sweeps a sheen across itself and shakes for a second.
    auto* sheen = chest.openableSheen->GetComponent<engine::RectTransform>();
    auto& tilt = chest.button->gameObject()->transform();
    // The samples are taken 0.3 s and 1.1 s in: once in mid-sweep, and once when sheen and tilt
    // must be back at rest. The tilt limits leave a hundredth of slack around -7 and 3.5 for float
    // error.
    RunFor(0.3f);
    EXPECT_GT(sheen->anchoredPosition().x, chest.sheenOriginalPosition.x + 150);
    EXPECT_NE(tilt.localRotation(), 0);
    EXPECT_GE(tilt.localRotation(), -7.01f);
    EXPECT_LE(tilt.localRotation(), 3.51f);
    RunFor(0.8f);
    EXPECT_FLOAT_EQ(sheen->anchoredPosition().x, chest.sheenOriginalPosition.x);
    EXPECT_FLOAT_EQ(tilt.localRotation(), 0);
    chest.SetProgress(0.5f);
    // Once the chest drops below full the effect must not start again, so a long stretch is run
    // before the rest position is checked.
    RunFor(6);
    EXPECT_FLOAT_EQ(sheen->anchoredPosition().x, chest.sheenOriginalPosition.x);
    EXPECT_FLOAT_EQ(tilt.localRotation(), 0);

    // A press on a chest that is not full opens nothing; a full one opens.
    PlayerDataManager::SetChestProgress(ChestProgressionType::Pvp, 0);
    mm->pvpChest.button->Press();
    EXPECT_FALSE(MenuController::IsShown<game::ChestPopup>());
    EXPECT_EQ(PlayerDataManager::GetChestProgress(ChestProgressionType::Pvp), 0);
    chest.button->Press();
    EXPECT_TRUE(MenuController::IsShown<game::ChestPopup>());
    // Opening spends one load and keeps the remainder: with a need of 10, 25 becomes 15, so the
    // chest is still ready once more.
    EXPECT_EQ(PlayerDataManager::GetChestProgress(ChestProgressionType::Adventure),
              need + need / 2);
}

// Walks the boundary: 1 is the last count that shows the chest, 0 hides it, and a negative count
// is treated like 0. The pref is written directly, so UpdatePlayMenu has to read it afresh each
// time.
TEST_F(HubTest, VideoChestShowsWhileVideosAreLeftToday) {
    struct Case {
        int left;
        bool shown;
    } cases[] = {{3, true}, {1, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        engine::Prefs::SetInt("VIDEO_CHEST_COUNT_LEFT", c.left);
        mm->UpdatePlayMenu(false);
        EXPECT_EQ(mm->videoChest->activeSelf(), c.shown) << c.left;
    }
}

TEST_F(HubTest, EventPanelLooks) {
    // Without a running event the panel stays locked and shows no countdown.
    EXPECT_TRUE(mm->eventInactiveContainer->gameObject()->activeSelf());
    EXPECT_FALSE(mm->eventActiveContainer->gameObject()->activeSelf());
    EXPECT_FALSE(mm->eventTimerContainer->activeSelf());
    EXPECT_FALSE(mm->leaderboardButton->gameObject()->activeSelf());
    EXPECT_EQ(mm->eventTimerHeader->text(), engine::Localization::Get("TimerStartTitle"));

    // Seen before: the open look at once.
    PlayerDataManager::SetCurrentEventSeen();
    // The event has to be marked as seen before this call. An unseen one would keep the locked
    // container up while the padlock animation plays.
    mm->SetEventActive(true);
    EXPECT_TRUE(mm->eventActiveContainer->gameObject()->activeSelf());
    EXPECT_FALSE(mm->eventInactiveContainer->gameObject()->activeSelf());
    EXPECT_TRUE(mm->eventTimerContainer->activeSelf());
    EXPECT_EQ(mm->eventTimerHeader->text(), engine::Localization::Get("TimerEndTitle"));

    mm->SetEventActive(false);
    EXPECT_FALSE(mm->eventActiveContainer->gameObject()->activeSelf());
    EXPECT_TRUE(mm->eventInactiveContainer->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(mm->eventInactiveContainer->alpha(), 1);
    // The unlock animation ends with the padlock scaled to 0, so the locked look is expected at
    // full scale and opacity.
    EXPECT_FLOAT_EQ(mm->eventLockContainer->gameObject()->transform().localScale().x, 1);
    EXPECT_EQ(mm->eventTimerHeader->text(), engine::Localization::Get("TimerStartTitle"));
}

TEST_F(HubTest, EventDataNamesTheEventAndItsRewardAndTheRunShowsItsRecord) {
    game::ChallengeEvent event;
    // Two languages are supplied so that the check below proves a lookup by language, not just the
    // use of the first entry.
    event.eventName = {{"de", "Edelstein-Wahn"}, {"en", "Gem Mania"}};
    event.iconType = int(game::RewardType::Gem);
    game::BackendManager::eventData = event;
    game::BackendManager::activeRunFetched = true;
    // Stands in for the stored run: 5 wins and 2 losses. The losses fill the counters from the
    // left, so of the three counters the first two show defeated and the last undefeated.
    MainMenu::eventRunState = [] { return MainMenu::EventRun{5, 2}; };
    mm->UpdatePlayMenu(false);
    EXPECT_EQ(mm->eventNameText->text(), "Gem Mania");
    EXPECT_TRUE(mm->eventRewardImage->gameObject()->activeSelf());
    EXPECT_EQ(mm->eventRewardImage->sprite(), engine::Art::GetSprite("gem"));
    EXPECT_TRUE(mm->eventStatsContainer->activeSelf());
    EXPECT_EQ(mm->eventWinCount->text(), "5");
    ASSERT_EQ(mm->eventLossCounters.size(), 3u);
    EXPECT_EQ(mm->eventLossCounters[0]->sprite(), mm->defeatedSprite);
    EXPECT_EQ(mm->eventLossCounters[1]->sprite(), mm->defeatedSprite);
    EXPECT_EQ(mm->eventLossCounters[2]->sprite(), mm->undefeatedSprite);
    // The event data's own look drops the padlock.
    mm->HandleEventData();
    EXPECT_FALSE(mm->eventLockContainer->gameObject()->activeSelf());
}

TEST_F(HubTest, AnEventSeenForTheFirstTimeUnlocksThePadlock) {
    ASSERT_FALSE(PlayerDataManager::GetCurrentEventSeen());
    // Read before the unlock starts, as the bolt is checked relative to its own resting place and
    // ends 12 units above it.
    float boltY = mm->lockBoltTransform->anchoredPosition().y;
    mm->SetEventActive(true);
    // The event is marked as seen at once, not when the animation finishes, while the locked
    // container stays visible until the end.
    EXPECT_TRUE(PlayerDataManager::GetCurrentEventSeen());
    EXPECT_TRUE(mm->eventInactiveContainer->gameObject()->activeSelf());
    RunFor(0.6f);  // wobbled; the bolt is rising
    EXPECT_GT(mm->lockBoltTransform->anchoredPosition().y, boltY);
    // 2.1 s in, the animation is over: the containers have swapped, and the padlock is scaled to 0
    // with its wobble rotation back at 0.
    RunFor(1.5f);
    EXPECT_NEAR(mm->lockBoltTransform->anchoredPosition().y, boltY + 12, 1e-4);
    EXPECT_TRUE(mm->eventActiveContainer->gameObject()->activeSelf());
    EXPECT_FALSE(mm->eventInactiveContainer->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(mm->eventLockContainer->gameObject()->transform().localScale().x, 0);
    EXPECT_FLOAT_EQ(mm->eventLockContainer->gameObject()->transform().localRotation(), 0);
}

TEST_F(HubTest, EventTimerFollowsTheServerClock) {
    using engine::DateTime;
    DateTime now = DateTime::UtcNow();
    // The panel works from the simulated server time, not the machine's clock, so the test moves
    // through the event by changing these statics. Start and end are both placed relative to the
    // same now.
    game::BackendManager::serverTimeSynced = true;
    game::BackendManager::serverSimulatedTime = now;
    game::BackendManager::eventStartTime = now.AddHours(5);
    game::BackendManager::eventEndTime = now.AddDays(3);
    // Hiding and showing again makes the hub take up the times that were set after it first
    // appeared.
    MenuController::HideMenu<MainMenu>();
    MenuController::ShowMenu<MainMenu>();
    Frames(2);
    EXPECT_EQ(mm->eventTimerText->text(),
              game::Extensions::ToShortString(engine::TimeSpan::FromHours(5)));

    // Within the window, first time: "0s" and the panel opens.
    game::BackendManager::eventStartTime = now.AddHours(-1);
    RunFor(1.1f);
    EXPECT_EQ(mm->eventTimerText->text(), "0s");
    EXPECT_TRUE(PlayerDataManager::GetCurrentEventSeen());
    // The next reading no longer looks at the start, which has passed, but counts down to the end,
    // 3 days from now.
    RunFor(1.1f);
    EXPECT_EQ(mm->eventTimerText->text(),
              game::Extensions::ToShortString(engine::TimeSpan::FromDays(3)));

    // Over: locked again and the countdown goes.
    game::BackendManager::serverSimulatedTime = now.AddDays(4);
    RunFor(1.1f);
    EXPECT_FALSE(mm->eventTimerContainer->activeSelf());
    EXPECT_TRUE(mm->eventInactiveContainer->gameObject()->activeSelf());
}

TEST_F(HubTest, EventButtonWithoutAnEventSpinsUntilTheHubRegainsTheTop) {
    // Marked as seen so that the panel opens at once and its button is there to press, without
    // waiting for the padlock.
    PlayerDataManager::SetCurrentEventSeen();
    mm->SetEventActive(true);
    Frames(1);
    mm->eventMainButton->Press();
    EXPECT_TRUE(mm->eventLoadingContainer->activeSelf());
    EXPECT_FALSE(mm->eventMainButton->IsInteractable());
    // Time alone must not end the spinner. Only the popup's closing, which makes the hub the top
    // menu again, clears it and frees the button.
    RunFor(2);
    EXPECT_TRUE(mm->eventLoadingContainer->activeSelf());
    MenuController::ShowMenu<game::InfoPopup>();
    MenuController::HideNewestMenu();
    EXPECT_FALSE(mm->eventLoadingContainer->activeSelf());
    EXPECT_TRUE(mm->eventMainButton->IsInteractable());
}

TEST_F(HubTest, EventRemindersAreScheduledWhenEventDataIsHeld) {
    using engine::DateTime;
    // The cast is to a reference, so any other kind of scheduler throws and fails the test instead
    // of passing a null pointer on.
    auto& scheduler =
        dynamic_cast<engine::DesktopNotifications&>(engine::Notifications::Scheduler());
    auto ofType = [&](const char* type) {
        std::vector<engine::LocalNotification> out;
        for (const auto& n : scheduler.Scheduled())
            if (n.type == type) out.push_back(n);
        return out;
    };
    // No event data: nothing.
    MainMenu::ScheduleEventNotifications();
    EXPECT_TRUE(scheduler.Scheduled().empty());

    DateTime now = DateTime::UtcNow();
    game::BackendManager::eventData = game::ChallengeEvent{};
    struct Case {
        double startHours;  // from now
        double expectedStartHours;
    } cases[] = {{30, 30}, {-24, -24 + 7 * 24}};
    // A start still ahead is used as it is: 30 hours stays 30. One already past moves on by a
    // week: -24 + 168 gives 144 hours from now, the next weekly start.
    for (const auto& c : cases) {
        game::BackendManager::eventStartTime = now.AddHours(c.startHours);
        game::BackendManager::eventEndTime = now.AddDays(5);
        // Showing the hub schedules the reminders. The second pass checks that this replaces them:
        // exactly one of each type must remain.
        MenuController::HideMenu<MainMenu>();
        MenuController::ShowMenu<MainMenu>();
        auto start = ofType("eventStart");
        auto end = ofType("eventEnd");
        ASSERT_EQ(start.size(), 1u) << c.startHours;  // the old ones were withdrawn
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(start[0].due, now.AddHours(c.expectedStartHours).ToLocalTime());
        EXPECT_EQ(start[0].text, engine::Localization::Get("EventStartNotification"));
        // The end reminder comes two hours early: 5 days is 120 hours, so it falls due 118 hours
        // from now. Event times are held in UTC while reminders are due in local time, hence the
        // conversion.
        EXPECT_EQ(end[0].due, now.AddDays(5).AddHours(-2).ToLocalTime());
        EXPECT_NE(end[0].text.find("2 hours"), std::string::npos) << end[0].text;
        EXPECT_EQ(end[0].text.find("{[AMOUNT]}"), std::string::npos);
    }
    // Times the server never sent give no reminder.
    game::BackendManager::eventStartTime = DateTime::MinValue();
    game::BackendManager::eventEndTime = DateTime::MinValue();
    // Reminders from the last case are still scheduled at this point, so this call must withdraw
    // them as well as refuse to add new ones.
    MainMenu::ScheduleEventNotifications();
    EXPECT_TRUE(ofType("eventStart").empty());
    EXPECT_TRUE(ofType("eventEnd").empty());
}

TEST_F(HubTest, SideStripsComeWithTheHubAndGoUnderAPopup) {
    auto* side = mc->sideMenu->GetComponent<game::SideMenu>();
    auto* other = mc->otherMenu->GetComponent<game::OtherMenu>();
    ASSERT_NE(side, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(mc->sideMenu->activeInHierarchy());
    EXPECT_TRUE(mc->otherMenu->activeInHierarchy());
    // Hidden from the first frame: the leaderboards, share and (with no
    // channel page) more-games buttons; the mailbox badge never shows.
    EXPECT_FALSE(side->leaderboardsButton->gameObject()->activeSelf());
    EXPECT_TRUE(side->shopMenuButton->gameObject()->activeSelf());
    EXPECT_FALSE(other->shareButton->gameObject()->activeSelf());
    EXPECT_FALSE(other->moreGameButton->gameObject()->activeSelf());
    EXPECT_FALSE(side->mailboxAlert->activeSelf());
    // Compared with the live rule rather than a fixed value, since the alert depends on the daily
    // chest state.
    EXPECT_EQ(side->shopMenuAlert->activeSelf(), PlayerDataManager::IsTimeForDailyChestAlert());

    MenuController::ShowMenu<game::InfoPopup>();
    EXPECT_FALSE(mc->sideMenu->activeInHierarchy());
    EXPECT_FALSE(mc->otherMenu->activeInHierarchy());
    MenuController::HideNewestMenu();
    EXPECT_TRUE(mc->sideMenu->activeInHierarchy());
}

TEST_F(HubTest, AScreenCanKeepTheStripsButDimTheSideMenu) {
    auto* popup = MenuController::GetMenu<game::InfoPopup>();
    // Settings are changed before the popup is shown. Without them this popup hides both strips,
    // as the test above shows.
    popup->settings.showSideMenu = true;
    popup->settings.dimSideMenu = true;
    auto* side = mc->sideMenu->GetComponent<game::SideMenu>();
    auto* other = mc->otherMenu->GetComponent<game::OtherMenu>();
    // Asks the canvas groups rather than the button itself, because dimming acts on the menu as a
    // whole and not on each button's own flag.
    auto touchable = [](const engine::Ref<engine::Button>& b) {
        return engine::CanvasGroup::Combined(b->gameObject()).interactable;
    };
    ASSERT_TRUE(touchable(side->shopMenuButton));
    MenuController::ShowMenu<game::InfoPopup>();
    EXPECT_TRUE(mc->sideMenu->activeInHierarchy());
    EXPECT_TRUE(mc->otherMenu->activeInHierarchy());
    EXPECT_FALSE(touchable(side->shopMenuButton));
    EXPECT_TRUE(touchable(other->dailyButton));  // only the side menu is dimmed
    MenuController::HideNewestMenu();
    EXPECT_TRUE(touchable(side->shopMenuButton));
}

TEST_F(HubTest, SideStripButtons) {
    auto* side = mc->sideMenu->GetComponent<game::SideMenu>();
    auto* other = mc->otherMenu->GetComponent<game::OtherMenu>();
    // Starts at a value the press should not send, so a hook that is never called cannot pass for
    // a result.
    int section = -1;
    MenuController::openShopSection = [&](int s) { section = s; };
    other->specialsButton->Press();
    EXPECT_EQ(section, 1);  // the daily offers

    // The platform's achievements open only for a signed-in player.
    int views = 0;
    game::SideMenu::showPlatformAchievements = [&] { ++views; };
    side->achievementsButton->Press();
    EXPECT_EQ(views, 0);
    // A minimal signed-in player. Only IsSignedIn matters here; the other calls do nothing and
    // never invoke their Done callback.
    struct SignedIn final : engine::SocialPlatform {
        bool IsSignedIn() const override { return true; }
        std::string LocalUserName() const override { return "p"; }
        void Authenticate(Done) override {}
        void ReportScore(int64_t, std::string_view, Done) override {}
        void ReportProgress(std::string_view, double, Done) override {}
    };
    // Ownership passes to Social. The same button press that did nothing before now reaches the
    // hook, so the sign-in state alone makes the difference.
    engine::Social::SetPlatform(std::make_unique<SignedIn>());
    side->achievementsButton->Press();
    EXPECT_EQ(views, 1);
    // Takes the stub out again so that a signed-in player does not carry over into later tests.
    engine::Social::SetPlatform(nullptr);
}

}  // namespace
