#pragma once
// The arena AI's director: one record per tank of a PvP match (the player's
// too), the two teams, one behaviour per computer tank, and the points of
// interest the behaviours drive to, taken from the terrain samples (valleys,
// hill tops, steep slopes and the best uphill shooting positions). The arena
// match makes it, registers the tanks, ticks it every frame after the
// introduction, tells it about deaths and disables it at the end.
//
// It lives with the battle rather than the vehicles: it reads the battle's
// ground, walls and shot prediction, and calls the battle's booster and
// death handling.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/min_max.h"
#include "engine/animation_curve.h"
#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class AIBehaviour;
class TankGame;
class Vehicle;

namespace AI {
// Left: the player's side, starting near the back wall; Right: the other side.
enum class Team { Left = 0, Right = 1 };
// A direction along x; its value is used as a sign.
enum class Direction { Left = -1, Stationary = 0, Right = 1 };
}  // namespace AI

// What a computer tank is set to; only Aggressive drives while a match runs,
// the others key the profiles the tank starts from.
enum class AIBehaviourType { Aggressive = 0, Defensive = 1, Casual = 2, Leader = 3, Follower = 4 };

struct AIProfileSettings {
    AIBehaviourType type = AIBehaviourType::Aggressive;
    float stationaryCheckTime = 2;
    float stationaryDistanceMax = 1;
    float targetReachedRadius = 1;
    MinMaxFloat preferDistance{6, 14};
    bool changeBehaviourByTime = true;
    MinMaxFloat changeBehaviourTime{6, 12};
    MinMaxFloat useBoosterTime{3, 10};
    float useRepairKitAtHealth = 0.4f;
    float useForceFieldAtHealth = 0.6f;
    MinMaxFloat useAirstrikeDistance{8, 25};
};

struct AISettings {
    float curveVarianceMax = 0.1f;
    engine::AnimationCurve shootReactionCurve, afterShootDelayCurve, boosterLocationPrecisionCurve;
    MinMaxFloat shootReactionDelay{0.1f, 0.8f};
    MinMaxFloat afterShootDelay{0.2f, 1.0f};
    MinMaxFloat useBoosterTargetRadius{0.5f, 3};
    bool startAsRandomProfile = false;
    AIBehaviourType startAsProfile = AIBehaviourType::Defensive;
    std::vector<AIProfileSettings> profiles;

    // The game's own tuning: one profile per behaviour, linear curves.
    static AISettings Default();
};

class AIController;

// One tank of an arena match.
class AITankData {
  public:
    bool IsActive = false;
    bool IsStationary = false;
    uint16_t id = 0;
    int rating = 0;
    float stationaryTimer = 0;
    AI::Team team = AI::Team::Left;
    engine::Ref<Vehicle> vehicle;
    float recentDistanceTravelled = 0;
    float stationaryCheckTime = 2, stationaryDistanceMax = 1;
    engine::Vector2 previousPosition;
    engine::Vector2 frontBlocker;  // the wall ahead
    engine::Vector2 backBlocker;   // the wall behind

    // Needs a controller (its walls).
    AITankData(const AIController& controller, AI::Team team, Vehicle* vehicle, int rating);

    // The vehicle's (x, y), or the last one seen when it is gone or inactive.
    engine::Vector2 Position() const;
    void Update(float dt);
    void Disable();
    float DistanceTo(const AITankData& other) const;
    bool IsPointBehind(engine::Vector2 point) const;
    // As named by the behaviour rules: the wall behind the tank ...
    bool NearFrontBlocker() const;
    // ... and the wall ahead of it.
    bool NearBackBlocker() const;
    void SetDataFromProfile(const AIProfileSettings& profile);

    bool operator==(const AITankData& o) const { return id == o.id; }
};

class AIController {
  public:
    using TankData = AITankData;

    AIController();
    ~AIController();
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    // The controller of the running arena match.
    static inline AIController* instance = nullptr;

    AISettings settings = AISettings::Default();
    std::vector<std::shared_ptr<TankData>> redTeam, blueTeam, allPlayers;
    std::vector<std::unique_ptr<AIBehaviour>> aiBehaviours;
    engine::Vector2 backBlockerPosition, frontBlockerPosition;
    std::vector<engine::Vector2> samplePointMinimas, samplePointMaximas;
    std::vector<engine::Vector2> samplePointMinimaDerivatives, samplePointMaximaDerivatives;
    std::vector<engine::Vector2> ltrUphillPositions, rtlUphillPositions;

    // Becomes the instance, takes the walls and the terrain samples of `game`.
    void Init(const TankGame& game);
    // The player's record first, then the computer tanks' (allies before enemies).
    void AddPlayers(std::shared_ptr<TankData> player, std::vector<std::shared_ptr<TankData>> ai);
    void Update(float dt);
    int AiCount() const { return static_cast<int>(aiBehaviours.size()); }

    // The side's living member furthest toward the other side, not `ignoreId`;
    // the side's first record when none qualifies; none for an empty side.
    TankData* GetLeader(engine::Vector2 position, AI::Team team, int ignoreId) const;
    TankData* GetEnemyLeader(const TankData& self) const;
    TankData* GetClosestAlly(const TankData& self) const;
    engine::Vector2 GetClosestPOI(engine::Vector2 position, AI::Direction dir, AI::Team team) const;
    static std::optional<engine::Vector2> SearchForClosest(const std::vector<engine::Vector2>& list,
                                                           AI::Direction dir, engine::Vector2 from);
    std::optional<engine::Vector2> GetClosestMinima(engine::Vector2 from, AI::Direction dir) const;
    static float GetGroundAngleAtLocation(float x);
    static engine::Vector2 GetUpHillShootPosition(engine::Vector2 lowGround,
                                                  engine::Vector2 highGround);
    // The profile of `type`; a built-in one (logged once) when the settings lack it.
    const AIProfileSettings& GetProfile(AIBehaviourType type) const;
    bool IsPlayerCamping() const;
    // Every behaviour charges the enemy leader (at every arena death).
    void ChargeAll();
    void SetBehaviourAll(AIBehaviourType type);
    void RepairKitUsed(engine::Vector2 location);
    void Disable();
    // The player's tank is driven by a behaviour of its own too (autoplay,
    // AI-against-AI tests, the benchmark); it takes its turn after the others.
    void DrivePlayer();
    bool PlayerDriven() const { return playerDriven_; }

    // Builds the uphill positions from the sample lists (Init does it).
    void GenerateHillData();

  private:
    mutable bool profileWarned_ = false;
    bool playerDriven_ = false;
};

}  // namespace game
