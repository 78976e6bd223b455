// Mailbox rewards, shown and silent, the save-key mails, the bundle gate
// and the prompt gates.
#include "core/backend_protocol.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::BackendReward;
using game::RewardType;

// Builds a reward as a mail carries it, with the type as a plain number. The data field names the
// tank or booster for card rewards; rarity matters only for chests, where amount is how many to
// open.
BackendReward Reward(RewardType type, int amount, std::string data = "", int rarity = 0) {
    BackendReward r;
    r.type = static_cast<int>(type);
    r.amount = amount;
    r.data = std::move(data);
    r.rarity = rarity;
    return r;
}

TEST_F(ProfileTest, MailChestsOpenInOrderAndSaveOnceAtTheEnd) {
    StartProfileToEnd();
    std::vector<Rarity> shown;
    std::function<void()> hide;
    PDM::OpenChestInPopup = [&](Rarity r, std::function<void()> onHidden) {
        shown.push_back(r);
        hide = std::move(onHidden);
        return true;
    };
    const int writes = files_.writes;
    // One reward with amount 3 becomes three queue entries of rarity 2, which is Rare. They share
    // one closing save, made after the third popup is hidden.
    PDM::AddRewardItem(Reward(RewardType::Chest, 3, "", 2));
    for (int i = 0; i < 3; ++i) {
        hide();
        Frames(1);
    }
    EXPECT_EQ(shown, std::vector<Rarity>(3, Rarity::Rare));
    EXPECT_EQ(files_.writes, writes + 1);

    // An invalid rarity must stop the reward before the queue: no popup, no entry left behind and
    // not even the save that opening an empty queue would make.
    PDM::AddRewardItem(Reward(RewardType::Chest, 2, "", 9));  // no such rarity
    Frames(2);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_TRUE(PDM::chestQueue.empty());
    EXPECT_EQ(files_.writes, writes + 1);
}

TEST_F(ProfileTest, MailRewardsGrantAndSkipUnknownTargets) {
    PDM::AddRewardItem(Reward(RewardType::Coin, 70));
    PDM::AddRewardItem(Reward(RewardType::Gem, 9));
    PDM::AddRewardItem(Reward(RewardType::TankCard, 2, "tank6"));
    // Unknown names are looked up before anything is written. The -1 read back at the end shows
    // that no key was created for this tank, which a plain count of 0 would not prove.
    PDM::AddRewardItem(Reward(RewardType::TankCard, 2, "tank60"));
    PDM::AddRewardItem(Reward(RewardType::BoosterCard, 4, "voltaMine"));
    PDM::AddRewardItem(Reward(RewardType::BoosterCard, 4, "voltaLaser"));
    // None of the balances and counts checked below moves for this type.
    PDM::AddRewardItem(Reward(RewardType::GoldStar, 4));
    EXPECT_EQ(PDM::GetCoins(), 70);
    EXPECT_EQ(PDM::GetGems(), 9);
    EXPECT_EQ(PDM::GetTankCardCount(Tank(6)), 2);
    EXPECT_EQ(PDM::GetBoosterCardCount("voltaMine"), 4);
    EXPECT_EQ(PDM::GetBoosterCardCount("voltaLaser"), 0);
    EXPECT_EQ(Int("tank60Cards", -1), -1);
}

TEST_F(ProfileTest, NegativeMailGrantsFloorAtZeroAndNeverRaiseLevels) {
    TankPrefs::SetInt("gems", 30);
    // 30 - 50 stops at 0. A negative grant takes what is there instead of being refused as a
    // purchase would be.
    PDM::AddRewardItem(Reward(RewardType::Gem, -50));
    EXPECT_EQ(PDM::GetGems(), 0);
    TankPrefs::SetInt("coins", 10);
    PDM::AddRewardItem(Reward(RewardType::Coin, -4));
    EXPECT_EQ(PDM::GetCoins(), 6);

    // A tank losing all its cards: 0 cards, level 0, unlock key 0.
    PDM::AddTankCards(Tank(1), 5, false);
    TankPrefs::SetInt("tank1Level", 2);
    // Taking all 5 cards has to reset the level and the unlock key as well; a level left at 2
    // would belong to a tank without cards.
    PDM::AddRewardItem(Reward(RewardType::TankCard, -5, "tank1"));
    EXPECT_EQ(PDM::GetTankCardCount(Tank(1)), 0);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(Tank(1)), 0);
    EXPECT_EQ(Int("tank1_unlocked"), 0);

    // A bought level stays when the cards left would reach a higher one.
    PDM::AddTankCards(Tank(2), 10, false);  // cards reach level 4
    TankPrefs::SetInt("tank2Level", 1);
    // The new level is the lower of the current one and what the cards hold, so taking cards away
    // can never act as a free upgrade.
    PDM::AddRewardItem(Reward(RewardType::TankCard, -1, "tank2"));
    EXPECT_EQ(PDM::GetTankCardCount(Tank(2)), 9);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(Tank(2)), 1);
    // ... and drops to what the remaining cards hold.
    TankPrefs::SetInt("tank2Level", 3);
    PDM::AddRewardItem(Reward(RewardType::TankCard, -7, "tank2"));  // 2 cards: level 1
    EXPECT_EQ(PDM::GetTankUpgradeLevel(Tank(2)), 1);

    // A tank still holding all its cards keeps its top level (the whole
    // table held reads as the top level, not as level 0).
    TankPrefs::SetInt("tank3Cards", 14);  // more than the table needs, as an old save may hold
    TankPrefs::SetInt("tank3Level", 3);
    // The cards are taken off the stored number first and the rest is then capped: 14 - 2 = 12,
    // capped to the 10 the table needs. Capping first would leave 8.
    PDM::AddRewardItem(Reward(RewardType::TankCard, -2, "tank3"));
    EXPECT_EQ(PDM::GetTankCardCount(Tank(3)), 10);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(Tank(3)), 3);

    // Boosters: 7 cards at level 2, minus 2 leaves 5 cards, which hold level 1.
    TankPrefs::SetInt("voltaMineCount", 7);
    TankPrefs::SetInt("voltaMineLevel", 2);
    PDM::AddRewardItem(Reward(RewardType::BoosterCard, -2, "voltaMine"));
    EXPECT_EQ(PDM::GetBoosterCardCount("voltaMine"), 5);
    EXPECT_EQ(PDM::GetBoosterLevel("voltaMine"), 1);
    // Never raised: 10 cards would hold level 3, the booster stays at 0.
    TankPrefs::SetInt("voltaAirstrikeCount", 12);
    PDM::AddRewardItem(Reward(RewardType::BoosterCard, -2, "voltaAirstrike"));
    EXPECT_EQ(PDM::GetBoosterCardCount("voltaAirstrike"), 10);
    EXPECT_EQ(PDM::GetBoosterLevel("voltaAirstrike"), 0);
    PDM::AddRewardItem(Reward(RewardType::BoosterCard, -50, "voltaAirstrike"));
    EXPECT_EQ(PDM::GetBoosterCardCount("voltaAirstrike"), 0);
}

TEST_F(ProfileTest, SilentMailsAreRemovedWithoutAReply) {
    StartProfileToEnd();
    // The component has to exist before the mails are handled, since the claims go out through it.
    engine::GameObject::Create("Backend")->AddComponent<game::BackendManager>();
    auto mail = [](const char* id, game::MailboxType type) {
        game::Mail m;
        m.mailId = id;
        m.mailType = static_cast<int>(type);
        return m;
    };
    // Silent and ModifySaveData mails are claimed without the player, while the Gift has to stay
    // in the mailbox. It sits between the two, so skipping it must not end the walk.
    game::BackendManager::mailbox = std::vector<game::Mail>{
        mail("a", game::MailboxType::Silent), mail("b", game::MailboxType::Gift),
        mail("c", game::MailboxType::ModifySaveData)};
    std::vector<std::string> claimed;
    int id =
        game::BackendManager::OnRequestBuilt.Add([&](const game::BackendRequest& r, const auto&) {
            if (auto* claim = dynamic_cast<const game::ClaimMailboxItemRequest*>(&r))
                claimed.push_back(claim->id + (claim->silent ? "!" : ""));
        });
    const int writes = files_.writes;
    PDM::HandleSilentMailboxItems();
    // 200 frames of 0.05 s give 10 s, well beyond the second between the two mails.
    Frames(200, 0.05);  // a second between mails
    // The listener holds a reference to the local list, so it is removed before that list goes
    // away.
    game::BackendManager::OnRequestBuilt.Remove(id);
    EXPECT_EQ(claimed, (std::vector<std::string>{"a!", "c!"}));
    ASSERT_TRUE(game::BackendManager::mailbox);
    ASSERT_EQ(game::BackendManager::mailbox->size(), 1u);
    EXPECT_EQ((*game::BackendManager::mailbox)[0].mailId, "b");
    EXPECT_EQ(files_.writes, writes);  // no reply, nothing to save
}

TEST_F(ProfileTest, SilentRepliesApplyOnlyWithoutError) {
    game::ClaimMailboxItemResponse ok;
    game::ClaimMailboxItemResponse failed;
    failed.error = game::BackendError::ServerBusy;
    BackendReward key;
    key.id = "isNextBossRushFree";
    // Type 1 stores the amount as a number and type 0 stores the data as text. Any other type,
    // such as the 2 further down, is ignored and leaves the earlier value in place.
    key.type = 1;
    key.amount = 1;
    // A failed reply must leave the key alone, since the server has not confirmed the claim.
    PDM::OnSaveKeyReply(failed, key);
    EXPECT_FALSE(PDM::IsNextBossRushFree());
    PDM::OnSaveKeyReply(ok, key);
    EXPECT_TRUE(PDM::IsNextBossRushFree());
    key = {};
    key.id = "countryCode";
    key.type = 0;
    key.data = "SE";
    PDM::OnSaveKeyReply(ok, key);
    EXPECT_EQ(PDM::GetCountryCode(), "SE");
    key.type = 2;
    key.data = "NO";
    PDM::OnSaveKeyReply(ok, key);
    key.id = "";
    key.type = 0;
    PDM::OnSaveKeyReply(ok, key);
    EXPECT_EQ(PDM::GetCountryCode(), "SE");
    EXPECT_EQ(Int("", -1), -1);

    TankPrefs::SetInt("gems", 30);
    PDM::OnSilentRewardReply(failed, Reward(RewardType::Gem, -50));
    EXPECT_EQ(PDM::GetGems(), 30);
    PDM::OnSilentRewardReply(ok, Reward(RewardType::Gem, -50));
    EXPECT_EQ(PDM::GetGems(), 0);
    // The silent path queues no chests, even with a valid rarity and amount, while currency and
    // cards go through the usual grant.
    PDM::OnSilentRewardReply(ok, Reward(RewardType::Chest, 2, "", 1));
    EXPECT_TRUE(PDM::chestQueue.empty());
    PDM::OnSilentRewardReply(ok, Reward(RewardType::TankCard, 3, "tank7"));
    EXPECT_EQ(PDM::GetTankCardCount(Tank(7)), 3);
}

TEST_F(ProfileTest, BundleGateIsClosedWithoutTheStore) {
    TankPrefs::SetInt("bundleIndex", 3);
    TankPrefs::SetInt("bundleCounter", 0);
    // A marker that is not null and is never followed. It shows that the call itself sets the
    // product to null when it refuses, so callers do not keep an old one.
    const game::Product* product = reinterpret_cast<const game::Product*>(1);
    EXPECT_FALSE(PDM::IsTimeToShowBundle(product));
    EXPECT_EQ(product, nullptr);
    // The refusal must leave both the rotation and its counter as they were.
    EXPECT_EQ(Int("bundleIndex"), 3);
    EXPECT_EQ(Int("bundleCounter"), 0);

    // t = 2 for the last bundle: a missing counter reads as t + 3.
    TankPrefs::SetInt("bundleCounter", 1);
    // With t + 3 = 5 as the starting value, a counter of 1 gives 5 - 1 = 4 visits. Without bundles
    // there is no t to start from, and the count is 0.
    EXPECT_EQ(PDM::GetGarageVisitCount(), 4);
    config_.bundles.clear();
    EXPECT_EQ(PDM::GetGarageVisitCount(), 0);
}

TEST_F(ProfileTest, PromptGates) {
    struct Day {
        int playedDays;
        bool ask;
    };
    // Asking starts on the third played day and stays on after it, until the question has been
    // marked as asked.
    for (Day d : {Day{1, false}, Day{2, false}, Day{3, true}, Day{4, true}}) {
        TankPrefs::SetInt("playedDays", d.playedDays);
        EXPECT_EQ(PDM::AskRating(), d.ask) << d.playedDays;
    }
    PDM::SetRatingAsked();
    EXPECT_FALSE(PDM::AskRating());

    // The gate is read before each ad is counted, so it is closed at 0, 1 and 2 ads and opens at
    // 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(PDM::IsTimeForNoAdsPopup());
        PDM::InterstitialShown();
    }
    EXPECT_TRUE(PDM::IsTimeForNoAdsPopup());
    EXPECT_EQ(PDM::GetTotalInterstitialsShown(), 3);
    EXPECT_FALSE(PDM::HasNoAdsPopupBeenShown());
    PDM::SetNoAdsPopupShown();
    EXPECT_TRUE(PDM::HasNoAdsPopupBeenShown());
    EXPECT_FALSE(PDM::IsTimeForFacebookPrompt());
    PDM::SetNextBossRushFree(true);
    EXPECT_TRUE(PDM::IsNextBossRushFree());
    // Clearing is tested as well as setting, because the free rush has to end once it is used.
    PDM::SetNextBossRushFree(false);
    EXPECT_FALSE(PDM::IsNextBossRushFree());
}

}  // namespace
}  // namespace profiletest
