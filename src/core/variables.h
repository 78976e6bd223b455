#pragma once
// The game-balance configuration: levels with their terrain and spawn tables,
// enemy types, tanks and garage order, boosters, ranks and arena rank bands,
// prices, chest tables, daily amounts, achievements and the shared sprite and
// template names. Loaded once from assets/config/ (ConfigLoader) and never
// changed at run time; every subsystem reads it through Variables::instance().
//
// Lookups return the first table entry that matches and a fixed value when none
// does. Random lookups take the generator to draw from (tests pass a seeded
// one); the overloads without one use the engine's shared generator.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/booster.h"
#include "core/bullet_definition.h"
#include "core/chest_generation_settings.h"
#include "core/chest_rewards.h"
#include "core/driver_uniform.h"
#include "core/game_types.h"
#include "core/min_max.h"
#include "core/tank.h"
#include "core/transaction_cost.h"
#include "engine/animation_curve.h"
#include "engine/math_types.h"
#include "engine/random.h"

namespace game {

class PlayerCollection;

// An experience rank.
struct Rank {
    int xp = 0;  // threshold
    std::string name;
    std::string sprite, smallSprite;
    AchievementID achievement = AchievementID::None;
};

// The ranks an experience gain touches (GetRanks).
struct Ranks {
    std::vector<Rank> ranks;
    bool DidLevelUp = false;
};

// An arena rank band; the empty record has empty names and zero numbers.
struct RankStats {
    std::string name;
    int maxTrophies = 0, loseTrophies = 0, winTrophies = 0, coinRewards = 0;
    std::string sprite, sprite2v2, smallSprite, inGameSprite;
};

struct ScoreAchievement {
    int score = 0;
    AchievementID achievement = AchievementID::None;
};

struct WinStreakAchievement {
    int streak = 0;
    GameMode mode = GameMode::Arena;
    AchievementID achievement = AchievementID::None;
};

class Variables {
  public:
    struct Hill {
        enum class Mode { PerlinNoise = 0, Sin = 1 };
        Mode mode = Mode::PerlinNoise;
        bool disabled = false;
        float frequency = 0, amplitude = 0, pow = 0;
        bool subtractive = false;
        float offset = 0;
    };

    struct SpawnRegion {
        struct EnemyProbabilityPair {
            int enemyIndex = 0;
            float probability = 0;  // relative weight
        };
        int afterTanks = 0;  // applies once this many enemies have been spawned
        std::vector<EnemyProbabilityPair> enemyProbabilities;
    };

    struct Level {
        std::string name;
        std::vector<Hill> hills;
        float gravity = -6.93f;
        float minSpawnDistance = 0;
        engine::AnimationCurve minSpawnDistanceCurve;
        float maxSpawnDistance = 0;
        engine::AnimationCurve maxSpawnDistanceCurve;
        float spawnDistanceCurveCap = 0;
        float spawnRadius = 0;
        int maxGroupSize = 0;
        engine::AnimationCurve extraTankProbabilityCurve;
        float extraTankProbabilityDistanceCap = 0;
        float extraTankSpacing = 0;
        std::vector<SpawnRegion> spawnRegions;
        std::vector<int> bosses;  // enemy type numbers
        HatType hat = HatType::Normal;
        std::vector<engine::Color> dustColors;
        int price = 0;  // coins to unlock in Classic
        int coinsPerScore = 0;
        std::vector<float> levelOffsets;
        LeaderboardID leaderboard = LeaderboardID::SolsticeSiege;
    };

    struct GroundGenerationSettings {
        float groundWidth = 0, groundHeight = 0;
        int groundRefreshInterval = 0, groundPrecision = 0;
    };

    struct EnemyTank {
        struct Shot {
            float aimDuration = 0, shootDuration = 0, moveDuration = 0;
        };
        std::string name;
        std::string nameSprite;       // sprite name
        std::string vehicleTemplate;  // template name
        int spawnLimit = 0;           // below 1: no limit
        TankProgression::Stats stats;
        float speedWhileAttacking = 0, distanceTarget = 0;
        bool hasToBeSeenBeforeAttacks = true;
        bool getBackToPlayerAfterPassing = false;
        BulletDefinition bullet;
        float minAngle = 0, maxAngle = 0;
        std::vector<Shot> shots;
        float maxAimDistance = 1.5f;
        float selfDamageScale = 1;
        int scoreReward = 1;
        AchievementID achievement = AchievementID::None;
    };

    struct Bundle {
        std::string iapId;
        int showAfterTimesTried = 0;
    };

    struct CoinPack {
        std::string name;
        int coinAmount = 0, gemPrice = 0;
        int dealValue = 0;  // extra coins named on the label; 0 shows none
    };

    // A gem pack of the shop, sold by the store under `iapId`.
    struct GemPack {
        std::string iapId;
        std::string name;  // translation term
        int gemAmount = 0;
        int dealValue = 0;
    };

    struct ButtonSprites {
        std::string defaultState, disabledState, toggledState;
    };

    using TankCardDrop = ChestGenerationSettings::TankCardDrop;

    // ---- fields, in declaration order ----
    std::vector<Level> levels;
    GroundGenerationSettings adventureGenerationSettings;
    GroundGenerationSettings arenaGenerationSettings;
    float wheelSuspensionFrequency = 0;
    float wheelSuspensionDampening = 0;
    float defaultFumes = 0;
    float engineSoundAlteringSpeed = 0;
    float engineMaxPitch = 0;
    float engineMinVolume = 0, engineMaxVolume = 0;
    float speedFumes = 0;
    engine::Color nearDeathFumesColor;
    int maxDustPartices = 50;
    float maxDustParticleSpeed = 10;
    float flippedOverDamageTime = 1;
    float flippedOverDamagePerSecond = 1;
    float screenWidth = 0;
    float cameraSpring = 0, cameraOffset = 0, cameraRecoil = 0, cameraShootShake = 0,
          cameraShakeFrequency = 0, cameraShakeDampening = 0, cameraShakeExplosion = 0,
          cameraShakeExplosionRange = 0;
    engine::AnimationCurve cameraShakeExplosionCurve;
    float selfDamageScale = 0;
    engine::AnimationCurve damageRangeCurve;
    engine::Vector2 tankDeathForce;
    float tankDeathForceOffset = 0;
    engine::AnimationCurve tankDeathForceHpFactorCurve;
    float tankDeathForceHpFactorHpCap = 0;
    engine::AnimationCurve damageRangeSpriteGrowCurve, damageRangeSpriteAlphaCurve;
    float damageRangeSpriteTime = 0;
    float damageScaleDownDistance = 18;
    float maxDamageDistance = 25;
    float damageScaleDownStart = 0.75f;
    float damageScaleDownEnd = 0;
    int firstLevelBossIndex = 0;
    std::vector<EnemyTank> enemies;
    float enemyScrapDuration = 3.5f;
    float enemyScrapFadeOutTime = 1.75f;
    int enemiesAliveMaxCount = 0;
    std::vector<Tank> tanks;
    std::vector<int> tankOrder;  // garage position -> index into tanks
    std::string particleEffectShoot, particleEffectBulletHitGround, particleEffectBulletHitTank;
    float coinsInsteadOfEnemiesChance = 0.25f;
    int coinGroupSize = 5;
    float coinExtraSpacing = 2;
    std::vector<Rank> ranks;  // ascending xp
    float dollarGemValue = 0, gemCoinValue = 0, premiumOfferMultiplier = 0;
    std::vector<TankCardDrop> premiumOfferProbabilities;
    std::vector<float> premiumDailyOfferDiscounts;
    MinMaxFloat dailyOfferDiscount, dailyOfferStackSize;
    int reviveCost = 10;
    float reviveTime = 5;
    float reviveHealthRestore = 0.5f;
    MinMaxInt tankLevelMinMax;
    std::vector<TankRarityProgression> tankRarityProgression;
    std::vector<ChestStruct> chests;  // indexed by Rarity value
    std::vector<ChestGenerationSettings> chestRewards;
    std::vector<ChestProgression> chestProgression;
    std::vector<LimitCurve> chestNewTankFactors;
    int chestNewTankOfflineDaysFactor = 0;
    std::vector<ChestDiscount> openAnotherDiscounts;
    std::vector<Bundle> bundles;
    std::vector<int> iapCoinCounts;
    std::vector<int> dailyBonusAmounts;
    std::vector<ScoreAchievement> scoreAchievements;
    int showAdsBeforeOffer = 3;
    std::vector<Booster> boosters;
    std::vector<int> boosterLevelUpCosts;
    std::vector<int> boosterCardsPerLevelUp;
    int maxCardsInReward = 0;
    std::string circleSawTemplate;
    int airstrikeMissileCount = 0;
    int napalmMissileCount = 3;
    float napalmExplosionForce = 10;
    float napalmFireMaxDuration = 12;
    float napalmBurnTankDuration = 3;
    std::string napalmMissileTemplate;
    std::vector<CoinPack> coinPacks;
    std::vector<GemPack> gemPacks;
    // The chests the shop sells for gems, in shop order.
    std::vector<Rarity> shopChests;
    std::vector<RankStats> rankStats;  // ascending maxTrophies
    std::vector<int> winStreakBonuses;
    std::vector<WinStreakAchievement> winStreakAchievements;
    DriverUniform allyUniform, enemyUniform, vipUniform;
    float stageDifficultyAddition = 0.15f;
    float classicPerKillDifficultyAddition = 0.05f;
    TransactionCost bossRushCost;
    int bossRushStageReward = 10;
    std::vector<int> bossSpawnOrder;
    float bossRushDifficultyIncrease = 0.2f;
    TransactionCost eventRerunCost;
    ButtonSprites defaultButtonSprites, roundedButtonSprites;
    std::string coinSpriteSmall, gemSpriteSmall;
    std::string chestSpriteCommon, chestSpriteRare, chestSpriteEpic;
    int easterEggCoins = 25;

    // ---- the asset in use ----
    static const Variables* instance();
    // The application root stores the loaded configuration here (nullptr clears it).
    static void SetInstance(const Variables* variables);
    static constexpr engine::Color Transparent{1, 1, 1, 0};
    static constexpr engine::Color Gold{1, 0.7882353f, 0, 1};

    // The battle tells which level is loaded; per-level values read that level.
    // Default: level 0.
    using SelectedLevelSource = int (*)();
    static void SetSelectedLevelSource(SelectedLevelSource source);
    static int SelectedLevel();

    // ---- per-level values of the selected level (throws std::out_of_range outside levels) ----
    const Level& SelectedLevelRecord() const { return levels.at(SelectedLevel()); }
    const std::vector<Hill>& hills() const { return SelectedLevelRecord().hills; }
    LeaderboardID leaderboard() const { return SelectedLevelRecord().leaderboard; }
    float minSpawnDistance() const { return SelectedLevelRecord().minSpawnDistance; }
    const engine::AnimationCurve& minSpawnDistanceCurve() const {
        return SelectedLevelRecord().minSpawnDistanceCurve;
    }
    float maxSpawnDistance() const { return SelectedLevelRecord().maxSpawnDistance; }
    const engine::AnimationCurve& maxSpawnDistanceCurve() const {
        return SelectedLevelRecord().maxSpawnDistanceCurve;
    }
    float spawnDistanceCurveCap() const { return SelectedLevelRecord().spawnDistanceCurveCap; }
    float spawnRadius() const { return SelectedLevelRecord().spawnRadius; }
    int maxGroupSize() const { return SelectedLevelRecord().maxGroupSize; }
    const engine::AnimationCurve& extraTankProbabilityCurve() const {
        return SelectedLevelRecord().extraTankProbabilityCurve;
    }
    float extraTankProbabilityDistanceCap() const {
        return SelectedLevelRecord().extraTankProbabilityDistanceCap;
    }
    float extraTankSpacing() const { return SelectedLevelRecord().extraTankSpacing; }
    float gravity() const { return SelectedLevelRecord().gravity; }
    const std::vector<SpawnRegion>& spawnRegions() const {
        return SelectedLevelRecord().spawnRegions;
    }
    const std::vector<engine::Color>& dustColors() const {
        return SelectedLevelRecord().dustColors;
    }
    const std::vector<int>& bosses() const { return SelectedLevelRecord().bosses; }
    const std::vector<float>& levelOffsets() const { return SelectedLevelRecord().levelOffsets; }

    // ---- configuration lookups ----
    const GroundGenerationSettings& GetGroundGenerationSettings(GameMode mode) const;
    // Entries whose score is strictly below `score`, in table order.
    std::vector<ScoreAchievement> GetScoreAchievements(int score) const;
    // Entries of that mode whose streak is at most `streak`, in table order.
    std::vector<WinStreakAchievement> GetWinStreakAchievements(GameMode mode, int streak) const;
    // Damage after the fall-off with horizontal distance from the shoot point.
    float GetDamageAdjustedWithPosition(float startX, float endX, float damage) const;
    // The rank of an experience total; an empty record when no ranks exist.
    Rank GetRank(int xp) const;
    std::vector<Rank> GetRanksUntil(int xp) const;
    Ranks GetRanks(int xp, int xpAdd) const;
    // Arena rank bands; the previous of band 0 and the next of the top band are
    // empty records (so is any band of an empty table).
    RankStats GetRankStats(int currentRating) const;
    RankStats GetPrevRankStats(int currentRating) const;
    RankStats GetNextRankStats(int currentRating) const;
    int GetMaxTrophies() const;
    int GetWinStreakBonus(int wins) const;
    // Sprite name; empty for none.
    std::string GetRewardSprite(RewardType type, Rarity rarity) const;
    // Enemy spawning on the selected level.
    float GetRandomEnemySpawnOffset(float previousSpawnPosition, engine::Rng& rng) const;
    float GetRandomEnemySpawnOffset(float previousSpawnPosition) const;
    int GetRandomGroupSize(float spawnPosition, int max, engine::Rng& rng) const;
    int GetRandomGroupSize(float spawnPosition, int max) const;
    std::pair<const EnemyTank*, int> GetRandomBoss(int lastBoss, engine::Rng& rng) const;
    std::pair<const EnemyTank*, int> GetRandomBoss(int lastBoss) const;
    // `tanks` enemies spawned so far; `spawned[k]` live enemies of type k.
    std::pair<const EnemyTank*, int> GetRandomEnemy(int tanks, std::span<const int> spawned,
                                                    engine::Rng& rng) const;
    std::pair<const EnemyTank*, int> GetRandomEnemy(int tanks, std::span<const int> spawned) const;
    float EvaluateDeathForceFactor(float hp) const;
    static float GetPerlinNoise(float x, float y);

    // ---- tanks ----
    int GetTankIndex(const std::string& id) const;
    int GetTankGarageIndex(int tanksIndex) const;
    // The tank at a garage position (throws std::out_of_range outside it).
    const Tank& GetTank(int index) const;
    const Tank* GetTank(const std::string& id) const;
    const Tank* GetTank(PlayerTankType type) const;
    bool IsValidTankId(const std::string& id) const;
    int GetMaxTankCount() const { return static_cast<int>(tanks.size()); }
    const Tank& GetRandomTank(engine::Rng& rng) const;
    const Tank& GetRandomTank(Rarity rarity, engine::Rng& rng) const;
    // For a product's payout subtypes (nullptr: no product): the tank whose id
    // is the first subtype containing "tank" with "Cards" removed.
    const Tank* FindTankFromProduct(const std::vector<std::string>* payoutSubtypes) const;
    TankProgression GetMaxProgression() const;

    // ---- level-up costs and card values ----
    const TankRarityProgression* GetTankLevelUpRequirements(Rarity rarity) const;
    int GetMaxTankUpgradeLevel(const Tank& tank) const;
    int GetMaxTankUpgradeLevel(const std::string& tankId) const;
    int GetTankLevelUpCoins(Rarity rarity, int level) const;  // -1 outside the table
    int GetTankLevelUpCards(Rarity rarity, int level) const;  // -1 outside the table
    int GetTankLevelUpCardsCumulative(Rarity rarity, int level) const;
    // The first level whose cumulative card cost exceeds `cards`; the top
    // level once the cards reach the whole table.
    int GetTankPossibleLevel(const Tank& tank, int cards) const;
    int GetMaxTankCardCount(Rarity rarity) const;
    int GetMaxTankCardCount(const Tank& tank) const { return GetMaxTankCardCount(tank.rarity); }
    int GetTankCardCoinValue(Rarity tankRarity) const;
    int GetTankGemValue(const Tank& tank) const;

    // ---- boosters ----
    Booster GetBooster(BoosterGameplayType type) const;
    int GetBoosterCardCountNextLevel(int currentLevel) const;  // -1 at the top
    bool CanUpgradeBooster(const Booster& booster) const;
    int GetBoosterCardCountMax() const;
    int GetBoosterLevelUpPriceForNextLevel(int currentLevel) const;  // -1 at the top
    int GetBoosterPossibleLevel(const std::string& boosterId, int cards) const;
    int GetBoosterRewardTypeCount(engine::Rng& rng) const;  // 1 to 3
    int GetBoosterCardRewardCount(engine::Rng& rng) const;  // 1 to maxCardsInReward
    // The first configured booster while the first tank's first booster has no
    // cards; otherwise a random one of all but the last.
    Booster GetRandomBooster(const PlayerCollection& player, engine::Rng& rng) const;

    // ---- chests ----
    const ChestGenerationSettings* GetChestSettings(Rarity rarity) const;
    // A chest's contents, already doubled; nothing (and the error
    // "Chest reward pool not found." logged) without settings for the rarity.
    std::optional<ChestRewards> GenerateChestRewards(Rarity rarity, const PlayerCollection& player,
                                                     engine::Rng& rng) const;
    std::optional<ChestRewards> GenerateChestRewards(Rarity rarity,
                                                     const PlayerCollection& player) const;
    float EvaluateNewTankFactor(Rarity rarity, const PlayerCollection& player) const;
    static std::array<Rarity, 3> GetRaritiesOrderedPriorityLow(Rarity input);
    static std::array<Rarity, 3> GetRaritiesOrderedPriorityHigh(Rarity input);
    int GetChestPointsNeeded(ChestProgressionType type) const;  // -1 when none
    const ChestStruct& GetChest(Rarity rarity) const;           // throws outside chests
    int GetChestDiscountPrice(int index, Rarity rarity) const;

  private:
    size_t RandomBoosterIndex(bool firstHasCards, engine::Rng& rng) const;
    int RandomBoosterCoinValue(bool firstHasCards, engine::Rng& rng) const;
    ChestRewards GenerateTankRewards(const ChestGenerationSettings& chest,
                                     const PlayerCollection& player, engine::Rng& rng) const;
    ChestRewards GenerateBoosterRewards(const ChestGenerationSettings& chest,
                                        const std::vector<const Tank*>& newTanks,
                                        const PlayerCollection& player, engine::Rng& rng) const;
};

// Float to int that never goes undefined: NaN gives 0, values beyond the int
// range give its nearest end.
int SaturatingInt(double value);

}  // namespace game
