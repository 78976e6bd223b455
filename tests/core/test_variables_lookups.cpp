// Lookup tables of the configuration at their edges, on small hand-made tables.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/collection_snapshot.h"
#include "core/variables.h"

namespace game {
namespace {

// Builds small Variables tables by hand and checks what the lookups return at and beyond their
// ends: below the first entry, exactly on a threshold, past the last one, and with empty tables or
// zero divisors. Each test fills its own Variables, so changing a table affects only the checks
// after it in that test. Lookups that need chance take a seeded Rng and are drawn repeatedly, so
// the checks hold for the whole series of draws. FlatLevel supplies a level whose curves stay at
// 1, which leaves the plain distances and group size to decide the result.
Variables::Level FlatLevel() {
    Variables::Level l;
    l.spawnDistanceCurveCap = 100;
    l.extraTankProbabilityDistanceCap = 100;
    l.minSpawnDistance = 10;
    l.maxSpawnDistance = 5;
    l.minSpawnDistanceCurve = engine::AnimationCurve::Constant(0, 1, 1);
    l.maxSpawnDistanceCurve = engine::AnimationCurve::Constant(0, 1, 1);
    l.extraTankProbabilityCurve = engine::AnimationCurve::Constant(0, 1, 1);
    l.maxGroupSize = 3;
    return l;
}

TEST(VariablesLookups, DamageFallOffWithTheDefaults) {
    Variables v;
    struct {
        // The distance 21.5 lies midway between 18 and 25 but keeps 0.375 of the damage instead of
        // 0.5, so the fall-off is not a straight line between those two points.
        float distance, factor;
    } cases[] = {{0, 1}, {18, 1}, {-18, 1}, {21.5f, 0.375f}, {25, 0}, {40, 0}};
    // Both positions are shifted by 3, so only their difference may matter, and -18 must count
    // like 18.
    for (auto c : cases)
        EXPECT_NEAR(v.GetDamageAdjustedWithPosition(3, 3 + c.distance, 100), 100 * c.factor, 1e-3)
            << c.distance;
    v.maxDamageDistance = v.damageScaleDownDistance;  // no stretch: ends at once, never NaN
    EXPECT_FLOAT_EQ(v.GetDamageAdjustedWithPosition(0, 19, 100), 0);
}

TEST(VariablesLookups, RanksAndGains) {
    Variables v;
    for (int xp : {0, 100, 300})
        v.ranks.push_back(
            {.xp = xp, .name = "r" + std::to_string(xp), .sprite = "", .smallSprite = ""});
    EXPECT_EQ(v.GetRank(-5).xp, 0) << "below the first threshold: the first rank";
    EXPECT_EQ(v.GetRank(99).xp, 0);
    EXPECT_EQ(v.GetRank(100).xp, 100);
    EXPECT_EQ(v.GetRank(5000).xp, 300) << "past the last threshold: the last rank";
    // Thresholds 0 and 100 have been reached at 150 xp; 300 has not.
    EXPECT_EQ(v.GetRanksUntil(150).size(), 2u);

    // The arguments are the xp before the gain and the gain itself. The result holds the ranks
    // reached so far plus the next one, here 0, 100 and 300. Standing on 100 without gaining
    // anything is no level-up.
    Ranks on = v.GetRanks(100, 0);  // exactly on a threshold
    ASSERT_EQ(on.ranks.size(), 3u);
    EXPECT_EQ(on.ranks[1].xp, 100);
    EXPECT_EQ(on.ranks[2].xp, 300) << "the next goal";
    EXPECT_FALSE(on.DidLevelUp);
    // 90 + 15 = 105 crosses the threshold at 100, which is what sets DidLevelUp.
    Ranks up = v.GetRanks(90, 15);
    EXPECT_TRUE(up.DidLevelUp);
    EXPECT_EQ(up.ranks.size(), 3u);
    EXPECT_EQ(Variables().GetRank(10).xp, 0) << "no ranks: an empty record";
}

TEST(VariablesLookups, RankBands) {
    Variables v;
    // The tops must be in rising order. They give the bands up to 100, 101 to 250, and 251
    // upwards, the last one also taking ratings above 999.
    for (int top : {100, 250, 999}) {
        RankStats s;
        s.name = "b" + std::to_string(top);
        s.maxTrophies = top;
        v.rankStats.push_back(s);
    }
    EXPECT_EQ(v.GetRankStats(0).maxTrophies, 100);
    EXPECT_EQ(v.GetRankStats(100).maxTrophies, 100)
        << "a rating equal to maxTrophies stays in its band";
    EXPECT_EQ(v.GetRankStats(101).maxTrophies, 250);
    EXPECT_EQ(v.GetRankStats(5000).maxTrophies, 999);
    // A rating of 50 is in the lowest band, so there is no previous band and an empty record comes
    // back.
    EXPECT_TRUE(v.GetPrevRankStats(50).name.empty());
    // 300 falls in the band topped by 999, so the one before it is 250.
    EXPECT_EQ(v.GetPrevRankStats(300).maxTrophies, 250);
    EXPECT_EQ(v.GetNextRankStats(300).maxTrophies, 0) << "no band above the top: empty record";
    EXPECT_TRUE(v.GetNextRankStats(300).name.empty());
    EXPECT_EQ(v.GetMaxTrophies(), 999);
    v.rankStats.resize(1);
    EXPECT_TRUE(v.GetNextRankStats(0).name.empty()) << "a single band has no next band";
}

TEST(VariablesLookups, StreaksAndAchievements) {
    Variables v;
    // A streak of n reads entry n - 1, held within the table: 0 and 1 both give the first bonus, 2
    // gives the second, and 40 gives the last.
    v.winStreakBonuses = {3, 6, 9};
    EXPECT_EQ(v.GetWinStreakBonus(0), 3);
    EXPECT_EQ(v.GetWinStreakBonus(1), 3);
    EXPECT_EQ(v.GetWinStreakBonus(2), 6);
    EXPECT_EQ(v.GetWinStreakBonus(40), 9);
    v.scoreAchievements = {{50, AchievementID::Highscore50}, {100, AchievementID::Highscore100}};
    EXPECT_TRUE(v.GetScoreAchievements(50).empty()) << "strictly below";
    EXPECT_EQ(v.GetScoreAchievements(51).size(), 1u);
    // Both entries share the threshold 3, so getting one result for Arena shows that the mode
    // filters as well as the streak.
    v.winStreakAchievements = {{3, GameMode::Arena, AchievementID::NoviceDuelist},
                               {3, GameMode::Arena2v2, AchievementID::NoviceTrooper}};
    EXPECT_EQ(v.GetWinStreakAchievements(GameMode::Arena, 3).size(), 1u) << "at most: inclusive";
    EXPECT_TRUE(v.GetWinStreakAchievements(GameMode::Arena, 2).empty());
}

class LevelUpCosts : public ::testing::Test {
  protected:
    void SetUp() override {
        v.tankLevelMinMax = {0, 3};
        // The first list is the cards per level and the second the coins, followed by the gem
        // value. These are positional initializers, so reordering the fields of the record would
        // silently change the tables.
        v.tankRarityProgression.push_back({Rarity::Common, {2, 3, 5, 0}, {10, 20, 30, 0}, 2.5f});
        v.tankRarityProgression.push_back({Rarity::Rare, {1, 1, 1, 0}, {1, 1, 1, 0}, 3.5f});
        v.dollarGemValue = 1;
        v.premiumOfferMultiplier = 1;
        tank.rarity = Rarity::Common;
        rare.rarity = Rarity::Rare;
    }
    Variables v;
    Tank tank, rare;
};

TEST_F(LevelUpCosts, TablesAndTheirEnds) {
    EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Common, 0), 10);
    EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Common, 2), 30);
    // The tables do have a fourth entry, 0, but level 3 is the maximum and has no further step, so
    // the answer is -1 and not a free upgrade.
    EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Common, 3), -1) << "the top level (max excluded)";
    EXPECT_EQ(v.GetTankLevelUpCoins(Rarity::Common, -1), -1);
    EXPECT_EQ(v.GetTankLevelUpCards(Rarity::Epic, 0), -1) << "no table";
    // The sum includes the level asked for: 2 + 3 = 5 for level 1. The whole table sums to 2 + 3 +
    // 5 = 10.
    EXPECT_EQ(v.GetTankLevelUpCardsCumulative(Rarity::Common, 1), 5);
    EXPECT_EQ(v.GetTankLevelUpCardsCumulative(Rarity::Common, 9), 10) << "capped at max - 1";
    EXPECT_EQ(v.GetTankLevelUpCardsCumulative(Rarity::Common, -1), 0);
    EXPECT_EQ(v.GetMaxTankCardCount(Rarity::Common), 10);
    EXPECT_EQ(v.GetMaxTankUpgradeLevel(tank), 3);
    EXPECT_EQ(v.GetTankPossibleLevel(tank, 0), 0);
    EXPECT_EQ(v.GetTankPossibleLevel(tank, 2), 1) << "cards equal to the first cost";
    // The first two steps use 5 of the 9 cards, and the third would need 10 in total, so the level
    // stays at 2.
    EXPECT_EQ(v.GetTankPossibleLevel(tank, 9), 2);
    EXPECT_EQ(v.GetTankPossibleLevel(tank, 10), 3) << "at the whole sum: the top level";
    EXPECT_EQ(v.GetTankPossibleLevel(tank, 99), 3) << "beyond the whole sum";
}

// With both price factors at 1 the table value is rounded directly. Rounding halves up would give
// 3 for the common tank, so 2 and 4 together pin down the even rule.
TEST_F(LevelUpCosts, GemValueRoundsHalvesToEven) {
    EXPECT_EQ(v.GetTankGemValue(tank), 2);  // 2.5
    EXPECT_EQ(v.GetTankGemValue(rare), 4);  // 3.5
    v.dollarGemValue = std::numeric_limits<float>::max();
    v.premiumOfferMultiplier = 10;
    // The product is far beyond the range of int, where a plain cast would be undefined behaviour.
    EXPECT_EQ(v.GetTankGemValue(tank), std::numeric_limits<int>::max())
        << "saturated, not undefined";
}

TEST(VariablesLookups, SaturatingConversions) {
    EXPECT_EQ(SaturatingInt(std::nan("")), 0);
    EXPECT_EQ(SaturatingInt(INFINITY), std::numeric_limits<int>::max());
    EXPECT_EQ(SaturatingInt(-INFINITY), std::numeric_limits<int>::min());
    // The fraction is cut towards zero; rounding down would give -3.
    EXPECT_EQ(SaturatingInt(-2.7), -2);
}

TEST(VariablesLookups, ZeroDivisorsGiveFiniteValues) {
    Variables v;
    v.tankDeathForceHpFactorCurve = engine::AnimationCurve::Linear(0, 0.5f, 1, 2);
    v.tankDeathForceHpFactorHpCap = 0;
    // Health 0 with a cap of 0 would be 0 / 0; the start of the curve is expected instead.
    EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(0), 0.5f);
    EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(-30), 2) << "any overkill: the curve's end";
    v.tankDeathForceHpFactorHpCap = 60;
    // 30 points of overkill out of 60 is halfway along the curve: 0.5 + 0.5 * (2 - 0.5) = 1.25.
    EXPECT_FLOAT_EQ(v.EvaluateDeathForceFactor(-30), 1.25f);

    v.levels.push_back(FlatLevel());
    v.levels[0].spawnDistanceCurveCap = 0;
    v.levels[0].extraTankProbabilityDistanceCap = 0;
    engine::Rng rng(7);
    for (int i = 0; i < 20; ++i) {
        float p = v.GetRandomEnemySpawnOffset(0, rng);
        EXPECT_TRUE(std::isfinite(p));
        // maxSpawnDistance is 5 although the minimum is 10: it acts as a span added to the
        // minimum, so offsets run from 10 to 10 + 5.
        EXPECT_GE(p, 10);
        EXPECT_LE(p, 15);
        // One tank plus the maxGroupSize of 3 extra ones makes 4.
        EXPECT_EQ(v.GetRandomGroupSize(0, 10, rng), 4) << "chance 1: every extra tank comes";
    }
    TankProgression prog;
    prog.maxStep.health = 100;
    // With zero steps in total, step 0 must give minStep and a later step maxStep, without
    // dividing by zero.
    EXPECT_FLOAT_EQ(prog.GetStep(0, 0).health, 0);
    EXPECT_FLOAT_EQ(prog.GetStep(3, 0).health, 100);
}

TEST(VariablesLookups, ProgressionSteps) {
    TankProgression prog;
    prog.minStep = {10, 2, 100, 1, 1, 1, 1};
    prog.maxStep = {30, 1, 300, 3, 3, 3, 3};
    auto half = prog.GetStep(7, 14);
    EXPECT_FLOAT_EQ(half.damage, 20);
    // Reload time falls from 2 to 1 as the tank improves, so interpolation has to work downwards
    // too.
    EXPECT_FLOAT_EQ(half.reloadTime, 1.5f);
    EXPECT_FLOAT_EQ(prog.GetStep(20, 14).health, 300);
    Booster b;
    b.minValue = 2;
    b.maxValue = 16;
    // The value rises from 2 to 16 over 14 levels, one per level, so level 7 gives 9. Level 30 is
    // held at the maximum.
    for (auto [level, value] : {std::pair{0, 2.0f}, {7, 9.0f}, {14, 16.0f}, {30, 16.0f}}) {
        b.Level = level;
        EXPECT_FLOAT_EQ(b.GetValue(), value) << level;
    }
}

TEST(VariablesLookups, EnemyDraws) {
    Variables v;
    v.levels.push_back(FlatLevel());
    v.enemies.resize(4);
    v.enemies[1].spawnLimit = 1;
    v.enemies[2].spawnLimit = 2;
    // Each region has a starting distance and pairs of enemy index and weight. Distances from 0 up
    // to 5 draw types 1 and 2, and from 5 on only type 3.
    v.levels[0].spawnRegions = {{0, {{1, 1}, {2, 1}}}, {5, {{3, 1}}}};
    v.levels[0].bosses = {2};
    engine::Rng rng(11);
    // Types 1 and 2 have both reached their limits of 1 and 2, so the draw falls back to index 0.
    int spawned[4] = {0, 1, 2, 0};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(v.GetRandomEnemy(0, spawned, rng).second, 0) << "every type at its limit";
    int some[4] = {0, 1, 0, 0};
    // Type 1 is used up, which leaves type 2. The draw does not raise the counts itself, or type 2
    // would reach its limit during the loop; counting is up to the caller.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(v.GetRandomEnemy(4, some, rng).second, 2);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(v.GetRandomEnemy(5, some, rng).second, 3) << "second region";
    EXPECT_EQ(v.GetRandomBoss(2, rng).second, 2) << "one boss: given even when it was the last";
    v.levels[0].spawnRegions[1].enemyProbabilities[0].probability = 0;  // all weights 0: never NaN
    EXPECT_EQ(v.GetRandomEnemy(9, some, rng).second, 3);
}

TEST(VariablesLookups, BoostersAndCards) {
    Variables v;
    v.boosterCardsPerLevelUp = {1, 3, 6};
    v.boosterLevelUpCosts = {0, 50, 90};
    Booster b;
    b.Level = 2;
    b.Count = 99;
    // The cards table has three entries, so level 2 is the last one and has no next cost to
    // compare with.
    EXPECT_FALSE(v.CanUpgradeBooster(b)) << "top level, whatever the cards";
    b.Level = 1;
    b.Count = 6;
    // The tables are indexed by the level being reached: going from 1 to 2 needs entry 2, which is
    // 6 cards and a price of 90.
    EXPECT_TRUE(v.CanUpgradeBooster(b));
    EXPECT_EQ(v.GetBoosterLevelUpPriceForNextLevel(1), 90);
    EXPECT_EQ(v.GetBoosterLevelUpPriceForNextLevel(2), -1);
    EXPECT_EQ(v.GetBoosterPossibleLevel("x", 1), 1);
    EXPECT_EQ(v.GetBoosterPossibleLevel("x", 10), 0);
    Booster none = v.GetBooster(BoosterGameplayType::Mine);
    // An unknown type returns a record marked None instead of failing, so callers must check the
    // type.
    EXPECT_EQ(none.type, BoosterGameplayType::None);
    EXPECT_EQ(none.maxValue, 0);
    Booster named;
    named.name = "BoosterMine";
    EXPECT_EQ(named.CreateCards(3).id, "BoosterMine") << "empty id: the name";
    EXPECT_EQ(named.CreateCards(3).count, 3);
}

TEST(VariablesLookups, RandomBoosterNeverTheLast) {
    Variables v;
    Tank t;
    t.id = "tank0";
    t.name = "Viper";
    v.tanks = {t};
    v.boosterCardsPerLevelUp = {1, 3};
    for (auto type :
         {BoosterGameplayType::Airstrike, BoosterGameplayType::Mine, BoosterGameplayType::Napalm}) {
        Booster b;
        b.type = type;
        b.id = std::string(EnumName(type));
        v.boosters.push_back(b);
    }
    CollectionSnapshot player(v);
    engine::Rng rng(3);
    EXPECT_EQ(v.GetRandomBooster(player, rng).type, BoosterGameplayType::Airstrike)
        << "the first tank's first booster has no cards: the first booster";
    // The key joins the tank's name, with its first letter in lower case, and the booster's name;
    // the id "tank0" plays no part.
    player.SetBoosterCards("viperAirstrike", 1);
    std::set<BoosterGameplayType> seen;
    for (int i = 0; i < 200; ++i) seen.insert(v.GetRandomBooster(player, rng).type);
    // 200 draws must show both Airstrike and Mine, while Napalm, last in the list, is not drawn.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen.count(BoosterGameplayType::Napalm));
}

TEST(VariablesLookups, TankLookups) {
    Variables v;
    for (int i = 0; i < 3; ++i) {
        Tank t;
        t.id = "tank" + std::to_string(i);
        t.type = static_cast<PlayerTankType>(i);
        t.progression.maxStep = {float(i), 1, float(10 * i), 1, 1, 5, 1};
        v.tanks.push_back(t);
    }
    // Garage position to tank index: position 0 shows tank 2. GetTankGarageIndex goes the other
    // way, so tank 1 is found at position 2.
    v.tankOrder = {2, 0, 1};
    EXPECT_EQ(v.GetTank(0).id, "tank2");
    EXPECT_EQ(v.GetTankGarageIndex(1), 2);
    EXPECT_EQ(v.GetTankGarageIndex(7), -1);
    EXPECT_EQ(v.GetTankIndex("tank1"), 1);
    EXPECT_EQ(v.GetTank("tank9"), nullptr);
    EXPECT_EQ(v.GetTank(PlayerTankType::Colossus)->id, "tank2");
    std::vector<std::string> payouts = {"gems", "tank1Cards"};
    // "gems" matches no tank and is passed over; "tank1Cards" is the tank's id followed by
    // "Cards".
    EXPECT_EQ(v.FindTankFromProduct(&payouts)->id, "tank1");
    EXPECT_EQ(v.FindTankFromProduct(nullptr), nullptr);
    auto m = v.GetMaxProgression();
    // The highest health among the tanks, 10 * 2 from the last one.
    EXPECT_FLOAT_EQ(m.maxStep.health, 20);
    EXPECT_FLOAT_EQ(m.maxStep.brake, 0);
    EXPECT_FLOAT_EQ(m.minStep.health, 0);
    // Lookups by id report a miss with null, but an index out of range throws.
    EXPECT_THROW(v.GetTank(5), std::out_of_range);
}

}  // namespace
}  // namespace game
