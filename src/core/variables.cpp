/*
 * Answers balance questions from configured tables: ranks, achievements, damage fall-off, spawning
 * and sprites. The table lookups depend only on their arguments and the configured data, while the
 * spawn methods also read the selected level and draw from an Rng. Overloads without an Rng pass
 * the shared one, so a caller that needs repeatable draws supplies its own. Several searches stop
 * at the first entry out of reach and therefore need their tables in ascending order.
 */
#include "core/variables.h"

#include <cmath>
#include <limits>

#include "core/game_mode_traits.h"
#include "engine/mathf.h"

namespace game {

namespace {
// Not owned: SetInstance stores just the pointer, so the object must outlive its use through
// instance().
const Variables* g_instance = nullptr;
int DefaultSelectedLevel() {
    return 0;
}
Variables::SelectedLevelSource g_selectedLevel = &DefaultSelectedLevel;
}  // namespace

int SaturatingInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // any value outside int.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

const Variables* Variables::instance() {
    return g_instance;
}
void Variables::SetInstance(const Variables* variables) {
    g_instance = variables;
}

void Variables::SetSelectedLevelSource(SelectedLevelSource source) {
    // A null source restores the default, so SelectedLevel can call the pointer without a check.
    g_selectedLevel = source ? source : &DefaultSelectedLevel;
}
int Variables::SelectedLevel() {
    return g_selectedLevel();
}

const Variables::GroundGenerationSettings& Variables::GetGroundGenerationSettings(
    GameMode mode) const {
    return IsPvp(mode) ? arenaGenerationSettings : adventureGenerationSettings;
}

std::vector<ScoreAchievement> Variables::GetScoreAchievements(int score) const {
    std::vector<ScoreAchievement> out;
    // The bound is strict here: a score equal to an achievement's own does not include it, whereas
    // GetWinStreakAchievements does include an equal streak.
    for (const auto& a : scoreAchievements)
        if (a.score < score) out.push_back(a);
    return out;
}

std::vector<WinStreakAchievement> Variables::GetWinStreakAchievements(GameMode mode,
                                                                      int streak) const {
    std::vector<WinStreakAchievement> out;
    for (const auto& a : winStreakAchievements)
        if (a.mode == mode && a.streak <= streak) out.push_back(a);
    return out;
}

float Variables::GetDamageAdjustedWithPosition(float startX, float endX, float damage) const {
    // Up to damageScaleDownDistance the damage is untouched; past it the factor runs from
    // damageScaleDownStart to damageScaleDownEnd. With distances 10 and 30 and factors 1 and 0.5,
    // d = 20 gives t = 0.5 and 0.75 of the damage. A start factor other than 1 makes a step at the
    // near distance.
    float d = std::fabs(endX - startX);
    if (d <= damageScaleDownDistance) return damage;
    float span = maxDamageDistance - damageScaleDownDistance;
    // A fall-off stretch of no length ends at once (instead of dividing by 0).
    float t = span > 0 ? (d - damageScaleDownDistance) / span : 1.0f;
    return damage * engine::Mathf::Lerp(damageScaleDownStart, damageScaleDownEnd, t);
}

Rank Variables::GetRank(int xp) const {
    if (ranks.empty()) return {};
    // Needs ranks in ascending xp. The first rank's own xp is not tested, so a lower xp still gets
    // that rank, while GetRanksUntil returns nothing for it.
    for (size_t i = 0; i + 1 < ranks.size(); ++i)
        if (xp < ranks[i + 1].xp) return ranks[i];
    return ranks.back();
}

std::vector<Rank> Variables::GetRanksUntil(int xp) const {
    std::vector<Rank> out;
    for (const auto& r : ranks) {
        if (r.xp > xp) break;
        out.push_back(r);
    }
    return out;
}

Ranks Variables::GetRanks(int xp, int xpAdd) const {
    Ranks out;
    // Widened before adding, so a large xp plus xpAdd cannot overflow int.
    long long reach = static_cast<long long>(xp) + xpAdd;
    for (const auto& r : ranks) {
        if (r.xp <= xp) {
            out.ranks.push_back(r);
        } else if (r.xp <= reach) {
            out.ranks.push_back(r);
            out.DidLevelUp = true;
        } else {
            // The first rank out of reach is added too, as the next goal. With ranks at 0, 100,
            // 200 and 300, xp 50 and xpAdd 60, the result holds 0, 100 and 200, and DidLevelUp is
            // set by 100.
            out.ranks.push_back(r);
            break;
        }
    }
    return out;
}

namespace {
// Index of the band whose maxTrophies is the first to reach the rating, searched from the top;
// bands must ascend and must not be empty for the result to be usable. With maxima 100, 200 and
// 300, a rating of 100 gives 0, 101 gives 1, and 500 stays in the last band, 2.
int RankBandIndex(const std::vector<RankStats>& bands, int rating) {
    for (size_t i = bands.size(); i-- > 1;)
        if (bands[i - 1].maxTrophies < rating) return static_cast<int>(i);
    return 0;
}
}  // namespace

RankStats Variables::GetRankStats(int currentRating) const {
    if (rankStats.empty()) return {};
    return rankStats[RankBandIndex(rankStats, currentRating)];
}

RankStats Variables::GetPrevRankStats(int currentRating) const {
    if (rankStats.empty()) return {};
    int i = RankBandIndex(rankStats, currentRating);
    // A default RankStats means there is no lower band; GetNextRankStats answers the same way
    // above the last one.
    return i > 0 ? rankStats[i - 1] : RankStats{};
}

RankStats Variables::GetNextRankStats(int currentRating) const {
    if (rankStats.empty()) return {};
    size_t i = static_cast<size_t>(RankBandIndex(rankStats, currentRating));
    return i + 1 < rankStats.size() ? rankStats[i + 1] : RankStats{};
}

int Variables::GetMaxTrophies() const {
    return rankStats.empty() ? 0 : rankStats.back().maxTrophies;
}

int Variables::GetWinStreakBonus(int wins) const {
    if (winStreakBonuses.empty()) return 0;
    // The first win uses entry 0. Zero wins also land there, and streaks longer than the table
    // keep the last bonus: with 3 entries, 5 wins use index 2.
    int i = engine::Mathf::Clamp(wins - 1, 0, static_cast<int>(winStreakBonuses.size()) - 1);
    return winStreakBonuses[i];
}

std::string Variables::GetRewardSprite(RewardType type, Rarity rarity) const {
    switch (type) {
        case RewardType::Coin:
            return coinSpriteSmall;
        case RewardType::Gem:
            return gemSpriteSmall;
        case RewardType::Chest:
            switch (rarity) {
                case Rarity::Common:
                    return chestSpriteCommon;
                case Rarity::Rare:
                    return chestSpriteRare;
                case Rarity::Epic:
                    return chestSpriteEpic;
                default:
                    return {};
            }
        default:
            return {};
    }
}

namespace {
// p / cap for the spawn curves; a cap of 0 would divide by zero, so the curve
// is then read at its start.
float CurveArgument(float p, float cap) {
    if (!(cap != 0)) return 0.0f;
    float u = p / cap;
    // Catches a quotient that overflowed and a NaN from either argument, so the curves are read at
    // a finite position.
    return std::isfinite(u) ? u : 0.0f;
}
}  // namespace

float Variables::GetRandomEnemySpawnOffset(float p, engine::Rng& rng) const {
    const Level& level = SelectedLevelRecord();
    float u = CurveArgument(p, level.spawnDistanceCurveCap);
    float nearD =
        engine::Mathf::Lerp(0, level.minSpawnDistance, level.minSpawnDistanceCurve.Evaluate(u));
    float range =
        engine::Mathf::Lerp(0, level.maxSpawnDistance, level.maxSpawnDistanceCurve.Evaluate(u));
    // The second distance is a width on top of the first, not an absolute maximum: nearD = 5 and
    // range = 10 place the spawn between p + 5 and p + 15.
    return p + rng.Range(nearD, nearD + range);
}

float Variables::GetRandomEnemySpawnOffset(float p) const {
    return GetRandomEnemySpawnOffset(p, engine::Random::Shared());
}

int Variables::GetRandomGroupSize(float p, int max, engine::Rng& rng) const {
    const Level& level = SelectedLevelRecord();
    float chance = level.extraTankProbabilityCurve.Evaluate(
        CurveArgument(p, level.extraTankProbabilityDistanceCap));
    int count = 1;
    // Each pass is a separate chance of one extra tank, so maxGroupSize = 3 can give up to 4
    // before max is applied. The number of draws does not depend on max, which keeps a seeded
    // sequence in step.
    for (int i = 0; i < level.maxGroupSize; ++i)
        if (rng.Value() < chance) ++count;
    return std::min(count, max);
}

int Variables::GetRandomGroupSize(float p, int max) const {
    return GetRandomGroupSize(p, max, engine::Random::Shared());
}

std::pair<const Variables::EnemyTank*, int> Variables::GetRandomBoss(int lastBoss,
                                                                     engine::Rng& rng) const {
    const auto& list = SelectedLevelRecord().bosses;
    if (list.empty()) throw std::out_of_range("the level has no bosses");
    int t = list[rng.Range(0, static_cast<int>(list.size()))];
    // Redraws are limited to size - 1, so the loop ends even if all entries name the same boss;
    // lastBoss can therefore still come up again.
    for (size_t draw = 1; draw < list.size() && t == lastBoss; ++draw)
        t = list[rng.Range(0, static_cast<int>(list.size()))];
    return {&enemies.at(t), t};
}

std::pair<const Variables::EnemyTank*, int> Variables::GetRandomBoss(int lastBoss) const {
    return GetRandomBoss(lastBoss, engine::Random::Shared());
}

std::pair<const Variables::EnemyTank*, int> Variables::GetRandomEnemy(int tanks,
                                                                      std::span<const int> spawned,
                                                                      engine::Rng& rng) const {
    const auto& regions = SelectedLevelRecord().spawnRegions;
    if (regions.empty() || enemies.empty()) throw std::out_of_range("no spawn regions or enemies");
    // Picks the last region whose afterTanks has been reached, given ascending order. The first
    // region applies even before its own afterTanks.
    size_t i = 0;
    while (i + 1 < regions.size() && regions[i + 1].afterTanks <= tanks) ++i;
    const auto& pairs = regions[i].enemyProbabilities;
    float sum = 0;
    for (const auto& pr : pairs) sum += pr.probability;
    // One draw walks through the shares: with weights 1 and 3 and v = 0.5, the first share 0.25 is
    // subtracted, and the second, 0.75, is not below the remaining 0.25, so it is chosen.
    float v = rng.Value();
    for (const auto& pr : pairs) {
        // Weights that sum to 0 would make every share 0/0; take the pairs in order then.
        float p = sum > 0 ? pr.probability / sum : 1.0f;
        if (p < v) {
            v -= p;
            continue;
        }
        int k = pr.enemyIndex;
        if (k < 0 || k >= static_cast<int>(enemies.size())) continue;
        int limit = enemies[k].spawnLimit;
        int live = k < static_cast<int>(spawned.size()) ? spawned[k] : 0;
        // A limit below 1 means no limit. An enemy at its limit is passed over with v unchanged,
        // so the next pair is tested against the same remainder.
        if (limit < 1 || live < limit) return {&enemies[k], k};
    }
    // Reached when no pair could be used; enemy 0 is returned without regard to its spawnLimit.
    return {&enemies[0], 0};
}

std::pair<const Variables::EnemyTank*, int> Variables::GetRandomEnemy(
    int tanks, std::span<const int> spawned) const {
    return GetRandomEnemy(tanks, spawned, engine::Random::Shared());
}

float Variables::EvaluateDeathForceFactor(float hp) const {
    float a = std::fabs(hp);
    float x;
    if (tankDeathForceHpFactorHpCap > 0) {
        x = a / tankDeathForceHpFactorHpCap;
    } else {
        // No cap configured: any overkill counts as the curve's end.
        x = a > 0 ? std::numeric_limits<float>::max() : 0.0f;
    }
    // A tiny cap can push the quotient to infinity, and a NaN hp ends up here too; both read the
    // curve at its far end.
    if (!std::isfinite(x)) x = std::numeric_limits<float>::max();
    float f = tankDeathForceHpFactorCurve.Evaluate(x);
    return std::isfinite(f) ? f : 0.0f;
}

float Variables::GetPerlinNoise(float x, float y) {
    return engine::Mathf::PerlinNoise(x, y);
}

}  // namespace game
