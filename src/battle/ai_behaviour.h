#pragma once
// One computer tank of an arena match: when to fire (a shot prediction and
// reaction delays that depend on its opponent's rating), its picture of the
// match (the enemy leader, its ally, distances, the melee contact point),
// a waypoint state machine that chooses where to drive, steering, a stuck
// check that backs it off, and its one booster once every readiness flag of
// that booster is set. It acts on its vehicle through SetMovement and Shoot
// only, and on the battle through Delay, DoBooster and the arena collision.
#include <cstdint>
#include <limits>
#include <memory>

#include "battle/ai_controller.h"
#include "core/game_types.h"

namespace game {

class AIBehaviour {
  public:
    using Behaviour = AIBehaviourType;
    enum class State {
        RequestingNewWaypoint = 0,
        MovingToWaypoint = 1,
        NeedingResolve = 2,
        Resolving = 3,
        Camping = 4
    };
    enum BoosterReadyFlag : uint8_t {
        None = 0,
        Time = 1,
        Health = 2,
        Location = 4,
        Movement = 8,
        All = 15
    };
    static constexpr int MaxRating = 999;
    static constexpr float kNone = -std::numeric_limits<float>::infinity();

    using TankData = AIController::TankData;

    AIBehaviour(AIController& controller, std::shared_ptr<TankData> tankData,
                Behaviour startBehaviour);

    void Update(float dt);
    void SetBehaviour(Behaviour input);
    void LockBehaviour(Behaviour input, bool overrideCurrent);
    void SetRandomBehaviour() { SetBehaviour(Behaviour::Aggressive); }
    void InitProfile();
    void SetWaypoint(engine::Vector2 location, bool resolving);
    void Stop();
    engine::Vector2 GetClosestPOI(AI::Direction direction, float offset) const;
    float EvaluateCurve(const engine::AnimationCurve& curve, const MinMaxFloat& range) const;
    float GetShootReactionDelay() const;
    float GetAfterShootDelay() const;
    float GetBoosterLocationPrecision() const;
    bool IsCloseRangeWeapon() const;
    bool HasWaypoint() const { return !(Waypoint.x == kNone && Waypoint.y == kNone); }

    // The per-frame parts, in the order Update runs them.
    void UpdateShooting();
    void UpdateProperties();
    void UpdateBehaviour();
    void UpdateState();
    void UpdateWaypoint();
    void UpdateBoosterTriggers();
    void Move();

    // ---- state
    AIController& controller;
    std::shared_ptr<TankData> self;
    const AIProfileSettings* profile = nullptr;
    Behaviour CurrentBehaviour = Behaviour::Aggressive;
    bool BehaviourLock = false;
    State state = State::RequestingNewWaypoint;
    engine::Vector2 Waypoint{kNone, kNone};
    AI::Direction Forward = AI::Direction::Right, Backward = AI::Direction::Left;
    engine::Vector2 ForwardVec{1, 0}, BackwardVec{-1, 0};
    AI::Direction MoveDirection = AI::Direction::Stationary;
    TankData* PrimaryEnemy = nullptr;
    TankData* PrimaryAlly = nullptr;
    float DistanceToEnemy = 0, DistanceToAlly = 0;
    float DistanceToTarget = std::numeric_limits<float>::infinity();
    float MeleeContactDistance = 0;
    engine::Vector2 MeleeContactPoint{0, 0};
    float TargetRange = 0;
    bool BehindEnemyLines = false;
    bool IsLastManStanding = false;
    bool CollidesWithPlayer = true;
    bool ShootLock = false;
    bool CanHitEnemy = false;
    float DifficultyFactor = 0;
    BoosterGameplayType boosterType = BoosterGameplayType::None;
    uint8_t boosterReadyFlags = None;
    bool boosterUsed = false;
    float UseBoosterTime = 0;
    float UseBoosterRadius = 0;
    engine::Vector2 useBoosterLocation{kNone, kNone};
    float totalTimeAwake = 0;
    float behaviourChangeTime = 0, behaviourTimer = 0;
    float recentPosMin = 0, recentPosMax = 0, recentPosTimer = 0, recentPosCheckTime = 4;

    // The shots this behaviour has started (tests, the benchmark).
    int shotsStarted = 0;

  private:
    void InitTriggers();
    // The "too close, with room to back off" test of the state and waypoint rules.
    bool TooClose() const;
    bool IsBoosterFlagSet(uint8_t f) const { return (boosterReadyFlags & f) == f; }
    void SetBoosterReady(uint8_t f, bool on) {
        boosterReadyFlags = on ? (boosterReadyFlags | f) : (boosterReadyFlags & ~f);
    }
    Vehicle* vehicle() const;
    const AIProfileSettings& Profile() const;
    // Gone with the behaviour: its delayed unlock then does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
