// The mailbox popup: the texts of each kind of mail, what is listed, and
// claims of every reward kind, each granted once.
#include <gtest/gtest.h>

#include "engine/localization.h"
#include "engine/ui/label.h"
#include "test_social_fixture.h"
#include "ui/toggle_button.h"

namespace {

using game::BackendError;
using game::Mail;
using game::MailboxPopup;
using game::MailboxType;
using game::MenuController;
using game::RewardType;
using game::ToggleButton;
using socialtest::BackendManager;
using PDM = game::PlayerDataManager;
using engine::Localization;

// Drives the mailbox popup from received mail to granted reward. MakeMail builds a mail, Open puts
// the list into BackendManager's static mailbox and shows the popup, and Press claims a row
// through its button. A claim then waits in the fixture's `pending` list until the test answers it
// by index with an error code, so the state between request and answer can be checked before the
// balances are compared.
Mail MakeMail(std::string id, MailboxType type, RewardType reward, int amount,
              std::string data = "", int rarity = 0, std::string message = "") {
    Mail m;
    m.mailId = std::move(id);
    m.mailType = static_cast<int>(type);
    m.message = std::move(message);
    m.reward.type = static_cast<int>(reward);
    m.reward.amount = amount;
    m.reward.data = std::move(data);
    m.reward.rarity = rarity;
    return m;
}

class MailboxTest : public socialtest::SocialTest {
  protected:
    MailboxPopup* Open(std::vector<Mail> mails) {
        // The list and its fetch time are both set before ShowMenu, so the popup opens on a
        // mailbox that has just been received.
        BackendManager::mailbox = std::move(mails);
        BackendManager::mailboxFetchTime = engine::DateTime::UtcNow();
        auto* p = MenuController::ShowMenu<MailboxPopup>();
        EXPECT_NE(p, nullptr);
        Frames(2);
        return p;
    }
    static ToggleButton& Button(MailboxPopup& p, size_t row) {
        // at() throws for a row that is not listed, where [] would read out of bounds.
        return *p.mailElements.at(row)->claimButton;
    }
    void Press(MailboxPopup& p, size_t row) { Button(p, row).button->Press(); }
};

TEST_F(MailboxTest, HeadersAndMessagesByKind) {
    struct Case {
        MailboxType type;
        std::string data, message, header, shown;
    };
    const std::string wins = Localization::Get("Wins");
    const std::string placement = Localization::Get("PlacementMessage");
    // Checked first because replace() below throws when its position is npos.
    ASSERT_NE(placement.find("{0}"), std::string::npos);
    std::string placed = "#" + placement;
    placed.replace(placed.find("{0}"), 3, "3");
    // The header depends on the type alone. The text is built from `data` unless the mail has its
    // own message, which then wins, as the last two cases show; a save-data mail has neither
    // header nor text, even with data "x".
    const Case cases[] = {
        {MailboxType::ProgressReward, "5", "", Localization::Get("EventRewardsHeader"),
         "5 " + wins},
        {MailboxType::PlacementReward, "3", "", Localization::Get("EventEndRewardsHeader"), placed},
        {MailboxType::Gift, "For you", "", "!", "For you"},
        {MailboxType::Compensation, "Sorry", "", "Compensation", "Sorry"},
        {MailboxType::ModifySaveData, "x", "", "", ""},
        {MailboxType::Gift, "ignored", "Written by hand", "!", "Written by hand"},
        {MailboxType::ProgressReward, "5", "Own text", Localization::Get("EventRewardsHeader"),
         "Own text"},
    };
    for (const Case& c : cases) {
        Mail m = MakeMail("m", c.type, RewardType::Coin, 1, c.data, 0, c.message);
        EXPECT_EQ(MailboxPopup::GetMailHeaderByType(m.mailType), c.header) << c.data;
        EXPECT_EQ(MailboxPopup::MessageOf(m), c.shown) << c.data;
    }
}

TEST_F(MailboxTest, OnlySilentAndSaveDataMailsMakeAnEmptyMailbox) {
    // Neither mail gives a row here, yet the same save-data mail gets one below once a gift is
    // present: three mails, two rows, in mailbox order with the silent one skipped.
    auto* p = Open({MakeMail("s", MailboxType::Silent, RewardType::Coin, 5),
                    MakeMail("d", MailboxType::ModifySaveData, RewardType::Coin, 5)});
    EXPECT_TRUE(p->mailElements.empty());
    EXPECT_EQ(p->notificationText->text(), Localization::Get("EmptyMailbox"));
    EXPECT_FALSE(p->loadingIndicator->activeSelf());
    MenuController::HideMenu<MailboxPopup>();

    // With a gift beside them the save-data mail is listed too, silent ones never.
    p = Open({MakeMail("s", MailboxType::Silent, RewardType::Coin, 5),
              MakeMail("d", MailboxType::ModifySaveData, RewardType::Coin, 5),
              MakeMail("g", MailboxType::Gift, RewardType::Gem, 3, "Hi")});
    ASSERT_EQ(p->mailElements.size(), 2u);
    // The empty header identifies row 0 as the save-data mail.
    EXPECT_EQ(p->mailElements[0]->headerText->text(), "");
    EXPECT_EQ(p->mailElements[1]->headerText->text(), "!");
    EXPECT_EQ(p->mailElements[1]->itemAmountText->text(), "3");
    EXPECT_EQ(p->notificationText->text(), "");
}

TEST_F(MailboxTest, EveryRewardKindIsGrantedOnceWhenClaimed) {
    const game::Tank* named = nullptr;
    // Takes the first tank with a name; the card mail and the booster id below are both made from
    // it.
    for (const game::Tank& t : garagetest::Shipped()->tanks)
        if (!t.name.empty() && !named) named = &t;
    ASSERT_NE(named, nullptr);
    const game::Tank& tank = *named;
    const std::string booster = PDM::GetBoosterId(tank, garagetest::Shipped()->boosters.at(0).type);
    // Balances are compared as differences from these counts, so the test does not depend on what
    // the player starts with.
    const int cardsBefore = PDM::GetTankCardCount(tank);
    const int boosterBefore = PDM::GetBoosterCardCount(booster);
    std::vector<game::Rarity> chests;
    // Records the rarity instead of opening a chest, so the single chest mail can be checked as a
    // single call.
    MailboxPopup::openChest = [&](game::Rarity r) { chests.push_back(r); };
    auto* p = Open({MakeMail("coin", MailboxType::Gift, RewardType::Coin, 120),
                    MakeMail("gem", MailboxType::Compensation, RewardType::Gem, 7),
                    MakeMail("card", MailboxType::Gift, RewardType::TankCard, 4, tank.id),
                    MakeMail("boost", MailboxType::Gift, RewardType::BoosterCard, 2, booster),
                    MakeMail("chest", MailboxType::PlacementReward, RewardType::Chest, 1, "2", 1)});
    ASSERT_EQ(p->mailElements.size(), 5u);
    const int coins = PDM::GetCoins(), gems = PDM::GetGems();
    // Each claim is answered before the next row is pressed, which keeps claim i and row i in
    // step; a press during an open claim would be dropped.
    for (size_t i = 0; i < 5; ++i) {
        Press(*p, i);
        ASSERT_EQ(pending.claims.size(), i + 1);
        EXPECT_FALSE(pending.claims[i].silent);
        // The button goes from Disabled while the request is out to Toggled once it succeeds;
        // after a failure it returns to Default instead.
        EXPECT_EQ(Button(*p, i).currentState, ToggleButton::ButtonState::Disabled);
        pending.Answer(i, BackendError::Ok);
        EXPECT_EQ(Button(*p, i).currentState, ToggleButton::ButtonState::Toggled);
        // A claimed row does nothing when pressed again.
        Press(*p, i);
        EXPECT_EQ(pending.claims.size(), i + 1);
    }
    EXPECT_EQ(PDM::GetCoins(), coins + 120);
    EXPECT_EQ(PDM::GetGems(), gems + 7);
    EXPECT_EQ(PDM::GetTankCardCount(tank), cardsBefore + 4);
    EXPECT_EQ(PDM::GetBoosterCardCount(booster), boosterBefore + 2);
    EXPECT_EQ(chests, (std::vector<game::Rarity>{game::Rarity::Common}))
        << "the chest opens through the chest popup's entry";
    // Opening the mailbox again cannot list (and so claim) them a second time.
    MenuController::HideMenu<MailboxPopup>();
    Frames(1);
    // Only the fetch time is renewed, not the list: the popup shows whatever the claims left in
    // BackendManager::mailbox, which must be nothing.
    BackendManager::mailboxFetchTime = engine::DateTime::UtcNow();
    p = MenuController::ShowMenu<MailboxPopup>();
    Frames(2);
    EXPECT_TRUE(p->mailElements.empty());
    EXPECT_EQ(PDM::GetCoins(), coins + 120);
}

TEST_F(MailboxTest, ASecondClaimWaitsAndAFailedOneGrantsNothing) {
    auto* p = Open({MakeMail("a", MailboxType::Gift, RewardType::Coin, 50),
                    MakeMail("b", MailboxType::Gift, RewardType::Coin, 60)});
    const int coins = PDM::GetCoins();
    Press(*p, 0);
    // This press is dropped, not queued: after the retry below there are two claims in all, both
    // for the first mail.
    Press(*p, 1);  // while the first is under way
    ASSERT_EQ(pending.claims.size(), 1u);
    EXPECT_EQ(Button(*p, 1).currentState, ToggleButton::ButtonState::Default);
    // A failure must also clear claimingMail, or the retry would be refused as a second claim
    // under way.
    pending.Answer(0, BackendError::UnknownError);
    EXPECT_EQ(Button(*p, 0).currentState, ToggleButton::ButtonState::Default);
    EXPECT_EQ(PDM::GetCoins(), coins);
    EXPECT_FALSE(p->claimingMail);
    // The failed one can be claimed again.
    Press(*p, 0);
    ASSERT_EQ(pending.claims.size(), 2u);
    // The retry is a new request, so it is answered at index 1. Only the 50 of the first mail
    // arrives, never the 60 of the second.
    pending.Answer(1, BackendError::Ok);
    EXPECT_EQ(PDM::GetCoins(), coins + 50);
}

TEST_F(MailboxTest, ASaveDataMailSetsItsKeyAndGrantsNoCurrency) {
    // For save-data mails reward.id names the key to write. This one has no data, and its amount 9
    // is stored as an integer; the next one stores the string "Sam" and its 40 coins are not paid.
    Mail number = MakeMail("n", MailboxType::ModifySaveData, RewardType::Gem, 9);
    number.reward.id = "eventWeekSeen";
    Mail text = MakeMail("t", MailboxType::ModifySaveData, RewardType::Coin, 40, "Sam");
    text.reward.id = "challengeName";
    // The gift is needed: save-data mails alone are not listed, and there would be no rows to
    // press.
    auto* p = Open({number, text, MakeMail("g", MailboxType::Gift, RewardType::Coin, 1)});
    const int coins = PDM::GetCoins(), gems = PDM::GetGems();
    Press(*p, 0);
    pending.Answer(0, BackendError::Ok);
    Press(*p, 1);
    pending.Answer(1, BackendError::Ok);
    EXPECT_EQ(PDM::GetCoins(), coins);
    EXPECT_EQ(PDM::GetGems(), gems);
    EXPECT_EQ(game::TankPrefs::GetInt("eventWeekSeen", 0), 9);
    EXPECT_EQ(game::TankPrefs::GetString("challengeName", ""), "Sam");
}

TEST_F(MailboxTest, OfflineTheMailboxIsEmptyAtOnceAndClosingHidesTheBadge) {
    bool badgeHidden = false;
    MailboxPopup::hideMailboxAlert = [&] { badgeHidden = true; };
    // Shown without Open, so no mails and no fetch time are supplied by the test.
    auto* p = MenuController::ShowMenu<MailboxPopup>();
    ASSERT_NE(p, nullptr);
    Frames(2);
    EXPECT_FALSE(BackendManager::fetchingMailbox) << "nothing is asked of no server";
    EXPECT_EQ(p->notificationText->text(), Localization::Get("EmptyMailbox"));
    MenuController::HideMenu<MailboxPopup>();
    EXPECT_TRUE(badgeHidden);
    // The hook refers to the local `badgeHidden`, so it must be cleared before the test returns.
    MailboxPopup::hideMailboxAlert = nullptr;
}

}  // namespace
