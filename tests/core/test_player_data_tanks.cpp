// Tanks and boosters in the profile: card rules, level-ups, skins, pools,
// booster cards and levels, selections and the daily-offer coupling.
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::BoosterGameplayType;
using game::CurrencyType;
using game::ShopItem;
using game::ShopItemType;
using Attribution = game::profileservices::Attribution;

// Card counts stay between 0 and the full total, which is 10 here: 2 + 50 is stored as 10 and -4
// as 0. The first card also unlocks the tank and its skin 0.
TEST_F(ProfileTest, TankCardsUnlockClampAndStayInRange) {
    const auto& t = Tank(1);
    PDM::AddTankCards(t, 0, false);
    EXPECT_TRUE(PDM::IsTankLocked(t));
    // Reading with a default of -1 shows that adding zero cards does not even write the unlock
    // key.
    EXPECT_EQ(Int("tank1_unlocked", -1), -1);
    EXPECT_TRUE(PDM::SkinLocked(t, 0));

    PDM::AddTankCards(t, 2, false);
    EXPECT_FALSE(PDM::IsTankLocked(t));
    EXPECT_EQ(Int("tank1_unlocked"), 1);
    EXPECT_FALSE(PDM::SkinLocked(t, 0));

    PDM::AddTankCards(t, 50, false);
    EXPECT_EQ(PDM::GetTankCardCount(t), 10);
    EXPECT_TRUE(PDM::HasAllTankCards(t));
    PDM::SetTankCardCount(t, -4);
    EXPECT_EQ(PDM::GetTankCardCount(t), 0);

    const int writes = files_.writes;
    PDM::AddTankCards("tank99", 3);  // unknown: skipped
    PDM::AddTankCards("tank2", 3);   // no active offers: nothing saved
    EXPECT_EQ(PDM::GetTankCardCount(Tank(2)), 3);
    EXPECT_EQ(files_.writes, writes);
}

// A tank's first cards mark its offer as bought, and its last card removes the offer. Both happen
// only while the offers are active and the caller has not turned the update off.
TEST_F(ProfileTest, FirstAndLastCardsUpdateTheDailyOffers) {
    auto offer = [](const char* id, CurrencyType c) {
        ShopItem s;
        s.id = id;
        s.type = c == CurrencyType::Gems ? ShopItemType::PremiumCard : ShopItemType::TankCard;
        s.currency = c;
        s.price = 10;
        s.count = 1;
        return s;
    };
    // Eight cards put the tank two short of full, so the two later grants fall on either side of
    // the limit.
    PDM::AddTankCards(Tank(4), 8, false);
    PDM::SetDailyOffers({offer("tank2", CurrencyType::Gems), offer("tank4", CurrencyType::Coins),
                         offer("tank5", CurrencyType::Gems)});
    // Without an expiry time the stored offers are not active, and card grants would leave them
    // alone.
    PDM::SetDailyOfferTime();

    PDM::AddTankCards(Tank(2), 0, true);  // nothing granted: the offer stays on sale
    EXPECT_FALSE(PDM::GetActiveDailyOffers()[0].bought);
    // Passing false skips the offer update even though this is the tank's first card, because a
    // purchase marks its own offer.
    PDM::AddTankCards(Tank(5), 1, false);  // the offer's own purchase
    EXPECT_FALSE(PDM::GetActiveDailyOffers()[2].bought);

    int writes = files_.writes;
    PDM::AddTankCards("tank2", 2);  // first cards: marked bought, saved
    auto offers = PDM::GetActiveDailyOffers();
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_TRUE(offers[0].bought);
    EXPECT_EQ(files_.writes, writes + 1);

    PDM::AddTankCards("tank4", 1);  // 9 of 10: nothing changes
    EXPECT_EQ(PDM::GetActiveDailyOffers().size(), 3u);
    // 9 + 5 is cut to 10, which fills the tank. The offers behind the removed one move up, so
    // tank5 goes from place 2 to place 1.
    PDM::AddTankCards("tank4", 5);  // full: its offer is removed
    offers = PDM::GetActiveDailyOffers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].id, "tank2");
    EXPECT_EQ(offers[1].id, "tank5");
}

// Card needs are running totals, so level 2 to 3 asks for 1 + 2 + 3 = 6 cards and 30 coins. A
// refused upgrade must leave level, coins and save file untouched.
TEST_F(ProfileTest, TankUpgradeRules) {
    const auto& t = Tank(0);  // Common: cards 1,2,3,4 cumulative 1,3,6,10; coins 10..40
    struct Case {
        int level, cards, coins;
        bool bought;
        int coinsLeft;
    };
    const Case cases[] = {
        {0, 1, 10, true, 0},                                // exactly enough
        {0, 1, 9, false, 9},                                // short of coins
        {1, 2, 100, false, 100},                            // short of cards (3 needed)
        {2, 6, 30, true, 0},     {4, 10, 999, false, 999},  // top level
    };
    for (const Case& c : cases) {
        // Level, cards and coins are all set again for each case, so no case depends on the one
        // before.
        TankPrefs::SetInt("tank0Level", c.level);
        PDM::SetTankCardCount(t, c.cards);
        TankPrefs::SetInt("coins", c.coins);
        const int writes = files_.writes;
        SCOPED_TRACE(c.level * 100 + c.cards);
        EXPECT_EQ(PDM::BuyTankUpgrade(t), c.bought);
        EXPECT_EQ(PDM::GetTankUpgradeLevel(t), c.level + (c.bought ? 1 : 0));
        EXPECT_EQ(PDM::GetCoins(), c.coinsLeft);
        // A successful purchase saves exactly once.
        EXPECT_EQ(files_.writes, writes + (c.bought ? 1 : 0));
    }
    // The rewarded-video upgrade takes no coins but needs the cards.
    TankPrefs::SetInt("tank0Level", 1);
    TankPrefs::SetInt("coins", 0);
    PDM::SetTankCardCount(t, 2);
    EXPECT_FALSE(PDM::FreeTankUpgrade(t));
    PDM::SetTankCardCount(t, 3);
    EXPECT_TRUE(PDM::FreeTankUpgrade(t));
    EXPECT_EQ(PDM::GetTankUpgradeLevel(t), 2);
}

TEST_F(ProfileTest, LevelWithoutAPriceCannotBeBought) {
    // A rarity without its cost table: the price reads -1.
    std::erase_if(config_.tankRarityProgression,
                  [](const auto& p) { return p.rarity == Rarity::Epic; });
    const auto& epic = Tank(3);
    PDM::SetTankCardCount(epic, 5);
    // 500 coins are more than a price of -1, so comparing coins with the price alone would let
    // this through. The missing price has to be refused on its own, for the free upgrade too.
    TankPrefs::SetInt("coins", 500);
    EXPECT_EQ(PDM::GetCoinsNeededForLevelUp(epic), -1);
    EXPECT_FALSE(PDM::CanLevelUpTank(epic));
    EXPECT_FALSE(PDM::BuyTankUpgrade(epic));
    EXPECT_FALSE(PDM::FreeTankUpgrade(epic));
    EXPECT_EQ(PDM::GetCoins(), 500);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(epic), 0);
}

// The counter stops at 15, which is what keeps the report from repeating: from 13, the four
// level-ups give 14, 15, 15, 15, and only the step to 15 is reported.
TEST_F(ProfileTest, FifteenthLevelUpIsReportedOnce) {
    std::vector<int> upgraded;
    game::profileservices::OnAttribution.Add([&](Attribution e, int v) {
        // Other attribution events may arrive during the level-ups and are ignored.
        if (e == Attribution::TankUpgraded) upgraded.push_back(v);
    });
    TankPrefs::SetInt("levelUpCount", 13);
    for (int i = 0; i < 4; ++i) {
        TankPrefs::SetInt("tank0Level", 0);
        PDM::SetTankCardCount(Tank(0), 10);
        ASSERT_TRUE(PDM::FreeTankUpgrade(Tank(0)));
    }
    EXPECT_EQ(upgraded, std::vector<int>{15});
    EXPECT_EQ(Int("levelUpCount"), 15);
}

TEST_F(ProfileTest, PowerLevelCountsEveryTank) {
    EXPECT_EQ(PDM::GetPowerLevel(), 0);
    TankPrefs::SetInt("tank6Level", 3);  // locked tanks count too
    TankPrefs::SetInt(PDM::GetBoosterId(Tank(6), BoosterGameplayType::Mine) + "Level", 5);
    TankPrefs::SetInt("tank0Level", 4);
    // The stored levels add up to 3 + 5 + 4 = 12, yet 11 is expected, so the power level is not a
    // plain sum of what is stored.
    EXPECT_EQ(PDM::GetPowerLevel(), 11);
}

TEST_F(ProfileTest, SkinsAndSelectionsOutOfRangeAreSafe) {
    const auto& t = Tank(0);
    TankPrefs::SetInt("coins", 150);
    EXPECT_FALSE(PDM::BuySkin(t, 5));
    EXPECT_FALSE(PDM::BuySkin(t, -1));
    EXPECT_TRUE(PDM::BuySkin(t, 1));
    EXPECT_FALSE(PDM::SkinLocked(t, 1));
    // 150 - 100 = 50 also shows that the two refused skins cost nothing.
    EXPECT_EQ(PDM::GetCoins(), 50);
    EXPECT_FALSE(PDM::BuySkin(t, 1));  // 50 left, price 100

    PDM::SetSelectedSkin(t, 1);
    EXPECT_EQ(PDM::GetSelectedSkin(t), 1);
    PDM::SetSelectedSkin(t, 7);
    // A skin index past the end falls back to skin 0 instead of the previous choice. The selected
    // tank does the same below, where 10 is the last valid index.
    EXPECT_EQ(PDM::GetSelectedSkin(t), 0);
    PDM::SetSelectedTank(10);
    EXPECT_EQ(PDM::GetSelectedTank(), 10);
    PDM::SetSelectedTank(11);
    EXPECT_EQ(PDM::GetSelectedTank(), 0);
    config_.tankOrder[2] = 40;  // an order entry past the tanks
    // Callers must be ready for a null tank when the order entry is out of range.
    EXPECT_EQ(PDM::GetGarageTank(2), nullptr);
}

// Owned means at least one card but not full, so a full tank is in neither the owned nor the
// locked pool. The eleven tanks split into 1 full, 2 owned and 8 locked, and the non-maxed pool
// joins the last two: 2 + 8 = 10.
TEST_F(ProfileTest, PoolsSplitLockedOwnedAndFull) {
    PDM::AddTankCards(Tank(0), 10, false);  // full
    PDM::AddTankCards(Tank(4), 2, false);   // owned
    PDM::AddTankCards(Tank(2), 1, false);   // owned
    auto owned = PDM::GetTanksWithOwnedCards();
    auto locked = PDM::GetTanksWithNoCards();
    // The comparison is by address: the pools point at the configured tanks and hold no copies.
    EXPECT_EQ(owned[Rarity::Common], (std::vector<const game::Tank*>{&Tank(4)}));
    EXPECT_EQ(owned[Rarity::Rare], (std::vector<const game::Tank*>{&Tank(2)}));
    EXPECT_EQ(owned.TotalCount(), 2u);
    EXPECT_EQ(locked[Rarity::Common], (std::vector<const game::Tank*>{&Tank(8), &Tank(10)}));
    EXPECT_EQ(locked.TotalCount(), 8u);
    EXPECT_EQ(PDM::GetNonMaxedTanks().TotalCount(), 10u);
}

// Only a booster's first cards clear its seen flag. Later cards leave it alone, so the player is
// not told about the same booster twice.
TEST_F(ProfileTest, BoosterCardsSeenFlagAndCap) {
    const std::string id = PDM::GetBoosterId(Tank(0), BoosterGameplayType::Airstrike);
    EXPECT_EQ(id, "viperAirstrike");
    PDM::AddTankCards(Tank(0), 1, false);
    EXPECT_TRUE(PDM::GetBoosterSeen(id));
    PDM::AddBoosterCards(id, 2);
    EXPECT_FALSE(PDM::GetBoosterSeen(id));
    PDM::SetBoosterSeen(id, true);
    PDM::AddBoosterCards(id, 2);
    EXPECT_TRUE(PDM::GetBoosterSeen(id));
    EXPECT_EQ(PDM::GetBoostersForOwnedTanks().size(), 2u);
    PDM::AddBoosterCards(id, 40);
    EXPECT_EQ(PDM::GetBoosterCardCount(id), 10);
    auto owned = PDM::GetBoostersForOwnedTanks();
    // 4 + 40 is cut to 10, and a full booster leaves the list, so only the Mine remains for this
    // tank.
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].type, BoosterGameplayType::Mine);

    game::Booster b = PDM::GetBooster(Tank(0), BoosterGameplayType::Airstrike);
    EXPECT_EQ(b.Count, 10);
    EXPECT_EQ(b.tankName, "Viper");
    EXPECT_EQ(b.NextLevelCount, 3);
    EXPECT_EQ(b.ThisLevelCount, 1);
    EXPECT_EQ(b.MaxCount, 10);
    // The maximum is judged by level, not cards: all 10 cards are there but the level is still 0,
    // so the thresholds are 1 for this level and 3 for the next.
    EXPECT_FALSE(b.MaxLevel);
}

TEST_F(ProfileTest, BuyBoosterRules) {
    const std::string id = "jesterMine";
    struct Case {
        int level, cards, coins;
        bool bought;
        int price;
    };
    const Case cases[] = {
        {0, 3, 40, true, 40},     // level 1 needs 3 cards and 40 coins
        {0, 3, 39, false, 0},     // short of coins
        {1, 5, 500, false, 0},    // short of cards (6)
        {3, 10, 9999, false, 0},  // top level
    };
    for (const Case& c : cases) {
        TankPrefs::SetInt(id + "Level", c.level);
        TankPrefs::SetInt(id + "Count", c.cards);
        TankPrefs::SetInt("coins", c.coins);
        // The odd start value shows that the price is written on a refusal too, as 0. Callers can
        // therefore subtract it without checking the result.
        int price = -7;
        SCOPED_TRACE(c.level);
        EXPECT_EQ(PDM::BuyBooster(id, price), c.bought);
        EXPECT_EQ(price, c.price);
        EXPECT_EQ(PDM::GetBoosterLevel(id), c.level + (c.bought ? 1 : 0));
        EXPECT_EQ(PDM::GetCoins(), c.coins - c.price);
    }
    TankPrefs::SetInt(id + "Level", 3);
    PDM::AddBoosterLevel(id);
    // Adding a level directly obeys the same top level of 3 as buying one.
    EXPECT_EQ(PDM::GetBoosterLevel(id), 3);
}

// An id is the tank name in lower case followed by the booster type, and it is read back by that
// same pattern.
TEST_F(ProfileTest, BoosterIdsAndSelections) {
    game::Booster b = PDM::GetBoosterFromId("colossusMine");
    EXPECT_EQ(b.type, BoosterGameplayType::Mine);
    EXPECT_EQ(b.id, "colossusMine");
    // Unknown: type None on the Viper.
    b = PDM::GetBooster("garbage");
    EXPECT_EQ(b.type, BoosterGameplayType::None);
    EXPECT_EQ(b.tankName, "Viper");
    EXPECT_EQ(PDM::GetSelectedBooster(Tank(0)).type, BoosterGameplayType::None);
    // This booster is built from the level and count passed in, not from the profile. It carries
    // no tank name and leaves the stored card count at 0.
    game::Booster arena = PDM::SetUpBooster("falconAirstrike", 2, 7);
    EXPECT_EQ(arena.type, BoosterGameplayType::Airstrike);
    EXPECT_EQ(arena.Level, 2);
    EXPECT_EQ(arena.NextLevelCount, 10);
    EXPECT_TRUE(arena.tankName.empty());
    EXPECT_EQ(PDM::GetBoosterCardCount("falconAirstrike"), 0);

    // Selecting needs an unlocked tank, then at least one booster card, then a real change. False
    // therefore does not always mean that the booster is unusable.
    EXPECT_FALSE(PDM::SetSelectedBooster(Tank(0), "viperMine"));  // locked tank
    PDM::AddTankCards(Tank(0), 1, false);
    EXPECT_FALSE(PDM::SetSelectedBooster(Tank(0), "viperMine"));  // no cards
    PDM::AddBoosterCards("viperMine", 1);
    EXPECT_TRUE(PDM::SetSelectedBooster(Tank(0), "viperMine"));
    EXPECT_FALSE(PDM::SetSelectedBooster(Tank(0), "viperMine"));  // already selected
    EXPECT_EQ(PDM::GetSelectedBooster(Tank(0)).type, BoosterGameplayType::Mine);
    // "viper" is also the start of "vipermk2", so the whole tank name has to match, not just a
    // prefix. A known tank with an unknown type is refused.
    EXPECT_TRUE(PDM::IsKnownBoosterId("vipermk2Mine"));
    EXPECT_FALSE(PDM::IsKnownBoosterId("viperLaser"));
}

}  // namespace
}  // namespace profiletest
