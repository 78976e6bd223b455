// The popups around the event screen: the unclaimed rewards (sums, marks,
// the claim against the loopback server, what is granted and in which
// order), the event info's dates in two time zones and the version notice.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/tank_prefs.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "event_fixture.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/small_popups.h"

namespace {

using eventtest::BackendManager;
using eventtest::EventMenu;
using eventtest::EventRun;
using eventtest::MenuController;
using eventtest::PDM;
using game::BackendError;
using game::EventProgressReward;
using game::Rarity;
using game::RewardType;
using game::UnclaimedRewardsPopup;
using garagetest::Shown;

// The id is the same for all rewards, so they differ here by type, rarity and amount alone.
EventProgressReward R(RewardType type, int amount, Rarity rarity = Rarity::Common, int wins = 1) {
    EventProgressReward r;
    r.id = "x";
    r.type = static_cast<int>(type);
    r.rarity = static_cast<int>(rarity);
    r.amount = amount;
    r.winsRequired = wins;
    return r;
}

int ShownMarks(const game::EventEndRewards& box) {
    return static_cast<int>(std::count_if(box.countIndicators.begin(), box.countIndicators.end(),
                                          [](const auto& m) { return Shown(m.get()); }));
}

// A test offers rewards, claims them and compares balances. Where chests matter it first swaps the
// chest popup's hook for a recorder.
class UnclaimedRewards : public eventtest::EventScreenTest {
  protected:
    UnclaimedRewardsPopup* Offer(const std::vector<EventProgressReward>& normal,
                                 const std::vector<EventProgressReward>& vip) {
        auto* popup = MenuController::ShowMenu<UnclaimedRewardsPopup>();
        popup->SetRewards(normal, vip);
        Frames(1);
        return popup;
    }
    // The chest popup's part: the chest it is handed first, then the ones
    // still waiting behind it, in the order they will open.
    std::vector<Rarity> opened;
    // Copies the handed chest and the queue behind it in one go. The completion callback is
    // dropped, so the recorder never asks for the next chest.
    void NoteChests() {
        PDM::OpenChestInPopup = [this](Rarity rarity, std::function<void()>) {
            opened.push_back(rarity);
            opened.insert(opened.end(), PDM::chestQueue.begin(), PDM::chestQueue.end());
            return true;
        };
    }
    void TearDown() override {
        // The hook is static and holds a pointer to this fixture; left set, a later test could
        // write into a destroyed object.
        PDM::OpenChestInPopup = nullptr;
        EventScreenTest::TearDown();
    }
    // The most coin icons in the air at once over the next two seconds.
    int MostCoinIconsInFlight() {
        // The peak is taken frame by frame, because a count read at the end would miss icons that
        // had already landed.
        int most = 0;
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            if (auto* c = game::AnimatedCurrencyController::instance())
                most = std::max(most, c->inFlightCount());
        }
        return most;
    }
};

TEST_F(UnclaimedRewards, BoxesSumTheirTrackAndCountTheirRewards) {
    auto* popup =
        Offer({R(RewardType::Coin, 100), R(RewardType::Gem, 5), R(RewardType::TankCard, 9)},
              {R(RewardType::Coin, 300), R(RewardType::Coin, 500),
               R(RewardType::Chest, 2, Rarity::Rare), R(RewardType::Chest, 1, Rarity::Epic)});
    EXPECT_TRUE(Shown(popup->vipContainer.get()));
    EXPECT_FALSE(Shown(popup->nonVipContainer.get()));
    EXPECT_TRUE(PDM::GetEventEndRewardOfferSeen());

    EXPECT_EQ(popup->vipCoinRewards->TotalAmount, 800);
    EXPECT_EQ(ShownMarks(*popup->vipCoinRewards), 2);
    EXPECT_EQ(popup->vipCoinRewards->amountText[0]->text(), "800");
    EXPECT_EQ(popup->normalCoinRewards->TotalAmount, 100);
    EXPECT_EQ(ShownMarks(*popup->normalCoinRewards), 1);
    EXPECT_FALSE(Shown(popup->vipGemRewards.get())) << "an empty box is hidden";

    auto& chests = *popup->vipChestRewards;
    EXPECT_TRUE(Shown(&chests));
    // Chest amounts are indexed by rarity: 0 common, 1 rare, 2 epic. A rarity without chests has
    // its number hidden, not shown as 0.
    EXPECT_FALSE(Shown(chests.amountText[0].get())) << "no common chests";
    EXPECT_EQ(chests.amountText[1]->text(), "2");
    EXPECT_EQ(chests.amountText[2]->text(), "1");
    // The picture follows the better rarity, not the larger count: one epic chest wins over two
    // rare ones.
    EXPECT_EQ(chests.chestImage->sprite(), game::ChestPicture(PDM::Config(), Rarity::Epic));
    EXPECT_NE(chests.chestImage->sprite(), game::ChestPicture(PDM::Config(), Rarity::Rare));
}

TEST_F(UnclaimedRewards, AClaimGrantsOnceAndQueuesChestsSubscriberFirst) {
    Serve();
    const int coins = PDM::GetCoins(), gems = PDM::GetGems();
    auto* popup =
        Offer({R(RewardType::Coin, 100), R(RewardType::Gem, 4),
               R(RewardType::Chest, 1, Rarity::Epic), R(RewardType::Chest, 1, Rarity::Common)},
              {R(RewardType::Coin, 300), R(RewardType::Coin, 500), R(RewardType::Gem, 8),
               R(RewardType::Chest, 1, Rarity::Epic), R(RewardType::Chest, 2, Rarity::Rare),
               R(RewardType::Chest, 1, Rarity::Common)});
    // The tracks start apart, 6 wins against 2; the claim pays both and brings the subscriber's
    // mark up to 6.
    EventRun::HighestWins = 6;
    EventRun::VipHighestWins = 2;
    NoteChests();
    popup->Claim();
    popup->Claim();  // a second tap while the first is on its way
    // The button locks within the call, before any reply. The single request counted below shows
    // that the second tap sent nothing.
    EXPECT_FALSE(popup->claimVipButton->interactable());
    ASSERT_TRUE(PumpUntil([&] { return !MenuController::IsShown<UnclaimedRewardsPopup>(); }));
    EXPECT_EQ(server->Count("claimEventRewards"), 1);
    EXPECT_EQ(PDM::GetCoins(), coins + 900);
    EXPECT_EQ(PDM::GetGems(), gems + 12);
    // Amounts unfold into single chests: 1 + 2 + 1 from the subscriber track and 1 + 1 from the
    // normal one make six.
    ASSERT_TRUE(PumpUntil([&] { return opened.size() == 6; }));
    // Each track runs from common up to epic although the offer lists epic first. The subscriber
    // track goes ahead as a whole, so the list is not sorted across both.
    EXPECT_EQ(opened, (std::vector<Rarity>{Rarity::Common, Rarity::Rare, Rarity::Rare, Rarity::Epic,
                                           Rarity::Common, Rarity::Epic}));
    EXPECT_EQ(EventRun::VipHighestWins, 6);
    EXPECT_GT(MostCoinIconsInFlight(), 0);

    // The coins and gems were saved before anything else happened.
    game::TankPrefs::ResetForTests();
    game::TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetCoins(), coins + 900);
}

TEST_F(UnclaimedRewards, ARefusedClaimGrantsNothingAndCanBeTriedAgain) {
    Serve();
    server->Refuse("claimEventRewards", BackendError::ServerBusy);
    const int coins = PDM::GetCoins();
    auto* popup = Offer({R(RewardType::Coin, 100)}, {R(RewardType::Chest, 1, Rarity::Rare)});
    popup->Claim();
    ASSERT_TRUE(PumpUntil([&] { return MenuController::IsShown<game::ConnectionErrorPopup>(); }));
    // Both buttons are released after a refusal, otherwise the offer would stay open with no way
    // to claim it.
    EXPECT_TRUE(popup->claimVipButton->interactable());
    EXPECT_TRUE(popup->claimNormalButton->interactable());
    EXPECT_EQ(PDM::GetCoins(), coins);
    EXPECT_TRUE(PDM::chestQueue.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(popup->gameObject()->activeSelf());

    // The server takes the second try.
    server->On("claimEventRewards", [](const testsupport::TestGameServer::Json&) {
        // The reply names no rewards: what is granted comes from the lists the popup was given,
        // and an empty mailbox still counts as success.
        return testsupport::TestGameServer::Json{
            {"mailbox", testsupport::TestGameServer::Json::array()}};
    });
    MenuController::HideMenu<game::ConnectionErrorPopup>();
    NoteChests();
    popup->Claim();
    ASSERT_TRUE(PumpUntil([&] { return PDM::GetCoins() == coins + 100 && !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<Rarity>{Rarity::Rare});
}

// Too few coins for one flying icon: granted all the same, the counter
// brought up to date, and no icon launched (a stack size of 0).
TEST_F(UnclaimedRewards, SmallCoinAmountsArriveWithoutIcons) {
    Serve();
    const int coins = PDM::GetCoins();
    // 30 is under the 40 used for subscriber coins and 19 under the 20 used for normal ones, so
    // both stacks come to 0.
    auto* popup = Offer({R(RewardType::Coin, 19)}, {R(RewardType::Coin, 30)});
    popup->Claim();
    ASSERT_TRUE(PumpUntil([&] { return PDM::GetCoins() == coins + 49; }));
    EXPECT_EQ(MostCoinIconsInFlight(), 0);
    // No icon lands to raise the counter, so the claim has to set it to the new balance itself.
    EXPECT_EQ(MenuController::instance()->topTotalCoinsText->currentCount(), coins + 49);
}

TEST(UnclaimedRewardsFlight, StackSizes) {
    using P = UnclaimedRewardsPopup;
    // The coin cases are whole divisions: 800 / 40 = 20, 100 / 20 = 5, 30 / 40 = 0. The gem case
    // is not the plain quotient, since 7 and 1 give 1.
    EXPECT_EQ(P::FlightStack(800, 40), 20);  // subscriber coins
    EXPECT_EQ(P::FlightStack(100, 20), 5);   // normal coins
    EXPECT_EQ(P::FlightStack(30, 40), 0);
    EXPECT_EQ(P::FlightStack(7, 1), 1);  // gems
}

TEST_F(UnclaimedRewards, WithNoServerTheClaimStaysOpen) {
    // A client without a server: the request fails on its own, and three frames are enough for the
    // error to show and the button to be released.
    MakeClient();
    const int coins = PDM::GetCoins();
    auto* popup = Offer({R(RewardType::Coin, 100)}, {});
    popup->Claim();
    Frames(3);
    EXPECT_TRUE(MenuController::IsShown<game::ConnectionErrorPopup>());
    EXPECT_TRUE(popup->claimVipButton->interactable());
    EXPECT_EQ(PDM::GetCoins(), coins);
}

// ---------------------------------------------------------------- event info

class EventInfo : public eventtest::EventScreenTest {
  protected:
    game::EventInfoPopup* Open() {
        auto* p = MenuController::ShowMenu<game::EventInfoPopup>();
        Frames(2);
        return p;
    }
    // Reads the value handed to the text, before it is merged into the sentence. A name that was
    // not set makes at() throw.
    static std::string Param(game::EventInfoPopup* p, const char* name) {
        return p->texts[0]->parameters().at(name);
    }
};

TEST_F(EventInfo, WithoutEventTheLastWeekInLocalTimeInTwoZones) {
    struct Case {
        const char* tz;
        const char* start;
        const char* end;
    };
    // POSIX zone strings count westwards: JST-9 is nine hours ahead of UTC, PST8 eight behind.
    // From 07:00 UTC that gives 4 PM the same day and 11 PM the day before, so the weekday moves
    // too.
    for (const Case& c :
         {Case{"UTC0", "Thu 7:00 AM", "Mon 7:00 AM"}, Case{"JST-9", "Thu 4:00 PM", "Mon 4:00 PM"},
          Case{"PST8", "Wed 11:00 PM", "Sun 11:00 PM"}}) {
        UseTimeZone(c.tz);
        auto* p = Open();
        EXPECT_EQ(Param(p, "GAME_MODE"), "1VS1") << c.tz;
        EXPECT_EQ(Param(p, "START_TIME"), c.start) << c.tz;
        EXPECT_EQ(Param(p, "END_TIME"), c.end) << c.tz;
        MenuController::HideMenu<game::EventInfoPopup>();
    }
    // The zone is still PST8 here, yet the moments themselves stay in UTC, from Thursday 22 to
    // Monday 26 February.
    EXPECT_EQ(game::EventInfoPopup::EndMoment(),
              engine::DateTime(2024, 2, 26, 7, 0, 0, engine::DateTimeKind::Utc));
    EXPECT_EQ(game::EventInfoPopup::StartMoment(),
              engine::DateTime(2024, 2, 22, 7, 0, 0, engine::DateTimeKind::Utc));
    const std::string shown = MenuController::GetMenu<game::EventInfoPopup>()
                                  ->texts[0]
                                  ->GetComponent<engine::Label>()
                                  ->text();
    EXPECT_NE(shown.find("Sun 11:00 PM"), std::string::npos) << shown;
}

TEST_F(EventInfo, AStatusThatCannotArriveKeepsTheDefaults) {
    MakeClient();
    client->FetchEventStatus(nullptr, true);
    // The request must still be pending. With none under way the popup shows local times and 1VS1,
    // as in the test above, not these fixed defaults.
    ASSERT_TRUE(BackendManager::fetchingEventStatus);
    auto* p = Open();
    EXPECT_EQ(Param(p, "GAME_MODE"), "1vs1");
    EXPECT_EQ(Param(p, "START_TIME"), "Thu 07:00 (GMT+0)");
    EXPECT_EQ(Param(p, "END_TIME"), "Mon 07:00 (GMT+0)");
}

TEST_F(EventInfo, TheServersWeekAndModeOnceTheStatusArrives) {
    auto& event = Serve();
    auto two = testsupport::TestEventBackend::MakeEvent();
    two.versusMode = 2;
    event.OpenAround(eventtest::kNowUnix, two);
    BackendManager::eventData = two;
    client->FetchEventStatus(nullptr, true);
    auto* p = Open();
    // The popup was opened before the reply, so this also shows that texts already on screen are
    // refilled when the status comes in.
    ASSERT_TRUE(PumpUntil([&] { return Param(p, "GAME_MODE") == "2VS2"; }));
    // A day before and three days after 18:05 UTC on Thursday.
    EXPECT_EQ(Param(p, "START_TIME"), "Wed 6:05 PM");
    EXPECT_EQ(Param(p, "END_TIME"), "Sun 6:05 PM");
}

// Info texts follow the language: German days and a 24-hour clock.
TEST_F(EventInfo, DatesInTheCurrentLanguage) {
    UseTimeZone("CET-1");
    ASSERT_TRUE(engine::Localization::SetLanguage("German"));
    auto* p = Open();
    EXPECT_EQ(Param(p, "START_TIME"), "Do. 08:00");
    EXPECT_EQ(Param(p, "END_TIME"), "Mo. 08:00");
    // The language is shared by the whole program; left in German it would change the texts other
    // tests compare.
    engine::Localization::SetLanguage("English");
}

TEST(EventDateCulture, ShortDayAndTimeByLanguage) {
    const engine::DateTime monday(2024, 2, 26, 16, 5, 0);
    struct Case {
        const char* code;
        const char* text;
    };
    for (const Case& c : {Case{"en", "Mon 4:05 PM"}, Case{"de", "Mo. 16:05"},
                          Case{"ru", "пн 16:05"}, Case{"zh-CN", "周一 16:05"}}) {
        // An unknown code gives null, not a fallback, as the last check shows, so the pointer has
        // to be tested before formatting.
        const auto* culture = game::EventDateCulture::Find(c.code);
        ASSERT_NE(culture, nullptr) << c.code;
        EXPECT_EQ(culture->Format(monday), c.text);
    }
    EXPECT_EQ(game::EventDateCulture::Invariant().Format(monday.AddHours(-9)), "Mon 07:05");
    EXPECT_EQ(game::EventDateCulture::Find("xx"), nullptr);
}

}  // namespace
