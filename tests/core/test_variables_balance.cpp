// The shipped balance as a design: a new player's starter tank clears the
// first stage, later stages need levels, and a tank reaches its top level in
// weeks of regular play. A deliberately simple model of a match and of a day.
#include <cmath>

#include <gtest/gtest.h>

#include "config_fixture.h"
#include "core/collection_snapshot.h"

namespace game {
namespace {

using testing::Shipped;

// These three shares are assumptions of the model, not game data. Changing one moves the results
// that the bounds in the tests below are set for.
constexpr float kPlayerHitRate = 0.7f;  // shells that land
constexpr float kEnemyHitRate = 0.4f;   // enemy shells that land
constexpr float kEngaged = 1.5f;        // enemies shooting at once in the ordinary phase

// Totals over a whole stage: the ordinary enemies one after another, then the boss.
struct Fight {
    float seconds = 0;  // to clear the stage
    float damageTaken = 0;
};

// Seconds from one shot to the next. Only Cannon and Grenade go by the reload time; for the other
// types a flat second is the unit in which EnemyDps weighs firing against aiming.
float ShotInterval(const TankProgression::Stats& s, const BulletDefinition& b) {
    return b.type == BulletType::Cannon || b.type == BulletType::Grenade ? s.reloadTime + 0.15f
                                                                         : 1.0f;
}

// Damage per second a unit puts out while firing.
float Dps(const TankProgression::Stats& s, const BulletDefinition& b) {
    switch (b.type) {
        case BulletType::Cannon:
        case BulletType::Grenade:
            return s.damage / ShotInterval(s, b);
        case BulletType::Missile:
        case BulletType::Laser:
            return s.damage / b.perMissileTime * 0.6f;  // bursts and cooling
        case BulletType::Battery:
            return s.damage / s.reloadTime * 0.5f;
        default:
            return s.damage * 0.6f;  // beams and guns: damage is per second, minus cooling
    }
}

// Spreads the damage of one firing cycle over the cycle plus the mean aim and shoot time of the
// enemy's patterns. A cannon with damage 10 and reload 1.85 has a cycle of 2 s and 5 a second;
// with a mean pattern of 3 s that is 10 over 5 s, or 2 a second, and 0.8 after the hit rate at
// mult 1. `shots` must not be empty, since its size is a divisor.
float EnemyDps(const Variables::EnemyTank& e, float mult) {
    float cycle = ShotInterval(e.stats, e.bullet);
    float pattern = 0;
    for (const auto& s : e.shots) pattern += s.aimDuration + s.shootDuration;
    pattern /= static_cast<float>(e.shots.size());
    float perSecond = Dps(e.stats, e.bullet) * cycle / (cycle + pattern);
    return perSecond * mult * kEnemyHitRate;
}

// Uses expected values, with no randomness: each enemy takes its health divided by our damage per
// second to fall, and for that time we take the enemies' average damage.
Fight FightStage(const Variables& v, int level, int stage, int tankLevel, int boss) {
    const Tank& tank = v.GetTank(0);
    auto me = tank.GetProgression(tankLevel, 14);
    float myDps = Dps(me, tank.bullet) * kPlayerHitRate;
    // Stages count from 0, so even the first is harder by one addition; stage 8 has nine.
    float mult = v.stageDifficultyAddition * static_cast<float>(stage + 1) + 1;
    // Stage 0 asks for 5 tanks and stage 8 for 21; from stage 15 on it stays at 35.
    int quota = std::min(2 * stage + 5, 35);
    Fight f;
    const auto& regions = v.levels[level].spawnRegions;
    for (int k = 0; k < quota; ++k) {
        // Picks the last region whose afterTanks is not above k, which relies on the regions being
        // in rising order.
        size_t r = 0;
        while (r + 1 < regions.size() && regions[r + 1].afterTanks <= k) ++r;
        // The probabilities are weights: dividing by their sum makes them shares, so they need not
        // add up to 1.
        float sum = 0, health = 0, dps = 0;
        for (const auto& p : regions[r].enemyProbabilities) sum += p.probability;
        for (const auto& p : regions[r].enemyProbabilities) {
            const auto& e = v.enemies[p.enemyIndex];
            health += p.probability / sum * e.stats.health * mult;
            dps += p.probability / sum * EnemyDps(e, mult);
        }
        float t = health / myDps;
        f.seconds += t;
        f.damageTaken += t * dps * kEngaged;
    }
    // The boss fights alone, so kEngaged is not applied to its damage.
    const auto& b = v.enemies[boss];
    float t = b.stats.health * mult / myDps;
    f.seconds += t;
    f.damageTaken += t * EnemyDps(b, mult);
    return f;
}

TEST(Balance, StarterClearsTheFirstStage) {
    const Variables& v = Shipped();
    const Tank& starter = v.GetTank(0);
    float health = starter.GetProgression(0, 14).health;
    Fight first = FightStage(v, 0, 0, 0, v.firstLevelBossIndex);
    EXPECT_LT(first.damageTaken, 0.8f * health) << "the first run's stage at level 0";
    EXPECT_GT(first.damageTaken, 0.2f * health) << "and it is not a walk-over";
    // Any boss of the level may turn up, so each must be survivable, though without the margin
    // asked of the first run.
    for (int boss : v.levels[0].bosses) EXPECT_LT(FightStage(v, 0, 0, 0, boss).damageTaken, health);
    EXPECT_LT(first.seconds, 180) << "a stage is a few minutes";
}

TEST(Balance, LaterStagesNeedLevels) {
    const Variables& v = Shipped();
    const Tank& starter = v.GetTank(0);
    // The same fight is run twice, with 21 ordinary tanks and enemy 12 as the boss. Only the
    // tank's level differs, so the level alone must decide it.
    Fight late = FightStage(v, 2, 8, 0, 12);
    EXPECT_GT(late.damageTaken, starter.GetProgression(0, 14).health) << "a level-0 tank falls";
    Fight topped = FightStage(v, 2, 8, 14, 12);
    EXPECT_LT(topped.damageTaken, starter.GetProgression(14, 14).health) << "a top tank holds";
}

// Days of regular play (eight adventure matches, two arena wins, the daily
// video chest) until the starter tank reaches its top level, spending every
// coin on it.
int DaysToTopLevel(const Variables& v, uint64_t seed) {
    engine::Rng rng(seed);
    // The snapshot is what the chest generator sees, and `cards` is this function's own count.
    // They must change together, or the rewards would be drawn for another collection.
    CollectionSnapshot player(v);
    const Tank& starter = v.GetTank(0);
    std::map<std::string, int> cards;
    cards[starter.id] = 1;
    player.SetTankCards(starter.id, 1);
    int coins = 0, level = 0, stage = 0, adventurePoints = 0, pvpPoints = 0, matches = 0;
    // A weighted draw. With weights 70 and 30 and a random value of 0.8, r starts at 80, passes
    // the first chest and stops at the second with 10 left. The last chest takes whatever rounding
    // leaves over.
    auto chestRarity = [&] {
        float total = 0;
        for (const auto& c : v.chests) total += c.dropProbability;
        float r = total * rng.Value();
        size_t i = 0;
        while (i + 1 < v.chests.size() && r >= v.chests[i].dropProbability)
            r -= v.chests[i++].dropProbability;
        return v.chests[i].rarity;
    };
    auto open = [&](Rarity rarity) {
        auto rewards = v.GenerateChestRewards(rarity, player, rng);
        coins += rewards->coins;
        for (const auto& c : rewards->cards) {
            if (c.type != CardType::TankCard) continue;
            const Tank* t = v.GetTank(c.id);
            // Cards beyond what the tank can ever use are dropped.
            cards[c.id] = std::min(cards[c.id] + c.count, v.GetMaxTankCardCount(*t));
            player.SetTankCards(c.id, cards[c.id]);
        }
    };
    Rarity nextAdventure = Rarity::Lite, nextPvp = Rarity::Lite;
    for (int day = 1; day <= 365; ++day) {
        for (int m = 0; m < 8; ++m) {
            int quota = std::min(2 * stage + 5, 35);
            float avgReward = 7;
            // At stage 0 this is 5 * 7 + 50 = 85 coins, plus 5/6 of a coin group, cut to a whole
            // number.
            coins += static_cast<int>(quota * avgReward + 50 + quota / 6.0f * v.coinGroupSize);
            // The stage rises after one match on each level.
            if (++matches % static_cast<int>(v.levels.size()) == 0) ++stage;
            if (++adventurePoints >= v.GetChestPointsNeeded(ChestProgressionType::Adventure)) {
                // Subtracting instead of clearing keeps surplus points for the next chest. The
                // chest opened was drawn earlier; its successor is drawn only now.
                adventurePoints -= v.GetChestPointsNeeded(ChestProgressionType::Adventure);
                open(nextAdventure);
                nextAdventure = chestRarity();
            }
        }
        pvpPoints += 2;
        if (pvpPoints >= v.GetChestPointsNeeded(ChestProgressionType::Pvp)) {
            pvpPoints -= v.GetChestPointsNeeded(ChestProgressionType::Pvp);
            open(nextPvp);
            nextPvp = chestRarity();
        }
        open(Rarity::Common);  // the daily video chest
        while (level < v.tankLevelMinMax.max) {
            int price = v.GetTankLevelUpCoins(starter.rarity, level);
            // Cards are compared with a running total and never spent, while coins are paid.
            // Several levels can be gained in one day.
            if (cards[starter.id] < v.GetTankLevelUpCardsCumulative(starter.rarity, level) ||
                coins < price)
                break;
            coins -= price;
            ++level;
        }
        if (level >= v.tankLevelMinMax.max) return day;
    }
    // One past the last day simulated means "not reached", which breaks the upper bound in the
    // test.
    return 366;
}

TEST(Balance, TopLevelTakesWeeksOfRegularPlay) {
    const Variables& v = Shipped();
    // Three seeds keep the result from resting on one lucky or unlucky run of chests.
    for (uint64_t seed : {1u, 2u, 3u}) {
        int days = DaysToTopLevel(v, seed);
        EXPECT_GE(days, 14) << "not minutes";
        EXPECT_LE(days, 70) << "not never";
        std::printf("seed %d: starter at its top level on day %d\n", static_cast<int>(seed), days);
    }
}

}  // namespace
}  // namespace game
