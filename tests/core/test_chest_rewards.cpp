// Chest reward generation with a seeded generator over a small collection.
#include <gtest/gtest.h>

#include "core/collection_snapshot.h"
#include "core/variables.h"
#include "engine/log.h"

namespace game {
namespace {

// A four-tank collection with one Common chest whose ranges mostly hold a single value, so the
// tests can state exact amounts. Each test narrows the chest settings further before opening it.
class ChestRewardsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddTank("Alpha", Rarity::Common, 10);  // tank0
        AddTank("Bravo", Rarity::Common, 20);  // tank1
        AddTank("Romeo", Rarity::Rare, 40);    // tank2
        AddTank("Lima", Rarity::Lite, 5);      // tank3
        v.tankOrder = {0, 1, 2, 3};
        v.tankLevelMinMax = {0, 2};
        // The steps 1 and 4 add up to 5 cards, which is the count the tests use for a full tank.
        for (Rarity r : {Rarity::Lite, Rarity::Common, Rarity::Rare})
            v.tankRarityProgression.push_back({r, {1, 4, 0}, {10, 20, 0}, 1});
        for (auto type : {BoosterGameplayType::Airstrike, BoosterGameplayType::Mine,
                          BoosterGameplayType::Napalm}) {
            Booster b;
            b.type = type;
            b.id = std::string(EnumName(type));
            b.rarity = Rarity::Common;
            b.coinValue = 7;
            v.boosters.push_back(b);
        }
        v.boosterCardsPerLevelUp = {1, 3, 6};
        v.boosterLevelUpCosts = {0, 10, 20};

        ChestGenerationSettings s;
        s.rarity = Rarity::Common;
        // The upper end of a range is not drawn: {3, 4} gives a Common stack of 3 and {2, 3} a
        // Rare stack of 2. With the Rare chance at 0, draws are Common unless a test raises it.
        s.tankCardPool = {{Rarity::Common, 0, {3, 4}}, {Rarity::Rare, 0, {2, 3}}};
        s.tankCardCount = {2, 3};
        s.boosterCardCount = {0, 0};
        s.boosterStackSize = {2, 3};
        // With no coins of its own, the chest pays coins only for draws that could not become
        // cards, unless a test sets this range.
        s.coinCount = {0, 0};
        s.gemCount = {5, 6};
        v.chestRewards.push_back(s);
        v.chestNewTankOfflineDaysFactor = 10;
    }

    void AddTank(const char* name, Rarity r, int coinValue) {
        Tank t;
        t.name = name;
        // Id and type both come from the list size before the push, so the order of the AddTank
        // calls decides which tank is tank0, tank1 and so on.
        t.id = "tank" + std::to_string(v.tanks.size());
        t.type = static_cast<PlayerTankType>(v.tanks.size());
        t.rarity = r;
        t.coinValue = coinValue;
        v.tanks.push_back(t);
    }
    ChestGenerationSettings& chest() { return v.chestRewards[0]; }
    ChestRewards Open(const CollectionSnapshot& player, uint64_t seed) {
        // A new generator per call makes the result depend only on the seed, the settings and the
        // snapshot. The snapshot is const, so repeated openings start from the same collection.
        engine::Rng rng(seed);
        auto r = v.GenerateChestRewards(Rarity::Common, player, rng);
        EXPECT_TRUE(r.has_value());
        return r.value_or(ChestRewards{});
    }
    // Adds up the counts over all cards with this id, and gives 0 when there are none.
    static int CardsOf(const ChestRewards& r, const std::string& id) {
        int n = 0;
        for (const auto& c : r.cards)
            if (c.id == id) n += c.count;
        return n;
    }

    Variables v;
};

TEST_F(ChestRewardsTest, OwnerOfEveryTankGetsNonFullOwnedTanksThenCoins) {
    CollectionSnapshot player(v);
    for (const char* id : {"tank0", "tank1", "tank2", "tank3"}) player.SetTankCards(id, 1);
    player.SetTankCards("tank1", 5);  // full
    // Certain new-tank chances change nothing here, because no tank is left locked.
    chest().newTankCardProbability = 1;
    chest().newTankCardsMax = 3;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        auto r = Open(player, seed);
        EXPECT_EQ(CardsOf(r, "tank1"), 0) << "a full tank takes no cards";
        EXPECT_EQ(CardsOf(r, "tank3"), 0) << "Lite is in no draw order";
        for (const auto& c : r.cards) EXPECT_EQ(c.type, CardType::TankCard);
        EXPECT_EQ(r.coins, 0) << "two owned non-full tanks cover up to two draws";
    }
    // Now every tank is full, so each draw has to turn into coins: 2 x 10 x 3 = 60 per draw, or
    // 120 for two draws.
    for (const char* id : {"tank0", "tank2", "tank3"}) player.SetTankCards(id, 5);
    auto r = Open(player, 5);
    EXPECT_TRUE(r.cards.empty());
    // Each draw gives the Common coin value x a Common stack (3), doubled.
    EXPECT_TRUE(r.coins == 2 * 2 * 10 * 3 || r.coins == 3 * 2 * 10 * 3) << r.coins;
}

TEST_F(ChestRewardsTest, FailedNewTankTrialsGiveNoLockedTank) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // Up to five new tanks are allowed, so it is the zero chance alone that keeps the locked ones
    // out. All draws must then land on tank0, the only owned tank.
    chest().newTankCardProbability = 0;
    chest().newTankCardsMax = 5;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        auto r = Open(player, seed);
        for (const auto& c : r.cards) EXPECT_EQ(c.id, "tank0");
        EXPECT_FALSE(r.cards.empty());
    }
}

TEST_F(ChestRewardsTest, NewTankComesAsOneCardShownAsTwo) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // A certain chance, a limit of one and a single draw leave one outcome. The count of 2 is one
    // card doubled; the usual Common stack of 3 is not used for a new tank.
    chest().newTankCardProbability = 1;
    chest().newTankCardsMax = 1;
    chest().tankCardCount = {1, 2};
    auto r = Open(player, 9);
    ASSERT_EQ(r.cards.size(), 1u);
    EXPECT_EQ(r.cards[0].id, "tank1") << "the locked Common tank";
    EXPECT_TRUE(r.cards[0].isNew);
    EXPECT_EQ(r.cards[0].count, 2);
}

TEST_F(ChestRewardsTest, RepeatedFallbackDrawsMergeAndScaleByCoinValue) {
    // Every draw is Rare, but the only Rare tank is full: each draw falls back
    // to the owned Common tank, and its stack is scaled by 40 / 10.
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    player.SetTankCards("tank1", 5);
    player.SetTankCards("tank2", 5);
    // A chance of 1 makes each draw Rare, so the stack starts from the Rare size of 2 and not the
    // Common 3.
    chest().tankCardPool[1].probability = 1;
    chest().newTankCardProbability = 1;  // a new tank may come, but only a Lite one is locked
    chest().newTankCardsMax = 2;
    auto r = Open(player, 4);
    ASSERT_EQ(r.cards.size(), 1u) << "two draws of one tank make one card";
    EXPECT_EQ(r.cards[0].id, "tank0");
    // One draw gives 2 x 40 / 10 = 8 cards, doubled to 16, so two merged draws show 32. That is
    // more than the 4 cards tank0 still needs, so the stack is not cut to fit.
    int draws = r.cards[0].count / (2 * 8);
    EXPECT_TRUE(draws == 2) << r.cards[0].count;
}

TEST_F(ChestRewardsTest, NoTankDrawsMeansNoBoostersOfNewTanks) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // Without tank draws the new-tank settings below have nothing to act on, and no tank can be
    // unlocked by this chest to widen the booster list.
    chest().tankCardCount = {0, 0};
    chest().boosterCardCount = {2, 3};
    chest().newTankCardProbability = 1;
    chest().newTankCardsMax = 4;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        auto r = Open(player, seed);
        for (const auto& c : r.cards) {
            EXPECT_EQ(c.type, CardType::BoosterCard);
            // rfind with position 0 matches only at the start of the string. Booster card ids
            // begin with the tank's name in lower case, as in alphaMine.
            EXPECT_EQ(c.id.rfind("alpha", 0), 0u) << c.id << " belongs to a tank the player has";
        }
    }
}

TEST_F(ChestRewardsTest, FiveBoosterDrawsOverThreeBoostersGiveTwoCards) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // Only tank0 is owned, so only its three boosters are in the list.

    player.SetBoosterCards("alphaAirstrike", 1);
    chest().tankCardCount = {0, 0};
    // The range gives exactly five draws. Two become cards and the other three pay the booster's
    // coin value of 7 each, doubled: 3 x 7 x 2 = 42.
    chest().boosterCardCount = {5, 6};
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        auto r = Open(player, seed);
        ASSERT_EQ(r.cards.size(), 2u);
        EXPECT_NE(r.cards[0].id, r.cards[1].id);
        for (const auto& c : r.cards) EXPECT_TRUE(c.count == 4 || c.count == 5) << c.count;
        EXPECT_EQ(r.coins, 3 * 7 * 2) << "draws 2, 3 and 4 find too few boosters left";
    }
}

TEST_F(ChestRewardsTest, PreferringNewBoosters) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // Two of Alpha's three boosters are owned, which leaves alphaMine as the only possible new
    // one.
    player.SetBoosterCards("alphaAirstrike", 2);
    player.SetBoosterCards("alphaNapalm", 2);
    chest().tankCardCount = {0, 0};
    chest().boosterCardCount = {1, 2};
    chest().newBoosterCardProbability = 1;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        auto r = Open(player, seed);
        ASSERT_EQ(r.cards.size(), 1u);
        EXPECT_EQ(r.cards[0].id, "alphaMine");
        EXPECT_TRUE(r.cards[0].isNew);
    }
    // At 0 the choice is turned round: only Airstrike and Napalm, which the player already holds,
    // may come.
    chest().newBoosterCardProbability = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        auto r = Open(player, seed);
        ASSERT_EQ(r.cards.size(), 1u);
        EXPECT_NE(r.cards[0].id, "alphaMine") << "otherwise one the player has";
    }
}

TEST_F(ChestRewardsTest, SortedDoubledWithGems) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    player.SetTankCards("tank2", 1);
    v.tanks[2].rarity = Rarity::Rare;
    // An even split between Common and Rare over three draws gives the sorting check mixed
    // rarities for some seeds.
    chest().tankCardPool[1].probability = 0.5f;
    chest().tankCardCount = {3, 4};
    chest().boosterCardCount = {2, 3};
    chest().coinCount = {11, 12};
    chest().gemDropProbability = 1;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        auto r = Open(player, seed);
        bool seenBooster = false;
        // Starting below the lowest rarity value lets the first tank card pass; after that equal
        // rarities are allowed, but not a step down.
        int lastRarity = -1;
        for (const auto& c : r.cards) {
            if (c.type == CardType::BoosterCard)
                seenBooster = true;
            else {
                EXPECT_FALSE(seenBooster) << "tank cards come before booster cards";
                EXPECT_GE(static_cast<int>(c.rarity), lastRarity);
                lastRarity = static_cast<int>(c.rarity);
            }
            EXPECT_EQ(c.count % 2, 0);
        }
        // The gem range yields 5, doubled to 10.
        EXPECT_EQ(r.gems, 10);
        EXPECT_EQ(r.coins % 2, 0);
        // The chest's own 11 coins double to 22. It is a lower bound because draws that fall back
        // to coins add to it.
        EXPECT_GE(r.coins, 22);
    }
}

TEST_F(ChestRewardsTest, ZeroOfflineDaysFactorStillLetsNewTanksCome) {
    CollectionSnapshot player(v);
    player.SetTankCards("tank0", 1);
    // The ordinary chance is set to 0 below, so only the factor built from these bad-luck values
    // can bring a new tank.
    player.SetUnlucky(Rarity::Common, 4, 3);
    chest().newTankCardProbability = 0;
    chest().newTankCardsMax = 1;
    chest().tankCardCount = {1, 2};
    v.chestNewTankFactors.push_back({Rarity::Common, 4, engine::AnimationCurve::Constant(0, 1, 1)});
    v.chestNewTankOfflineDaysFactor = 0;
    EXPECT_FLOAT_EQ(v.EvaluateNewTankFactor(Rarity::Common, player), 1);
    auto r = Open(player, 2);
    ASSERT_EQ(r.cards.size(), 1u);
    EXPECT_TRUE(r.cards[0].isNew) << "the bad-luck bonus brought the locked tank";
    // The curve is constant at 1, so a zero maximum must still give 1, provided the point it is
    // read at stays a real number.
    v.chestNewTankFactors[0].maxValue = 0;
    EXPECT_FLOAT_EQ(v.EvaluateNewTankFactor(Rarity::Common, player), 1) << "curve at 0, not NaN";
}

TEST_F(ChestRewardsTest, MissingSettingsAreLoggedAndGiveNothing) {
    CollectionSnapshot player(v);
    // The capture has to exist before the call to record its message.
    engine::LogCapture log;
    engine::Rng rng(1);
    // The setup registers settings for a Common chest only, so Epic finds none and the result is
    // an empty optional.
    EXPECT_FALSE(v.GenerateChestRewards(Rarity::Epic, player, rng).has_value());
    EXPECT_TRUE(log.Contains("Chest reward pool not found."));
}

TEST(ChestTables, RarityDrawsOrdersAndPrices) {
    ChestGenerationSettings s;
    s.tankCardPool = {
        {Rarity::Common, 0.6f, {}}, {Rarity::Rare, 0.3f, {}}, {Rarity::Epic, 0.1f, {}}};
    // Low rolls give the rarer tanks: 0.05 lies within Epic's 0.1, 0.3 is past that and goes to
    // Rare, and 0.99 is left to Common.
    EXPECT_EQ(s.GetTankRarity(0.99f), Rarity::Common);
    EXPECT_EQ(s.GetTankRarity(0.05f), Rarity::Epic);
    EXPECT_EQ(s.GetTankRarity(0.3f), Rarity::Rare);
    // A rarity missing from the pool gives a null pointer, so callers must check before reading
    // the drop.
    EXPECT_EQ(s.GetDrop(Rarity::Lite), nullptr);

    using A = std::array<Rarity, 3>;
    // The asked rarity comes first. The low order then tries the one below before the one above,
    // and the high order does the reverse.
    EXPECT_EQ(Variables::GetRaritiesOrderedPriorityLow(Rarity::Rare),
              (A{Rarity::Rare, Rarity::Common, Rarity::Epic}));
    EXPECT_EQ(Variables::GetRaritiesOrderedPriorityHigh(Rarity::Rare),
              (A{Rarity::Rare, Rarity::Epic, Rarity::Common}));
    // Lite has no place in these orders, so asking for it gives the plain ascending list without
    // it.
    EXPECT_EQ(Variables::GetRaritiesOrderedPriorityLow(Rarity::Lite),
              (A{Rarity::Common, Rarity::Rare, Rarity::Epic}));

    Variables v;
    v.openAnotherDiscounts = {{Rarity::Rare, {10, 20, 30}}};
    // The index counts from 0, so 1 reads the second price. An index past the end, such as 7,
    // stays at the last price, and a rarity without a list costs 0.
    EXPECT_EQ(v.GetChestDiscountPrice(1, Rarity::Rare), 20);
    EXPECT_EQ(v.GetChestDiscountPrice(7, Rarity::Rare), 30);
    EXPECT_EQ(v.GetChestDiscountPrice(0, Rarity::Epic), 0);
    v.chestProgression = {{ChestProgressionType::Adventure, 3}};
    EXPECT_EQ(v.GetChestPointsNeeded(ChestProgressionType::Adventure), 3);
    // An unlisted progression type gives -1, which cannot be confused with a real count of points.
    EXPECT_EQ(v.GetChestPointsNeeded(ChestProgressionType::Pvp), -1);
}

}  // namespace
}  // namespace game
