// The weekly event screen: its button rules, the win bar and the extra wins,
// the reward track's slots and marks, the run purchase and the end-of-run
// offer, against the loopback game server where an answer matters.
#include <gtest/gtest.h>

#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "event_fixture.h"
#include "screens/main_menu.h"
#include "ui/small_popups.h"

namespace {

using eventtest::BackendManager;
using eventtest::EventMenu;
using eventtest::EventRun;
using eventtest::MenuController;
using eventtest::PDM;
using game::BackendError;
using game::EventProgressReward;
using garagetest::Shown;
using testsupport::TestEventBackend;

// Tests EventMenu in two ways. Some fetch the screen without opening it, set the static run state
// by hand and call a single rule, layout step or routine; others open it and let it load, from
// event data placed beforehand or from the loopback server. Routines and answers move on as frames
// are stepped, so tests run a fixed number of frames or pump until a condition holds. A purchase
// takes the gems first, then either starts a fresh run or gives them back. Static state has to be
// set before the screen opens, because loading reads it.
class EventMenuTest : public eventtest::EventScreenTest {
  protected:
    // Runs one of the screen's routines to its end.
    void RunToEnd(EventMenu* menu, engine::Routine routine) {
        auto handle = menu->StartCoroutine(std::move(routine));
        // The limit of 600 frames turns a routine that never finishes into a failed check instead
        // of a hang.
        for (int i = 0; i < 600 && handle.IsRunning(); ++i) Frames(1);
        EXPECT_FALSE(handle.IsRunning());
    }
};

TEST_F(EventMenuTest, ButtonRulesOverRunAndDefeats) {
    struct Case {
        bool active;
        int losses;
        bool buy, play;
    };
    // Play needs an active run with fewer than three losses; otherwise the buy button shows. The
    // last row is a run still marked active but already lost, so it must offer a new one.
    const Case cases[] = {{false, 0, true, false},
                          {false, 3, true, false},
                          {true, 0, false, true},
                          {true, 2, false, true},
                          {true, 3, true, false}};
    auto* menu = MenuController::GetMenu<EventMenu>();
    ASSERT_NE(menu, nullptr);
    for (const auto& c : cases) {
        BackendManager::IsEventRunActive = c.active;
        EventRun::CurrentLosses = c.losses;
        menu->ApplyButtonRules();
        EXPECT_EQ(Shown(menu->buyButton), c.buy) << c.active << " " << c.losses;
        EXPECT_EQ(Shown(menu->playButton), c.play) << c.active << " " << c.losses;
        EXPECT_FALSE(Shown(menu->subscribeButton));
    }
}

// The bar stops at 15; the 16th win fills the extra-wins bar, and from then
// on the count shows; no slot shines beyond the track.
TEST_F(EventMenuTest, WinBarStopsAtFifteenAndExtraWinsCountOn) {
    auto* menu = MenuController::GetMenu<EventMenu>();
    // GetMenu fetches the screen without opening it, so its object is switched on by hand before
    // routines run on it.
    menu->gameObject()->SetActive(true);
    struct Case {
        int wins;
        float bar, extra;
        bool reached;
        const char* count;
    };
    // For 7 wins the bar ends at 7/15, about 0.47. At 15 it is full while the extra bar is still
    // empty, and at 16 both are full and the count appears.
    for (const Case& c : {Case{15, 1, 0, false, ""}, Case{16, 1, 1, true, "16"},
                          Case{20, 1, 1, true, "20"}, Case{7, 7.0f / 15, 0, false, ""}}) {
        EventRun::CurrentWins = c.wins;
        EventRun::AnimateWin = true;
        // One screen serves every row, so its widgets are cleared each time; without this the last
        // row, 7 wins, would start with the full bars and the count left by 20.
        menu->progressBar->SetFillAmount(0);
        menu->extraWinsProgress->SetFillAmount(0);
        menu->extraWinsReachedContainer->SetActive(false);
        menu->extraWinsCountText->SetText("");
        RunToEnd(menu, EventMenu::SetWinsRoutine(menu));
        EXPECT_FLOAT_EQ(menu->progressBar->fillAmount(), c.bar) << c.wins;
        EXPECT_FLOAT_EQ(menu->extraWinsProgress->fillAmount(), c.extra) << c.wins;
        EXPECT_EQ(Shown(menu->extraWinsReachedContainer.get()), c.reached) << c.wins;
        EXPECT_EQ(menu->extraWinsCountText->text(), c.count) << c.wins;
    }
    // Leaving with 20 wins leaves a full bar and plain marks.
    EventRun::CurrentWins = 20;
    // Two losses fill the marks at index 0 and 1, and the one at index 2 stays plain.
    EventRun::CurrentLosses = 2;
    menu->OnLeave();
    EXPECT_FLOAT_EQ(menu->progressBar->fillAmount(), 1);
    EXPECT_EQ(menu->defeatCounters[1]->sprite(), menu->defeatedSprite);
    EXPECT_EQ(menu->defeatCounters[2]->sprite(), menu->undefeatedSprite);
}

TEST_F(EventMenuTest, ThirdDefeatPulsesTheMarksAndEndsAtScaleOne) {
    auto* menu = MenuController::GetMenu<EventMenu>();
    menu->gameObject()->SetActive(true);
    EventRun::CurrentLosses = 3;
    EventRun::AnimateDefeat = true;
    auto handle = menu->StartCoroutine(EventMenu::SetDefeatsRoutine(menu));
    float biggest = 1;
    // Stepped here instead of through RunToEnd, because the largest scale has to be sampled
    // between frames.
    for (int i = 0; i < 400 && handle.IsRunning(); ++i) {
        Frames(1);
        biggest =
            std::max(biggest, menu->defeatCounters[0]->gameObject()->transform().localScale().x);
    }
    EXPECT_FALSE(handle.IsRunning());
    // The peak is allowed 0.05 either way, as a frame may fall just beside the moment of 1.5.
    EXPECT_NEAR(biggest, 1.5f, 0.05f);
    for (auto& mark : menu->defeatCounters) {
        EXPECT_EQ(mark->sprite(), menu->defeatedSprite);
        // The pulse must hand the marks back at their normal size, or later showings would start
        // enlarged.
        EXPECT_FLOAT_EQ(mark->gameObject()->transform().localScale().x, 1);
    }
}

TEST_F(EventMenuTest, LayoutFitsTabletAndWideScreens) {
    auto* menu = MenuController::GetMenu<EventMenu>();
    struct Case {
        float r, h, barX, shineX, pad;
    };
    // The height h is used negated: at 4:3 the three vertical offsets are about -433, at 16:9
    // about -422.5.
    for (const Case& c :
         {Case{4.0f / 3, 433, 40, -392, 22}, Case{16.0f / 9, 422.5f, 0, -443, 26}}) {
        menu->AdjustToAspectRatio(c.r);
        EXPECT_NEAR(menu->bgTop->offsetMin().y, -c.h, 0.2f) << c.r;
        EXPECT_NEAR(menu->bgBottom->offsetMax().y, -c.h, 0.2f);
        EXPECT_NEAR(menu->rewardsContainer->anchoredPosition().y, -c.h, 0.2f);
        // Both edges get the same x, so the bar is shifted sideways and its width relative to the
        // anchors stays the same.
        EXPECT_FLOAT_EQ(menu->progressBarRect->offsetMin().x, c.barX);
        EXPECT_FLOAT_EQ(menu->progressBarRect->offsetMax().x, c.barX);
        // The shine is looked up as the first child of its mask, so the order of the children in
        // the layout matters.
        auto* shine = menu->shineMaskTop->gameObject()->transform().GetChild(0);
        EXPECT_FLOAT_EQ(
            shine->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition().x,
            c.shineX);
        EXPECT_FLOAT_EQ(menu->notchLayoutGroup->padding.left, c.pad);
        EXPECT_FLOAT_EQ(menu->notchLayoutGroup->padding.right, c.pad);
    }
}

// A screen the resume rule hides before it was ever shown.
TEST_F(EventMenuTest, HidingANeverShownScreenIsHarmless) {
    EventRun::CurrentWins = 4;
    MenuController::HideMenuByName("EventMenu");
    auto* menu = MenuController::GetMenu<EventMenu>();
    // Hiding still runs the leave step, which sets the bar from the current wins: 4/15, about
    // 0.27.
    EXPECT_FLOAT_EQ(menu->progressBar->fillAmount(), 4.0f / 15);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
}

// ---------------------------------------------------------------- the track

game::ChallengeEvent EventWith(std::vector<EventProgressReward> normal,
                               std::vector<EventProgressReward> vip) {
    // Fills in just a name and the two tracks; the other fields keep their defaults.
    game::ChallengeEvent e;
    e.eventName = {{"en", "Test Week"}};
    e.progressRewards = std::move(normal);
    e.vipProgressRewards = std::move(vip);
    return e;
}

EventProgressReward Reward(int wins, game::RewardType type, int amount,
                           game::Rarity rarity = game::Rarity::Common) {
    EventProgressReward r;
    // The id joins wins and type, so a normal and a subscriber reward with the same wins and type
    // share one.
    r.id = "r" + std::to_string(wins) + "-" + std::to_string(static_cast<int>(type));
    r.winsRequired = wins;
    // Type and rarity are kept as plain integers in the reward, hence the casts.
    r.type = static_cast<int>(type);
    r.rarity = static_cast<int>(rarity);
    r.amount = amount;
    return r;
}

TEST_F(EventMenuTest, FullTrackPrimeSlotAndChestLabels) {
    // Placed before the screen opens, so the track is built from this data without a server.
    BackendManager::eventData = TestEventBackend::MakeEvent();
    // Rewards are indexed from 0, so index 4 is the one for 5 wins.
    BackendManager::eventData->progressRewards[4].amount = 3;  // three rare chests at 5 wins
    auto* menu = OpenEvent();
    Frames(2);
    ASSERT_TRUE(menu->rewardsSet);
    EXPECT_EQ(menu->eventNameText->text(), "Iron Week");
    for (int i = 0; i < EventMenu::kSlots; ++i) {
        auto& slot = menu->rewardElements[i];
        EXPECT_TRUE(Shown(slot->contentContainer.get())) << i;
        EXPECT_EQ(slot->winCountText->text(), std::to_string(i + 1));
        // Index 14 is the 15-win slot, the last on the track and the one with the prime look; its
        // default background must be hidden in turn.
        EXPECT_EQ(Shown(slot->primeBanner.get()), i == 14) << i;
        EXPECT_EQ(Shown(slot->normalRewards->bgPrime.get()), i == 14) << i;
        EXPECT_EQ(Shown(slot->normalRewards->bgDefault.get()), i != 14) << i;
    }
    // Takes wins counted from 1 and returns whether the label shows together with its text, so one
    // comparison covers both.
    auto label = [&](int wins, bool vip) {
        auto& el = vip ? menu->rewardElements[wins - 1]->vipRewards
                       : menu->rewardElements[wins - 1]->normalRewards;
        return std::make_pair(Shown(el->textComponent.get()), el->textComponent->text());
    };
    EXPECT_EQ(label(5, false), std::make_pair(true, std::string("X3")));
    EXPECT_FALSE(label(10, false).first) << "one chest: picture only";
    EXPECT_EQ(label(1, false), std::make_pair(true, std::string("100")));
    EXPECT_EQ(label(1, true), std::make_pair(true, std::string("200")));
    const auto* pic = menu->rewardElements[14]->normalRewards->GetRewardImage(
        game::RewardType::Chest, game::Rarity::Epic);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(Shown(pic->image.get()));
}

TEST_F(EventMenuTest, ReachedAndClaimedMarksFollowTheRun) {
    BackendManager::eventData = TestEventBackend::MakeEvent();
    // Three counters drive separate marks: current wins decide which slots are reached, and the
    // two highest-wins values decide what is claimed on each track. Slot 4 is thus reached,
    // unclaimed on the normal track and claimed on the subscriber one.
    EventRun::CurrentWins = 5;
    EventRun::HighestWins = 3;
    EventRun::VipHighestWins = 5;
    auto* menu = OpenEvent();
    Frames(2);
    for (int wins = 1; wins <= 15; ++wins) {
        auto& slot = menu->rewardElements[wins - 1];
        EXPECT_EQ(Shown(slot->claimedContainer.get()), wins <= 5) << wins;
        EXPECT_EQ(Shown(slot->unclaimedContainer.get()), wins > 5) << wins;
        EXPECT_EQ(Shown(slot->normalRewards->claimedMarker.get()), wins <= 3) << wins;
        EXPECT_EQ(Shown(slot->vipRewards->claimedMarker.get()), wins <= 5) << wins;
        EXPECT_FALSE(Shown(slot->vipRewards->lockedContainer.get()))
            << "the subscriber track is open";
    }
    // A run answer moves the marks with it.
    game::FetchActiveRunResponse run;
    run.winCount = 8;
    run.rewardsClaimed = 8;
    run.vipRewardsClaimed = 8;
    menu->HandleActiveRun(run);
    // With 8 rewards claimed, index 7 is the last slot to carry the mark.
    EXPECT_TRUE(Shown(menu->rewardElements[7]->normalRewards->claimedMarker.get()));
    EXPECT_EQ(EventRun::CurrentWins, 8);
}

// Rewards out of the track's range, a subscriber track shorter than the
// normal one and a reward with no picture leave their slots empty instead of
// reaching past the track or drawing nothing in the wrong place.
TEST_F(EventMenuTest, ShortOddAndUnknownRewardsLeaveSlotsEmpty) {
    using game::RewardType;
    // The normal track mixes two good rewards (1 and 4 wins), two outside the range of 1 to 15 (0
    // and 16) and a tank card at 3. The subscriber track has a single reward, so slot 4 has
    // nothing to pair with.
    BackendManager::eventData =
        EventWith({Reward(1, RewardType::Coin, 50), Reward(0, RewardType::Coin, 5),
                   Reward(16, RewardType::Gem, 5), Reward(3, RewardType::TankCard, 2),
                   Reward(4, RewardType::Gem, 7)},
                  {Reward(1, RewardType::Coin, 100)});
    // Created before the screen opens, because the warnings are logged while the track is built.
    engine::LogCapture log;
    auto* menu = OpenEvent();
    Frames(2);
    ASSERT_TRUE(menu->rewardsSet);
    std::vector<int> shown;
    for (int i = 0; i < EventMenu::kSlots; ++i)
        if (Shown(menu->rewardElements[i]->contentContainer.get())) shown.push_back(i + 1);
    // The tank card's slot still opens its container; what stays hidden is the label inside.
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(log.Contains("a reward for 0 wins has no slot"));
    EXPECT_TRUE(log.Contains("a reward for 16 wins has no slot"));
    auto& card = menu->rewardElements[2]->normalRewards;
    EXPECT_FALSE(Shown(card->textComponent.get())) << "no picture for a tank card, no label";
    EXPECT_FALSE(Shown(menu->rewardElements[3]->vipRewards->textComponent.get()))
        << "no subscriber reward paired with slot 4";
    EXPECT_TRUE(Shown(menu->rewardElements[3]->normalRewards->textComponent.get()));
}

// ---------------------------------------------------------------- buying a run

TEST_F(EventMenuTest, RunBoughtWithNoServerIsRefunded) {
    MakeClient();
    PDM::AddGems(500, false);
    const int before = PDM::GetGems();
    const int price = PDM::Config().eventRerunCost.amount;
    ASSERT_GT(price, 0);
    auto* menu = OpenEvent();
    Frames(2);
    // The price is taken within this call, before an answer can exist. The failure comes within
    // the next three frames and has to undo the charge.
    menu->BuyRun();
    EXPECT_EQ(PDM::GetGems(), before - price) << "paid first";
    EXPECT_TRUE(Shown(menu->loadingContainer.get()));
    Frames(3);
    EXPECT_EQ(PDM::GetGems(), before) << "given back";
    EXPECT_TRUE(Shown(menu->buyButton));
    EXPECT_FALSE(Shown(menu->loadingContainer.get()));
    EXPECT_TRUE(MenuController::IsShown<game::ConnectionErrorPopup>());
    EXPECT_FALSE(BackendManager::IsEventRunActive);
    // Reloading drops the values in memory, so the balance read next comes from the save.
    game::TankPrefs::ResetForTests();
    game::TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetGems(), before) << "and the refund was saved";
}

TEST_F(EventMenuTest, UnaffordableRunOffersCurrencyInstead) {
    MakeClient();
    while (PDM::GetGems() > 0) PDM::AddGems(-PDM::GetGems(), false);
    auto* menu = OpenEvent();
    Frames(2);
    int built = 0;
    // Counts each request as it is built, which catches an attempt to contact the server even if
    // it is never sent.
    const int id = BackendManager::OnRequestBuilt.Add(
        [&](const game::BackendRequest&, const auto&) { ++built; });
    int offered = 0;
    PDM::ShowOutOfCurrencyPopup = [&](game::CurrencyType currency, int) {
        // Counts the popup just when it asks for gems; a request for coins would leave the total
        // at 0.
        offered += currency == game::CurrencyType::Gems;
    };
    menu->BuyRun();
    Frames(2);
    // The callback refers to a local of this test, so it is dropped before that goes out of scope,
    // as is the request listener.
    PDM::ShowOutOfCurrencyPopup = nullptr;
    BackendManager::OnRequestBuilt.Remove(id);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(Shown(menu->buyButton));
}

TEST_F(EventMenuTest, RunStartedOnTheServerResetsTheRun) {
    auto& event = Serve();
    PDM::AddGems(500, false);
    // Leftovers of a finished run (9 wins, 3 losses, the offer already seen) that starting a new
    // one has to wipe.
    EventRun::CurrentWins = 9;
    EventRun::CurrentLosses = 3;
    PDM::SetEventEndRewardOfferSeen(true);
    auto* menu = OpenEvent();
    // Waits for the first answer about the run as well as the track, so that a late one cannot
    // change the counters after the purchase.
    ASSERT_TRUE(PumpUntil([&] { return menu->rewardsSet && BackendManager::activeRunFetched; }));
    EXPECT_TRUE(Shown(menu->buyButton)) << "no run on the server yet";
    const int gems = PDM::GetGems();
    menu->BuyRun();
    // Needs both sides: the server has started one run, and the client has taken the answer and
    // shows Play.
    ASSERT_TRUE(
        PumpUntil([&] { return event.Snapshot().runsStarted == 1 && Shown(menu->playButton); }));
    EXPECT_EQ(PDM::GetGems(), gems - PDM::Config().eventRerunCost.amount) << "paid once, kept";
    EXPECT_EQ(EventRun::CurrentWins, 0);
    EXPECT_EQ(EventRun::CurrentLosses, 0);
    EXPECT_FALSE(PDM::GetEventEndRewardOfferSeen());
    EXPECT_FALSE(Shown(menu->buyButton));
    EXPECT_TRUE(BackendManager::IsEventRunActive);
    ASSERT_TRUE(PumpUntil([&] { return menu->runLoadingDone(); }));
    EXPECT_TRUE(Shown(menu->playButton));
}

// ---------------------------------------------------------------- end of a run

TEST_F(EventMenuTest, EndOfRunOfferCollectsTheUnclaimedTrackRewards) {
    // A run over at 3 losses, with 4 wins but 2 claimed on each track: the rewards for 3 and 4
    // wins are left, two per track.
    auto& event = Serve();
    event.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 4;
        s.run.losses = 3;
        s.run.rewardsClaimed = 2;
        s.run.vipRewardsClaimed = 2;
    });
    auto* menu = OpenEvent();
    ASSERT_TRUE(PumpUntil([&] { return MenuController::IsShown<game::UnclaimedRewardsPopup>(); }));
    EXPECT_EQ(server->Count("fetchMailbox"), 1);
    ASSERT_EQ(menu->rewardsToShow.size(), 2u);
    EXPECT_EQ(menu->rewardsToShow[0].winsRequired, 3);
    EXPECT_EQ(menu->vipRewardsToShow.size(), 2u);
    EXPECT_TRUE(PDM::GetEventEndRewardOfferSeen()) << "offered once a week";
    auto* popup = MenuController::GetMenu<game::UnclaimedRewardsPopup>();
    EXPECT_EQ(popup->normalCoinRewards->TotalAmount, 300);
    EXPECT_EQ(popup->normalGemRewards->TotalAmount, 4);
    EXPECT_EQ(popup->vipCoinRewards->TotalAmount, 600);

    // Seen this week: coming back asks no more.
    MenuController::HideMenu<game::UnclaimedRewardsPopup>();
    MenuController::HideMenu<EventMenu>();
    OpenEvent();
    Frames(30);
    // The count stays at the single fetch of the first visit, so the seen mark stops the offer
    // before the mailbox is asked.
    EXPECT_EQ(server->Count("fetchMailbox"), 1);
}

TEST_F(EventMenuTest, RunningRunAskForNoOfferAndAWinShinesItsSlot) {
    auto& event = Serve();
    event.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 6;
        s.run.losses = 1;
    });
    // Asks for the win animation; with 6 wins on the server the slot to shine is index 5.
    EventRun::AnimateWin = true;
    auto* menu = OpenEvent();
    ASSERT_TRUE(PumpUntil([&] { return menu->rewardElements[5]->IsShining(); }));
    EXPECT_EQ(server->Count("fetchMailbox"), 0);
    EXPECT_NEAR(menu->progressBar->fillAmount(), 6.0f / 15, 1e-4);
    EXPECT_TRUE(Shown(menu->playButton));
    ASSERT_TRUE(PumpUntil([&] { return menu->runLoadingDone(); }));
    // The flag is used up by the time loading is done, so opening the screen again does not replay
    // the win.
    EXPECT_FALSE(EventRun::AnimateWin);
}

// The default game: no server. The hub's event panel stays locked, its info
// opens, and nothing leaves the process.
TEST_F(EventMenuTest, WithNoServerTheHubsEventIsLockedAndItsInfoOpens) {
    // A live server that the client is never told about; an empty record at the end shows that
    // nothing was sent to it.
    testsupport::TestGameServer listening;  // nobody points the game at it
    MakeClient();
    auto* main = MenuController::ShowMenu<game::MainMenu>();
    ASSERT_NE(main, nullptr);
    Frames(30);
    EXPECT_FALSE(Shown(main->eventActiveContainer));
    EXPECT_TRUE(Shown(main->eventInactiveContainer));
    ASSERT_FALSE(main->eventInfoButtons.empty());
    main->eventInfoButtons[0]->onClick.Invoke();
    Frames(3);
    EXPECT_TRUE(MenuController::IsShown<game::EventInfoPopup>());
    EXPECT_FALSE(MenuController::IsShown<EventMenu>());
    EXPECT_FALSE(BackendManager::IsConnected());
    EXPECT_TRUE(listening.received().empty());
}

// With a game server the hub asks for the week's event on its own, unlocks
// the panel, and the panel opens the event screen.
TEST_F(EventMenuTest, WithAServerTheHubUnlocksAndOpensTheEvent) {
    Serve();
    MenuController::HideMenu<game::MainMenu>();  // the hub comes up again, now with a server
    auto* main = MenuController::ShowMenu<game::MainMenu>();
    ASSERT_NE(main, nullptr);
    // The panel and the event data are awaited together, since the button pressed next opens a
    // screen that needs the data.
    ASSERT_TRUE(PumpUntil([&] {
        return Shown(main->eventActiveContainer) && BackendManager::eventData.has_value();
    }));
    EXPECT_TRUE(BackendManager::IsEventActive());
    main->eventMainButton->onClick.Invoke();
    Frames(2);
    EXPECT_TRUE(MenuController::IsShown<EventMenu>());
    EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::Event);
}

// Every wait for an answer ends when no server is configured.
TEST_F(EventMenuTest, WithNoServerTheWaitsEnd) {
    MakeClient();
    auto* menu = OpenEvent();
    Frames(5);
    EXPECT_TRUE(menu->runLoadingDone());
    EXPECT_TRUE(menu->rewardsLoadingDone());
    EXPECT_FALSE(Shown(menu->loadingContainer.get()));
    // Done loading is not the same as loaded: the waits finish, but without event data no track is
    // built.
    EXPECT_FALSE(menu->rewardsSet);
}

}  // namespace
