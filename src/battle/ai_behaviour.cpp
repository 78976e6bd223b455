/*
 * Drives one computer-controlled tank. Update aims and fires, refreshes what the tank knows about
 * its enemy and ally, runs the state machine that picks a waypoint, checks the booster's
 * conditions and finally steers. The costly parts are spread over frames, so decisions may rest on
 * values a few frames old. The states pass the work along: UpdateState decides that a new or a
 * corrective waypoint is needed, UpdateWaypoint chooses it, and Move drives there and camps on
 * arrival. Delayed callbacks can outlive the tank, so they hold weak references.
 */
#include "battle/ai_behaviour.h"

#include <algorithm>
#include <cmath>

#include "battle/shot_prediction.h"
#include "battle/tank_game.h"
#include "engine/physics/layer_mask.h"
#include "engine/random.h"
#include "engine/time.h"
#include "vehicles/vehicle.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

// Stands for a distance that is not known. Tests such as \"nearer than 5\" then fail by
// themselves, without a separate null check.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kShootDistance = 20;
// A tank whose x has varied by less than this width over one check period counts as stuck and is
// sent back by the distance below.
constexpr float kStuckWidth = 6.81f;
constexpr float kStuckBackOff = 15;

}  // namespace

// The order of the steps matters: the profile is chosen before the triggers that read its
// thresholds, and the properties are computed before the behaviour that depends on them.
AIBehaviour::AIBehaviour(AIController& c, std::shared_ptr<TankData> tankData,
                         Behaviour startBehaviour)
    : controller(c), self(std::move(tankData)) {
    // 1
    const bool left = self->team == AI::Team::Left;
    // The left team drives to the right and the right team to the left. The enumerator's value
    // becomes the x of the direction vector, so Left and Right have to be -1 and 1 for the offsets
    // used below to have the right length.
    Forward = left ? AI::Direction::Right : AI::Direction::Left;
    Backward = left ? AI::Direction::Left : AI::Direction::Right;
    ForwardVec = {static_cast<float>(Forward), 0};
    BackwardVec = {static_cast<float>(Backward), 0};
    CanHitEnemy = false;
    // kNone in both coordinates means that there is no waypoint.
    Waypoint = {kNone, kNone};
    CollidesWithPlayer = true;
    // The rating becomes a skill from 0 to 1: half of MaxRating gives 0.5, and anything above
    // MaxRating stays at 1. EvaluateCurve reads it, so it has to be set before the booster
    // precision is drawn.
    DifficultyFactor = std::clamp(static_cast<float>(self->rating / MaxRating), 0.0f, 1.0f);
    Vehicle* v = vehicle();
    if (v) boosterType = v->Booster.type;
    useBoosterLocation = {kNone, kNone};

    // 2
    SetBehaviour(controller.settings.startAsRandomProfile ? Behaviour::Aggressive : startBehaviour);
    state = State::RequestingNewWaypoint;

    // 3
    UseBoosterRadius = GetBoosterLocationPrecision();

    // 4 (the hit mask follows the layer, or the side's own weapons would
    // aim at itself)
    if (v) {
        if (self->team == AI::Team::Right) {
            TankGame::SetLayerRecursive(v->transform(),
                                        engine::LayerMask::NameToLayer("PlayerTankRight"));
            v->BulletLayer = engine::LayerMask::NameToLayer("EnemyBullet");
        } else {
            v->BulletLayer = engine::LayerMask::NameToLayer("AllyBullet");
        }
        v->UpdateHitMask();
    }

    // 5
    InitTriggers();
    UpdateProperties();
    UpdateBehaviour();
    UpdateBoosterTriggers();

    // 6
    recentPosCheckTime = 4;
    // Both ends of the stuck check start at the present position, so the measured width begins at
    // zero.
    recentPosMin = recentPosMax = self->Position().x;
}

Vehicle* AIBehaviour::vehicle() const {
    return self ? self->vehicle.get() : nullptr;
}

const AIProfileSettings& AIBehaviour::Profile() const {
    return profile ? *profile : controller.GetProfile(CurrentBehaviour);
}

// ---------------------------------------------------------------- behaviour and profile

void AIBehaviour::SetBehaviour(Behaviour input) {
    // While the lock is on, a request is dropped whole: profile, timers and state stay as they
    // are.
    if (BehaviourLock) return;
    profile = &controller.GetProfile(input);
    CurrentBehaviour = input;
    InitProfile();
    state = State::RequestingNewWaypoint;
}

void AIBehaviour::LockBehaviour(Behaviour input, bool overrideCurrent) {
    // Without the override, a behaviour that is already locked wins and the new one is ignored.
    // With it, the lock is lifted just long enough to make the change.
    if (overrideCurrent) BehaviourLock = false;
    SetBehaviour(input);
    BehaviourLock = true;
}

void AIBehaviour::InitProfile() {
    if (!profile) return;
    // The times are drawn anew from the profile's ranges on each change of behaviour, so tanks
    // with the same profile do not act in step.
    UseBoosterTime = profile->useBoosterTime.Random();
    behaviourChangeTime = profile->changeBehaviourTime.Random();
    behaviourTimer = 0;
    self->stationaryCheckTime = profile->stationaryCheckTime;
    self->stationaryDistanceMax = profile->stationaryDistanceMax;
}

// Keeps the target at least m away from both walls. With walls at -50 and 50 and m = 10, a request
// for 70 becomes 40. The state set here tells UpdateState whether this is an ordinary trip or a
// correction to be finished first.
void AIBehaviour::SetWaypoint(Vector2 location, bool resolving) {
    const float m = Profile().preferDistance.min;
    const float lo = controller.backBlockerPosition.x + m;
    const float hi = controller.frontBlockerPosition.x - m;
    // If the walls are closer together than twice m, hi falls below lo, and std::clamp is
    // undefined for such bounds. The max makes both bounds lo: walls at 0 and 10 with m = 8 give
    // lo = 8, hi = 2 and a target of 8.
    Waypoint = {std::clamp(location.x, lo, std::max(lo, hi)), location.y};
    state = resolving ? State::Resolving : State::MovingToWaypoint;
}

void AIBehaviour::Stop() {
    state = State::Camping;
    TargetRange = kInf;
    Waypoint = {kNone, kNone};
}

Vector2 AIBehaviour::GetClosestPOI(AI::Direction direction, float offset) const {
    // The search starts offset units away in the wanted direction, not at the tank itself, so the
    // point it already stands on is less likely to be chosen.
    const Vector2 from = self->Position() + Vector2{static_cast<float>(direction) * offset, 0};
    return controller.GetClosestPOI(from, direction, self->team);
}

// Turns skill into a value within the range: a curve result of 1 gives the minimum, 0 the maximum,
// and a random share of the range is added. For 0.2 to 1.0 and a curve result of 0.75 the base is
// 0.4; a variance of 0.1 adds 0.08, giving 0.48. An empty curve counts as 0, hence the maximum.
float AIBehaviour::EvaluateCurve(const engine::AnimationCurve& curve,
                                 const MinMaxFloat& range) const {
    const float spread = controller.settings.curveVarianceMax;
    const float v = engine::Random::Range(-spread, spread);
    const float t =
        std::clamp(curve.length() > 0 ? curve.Evaluate(DifficultyFactor) : 0.0f, 0.0f, 1.0f);
    const float base = range.max + (range.min - range.max) * t;
    return range.ClampInside(v * (range.max - range.min) + base);
}

float AIBehaviour::GetShootReactionDelay() const {
    return EvaluateCurve(controller.settings.shootReactionCurve,
                         controller.settings.shootReactionDelay);
}

float AIBehaviour::GetAfterShootDelay() const {
    return EvaluateCurve(controller.settings.afterShootDelayCurve,
                         controller.settings.afterShootDelay);
}

float AIBehaviour::GetBoosterLocationPrecision() const {
    return EvaluateCurve(controller.settings.boosterLocationPrecisionCurve,
                         controller.settings.useBoosterTargetRadius);
}

bool AIBehaviour::IsCloseRangeWeapon() const {
    Vehicle* v = vehicle();
    if (!v) return false;
    const BulletType t = v->BulletDef.type;
    return t == BulletType::Flame || t == BulletType::Lightning || t == BulletType::Small;
}

// ---------------------------------------------------------------- booster readiness

void AIBehaviour::InitTriggers() {
    Vehicle* v = vehicle();
    if (!v) return;
    // 1
    std::weak_ptr<TankData> record = self;
    // Reports the death when health reaches 0. It captures the tank's record weakly and not this
    // object, so it still works if the behaviour is gone by then.
    v->AddHealthLossTrigger(Vehicle::TriggerAtHealth(
        [record] {
            auto r = record.lock();
            TankGame* game = TankGame::instance.get();
            if (r && game) game->ArenaPlayerDied(*r);
        },
        0));

    // 2
    const AIProfileSettings& p = Profile();
    // A tank already at or below the fraction is marked ready at once; otherwise a trigger waits
    // for its health to fall that far. The weak copy of alive_ expires with this object, which
    // keeps a late trigger from touching freed memory.
    auto healthAt = [&](float fraction) {
        if (v->CurrentHealthPercentage() <= fraction) {
            SetBoosterReady(Health, true);
            return;
        }
        v->AddHealthLossTrigger(Vehicle::TriggerAtHealth(
            [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.lock()) SetBoosterReady(Health, true);
            },
            fraction));
    };
    // A booster goes off when all its flags are set. Conditions that do not matter for a type are
    // therefore granted here, and the others are left to the health trigger or to
    // UpdateBoosterTriggers. A force field waits for low health alone, while the circle saw waits
    // for nothing.
    switch (boosterType) {
        case BoosterGameplayType::Airstrike:
            SetBoosterReady(Health, true);
            break;
        case BoosterGameplayType::RepairKit:
            SetBoosterReady(Location, true);
            healthAt(p.useRepairKitAtHealth);
            break;
        case BoosterGameplayType::CircleSaw:
            boosterReadyFlags = All;
            break;
        case BoosterGameplayType::Shockwave:
        case BoosterGameplayType::Mine:
            SetBoosterReady(Health | Movement, true);
            break;
        case BoosterGameplayType::ForceField:
            SetBoosterReady(Time | Location | Movement, true);
            healthAt(p.useForceFieldAtHealth);
            break;
        case BoosterGameplayType::None:
        case BoosterGameplayType::Napalm:
            break;
    }
}

void AIBehaviour::UpdateBoosterTriggers() {
    if (boosterUsed) return;
    const AIProfileSettings& p = Profile();
    // 1
    if (totalTimeAwake >= UseBoosterTime) SetBoosterReady(Time, true);
    const bool enemyKnown = PrimaryEnemy != nullptr;
    switch (boosterType) {
        case BoosterGameplayType::Airstrike: {
            // An airstrike needs a known enemy within the profile's distances, and this tank must
            // not have driven past it.
            const bool behind = enemyKnown && PrimaryEnemy->IsPointBehind(self->Position());
            SetBoosterReady(Location, enemyKnown && p.useAirstrikeDistance.min <= DistanceToEnemy &&
                                          DistanceToEnemy <= p.useAirstrikeDistance.max && !behind);
            // Held back while the tank drives forward; standing still or retreating will do.
            SetBoosterReady(Movement, MoveDirection != Forward);
            break;
        }
        case BoosterGameplayType::RepairKit: {
            // The kit is used either to help an ally or for the tank itself. An ally counts if its
            // health is below the threshold and it is ahead or within 5 units. For itself, the
            // tank must not be retreating and the enemy must be more than 15 away.
            bool help = false;
            if (!IsLastManStanding && PrimaryAlly) {
                Vehicle* ally = PrimaryAlly->vehicle.get();
                help = ally && ally->CurrentHealthPercentage() < p.useRepairKitAtHealth &&
                       (!self->IsPointBehind(PrimaryAlly->Position()) || DistanceToAlly < 5);
            }
            SetBoosterReady(Movement, help || (MoveDirection != Backward && DistanceToEnemy > 15));
            break;
        }
        case BoosterGameplayType::Shockwave:
            SetBoosterReady(Location, enemyKnown && DistanceToEnemy < 5);
            break;
        case BoosterGameplayType::Mine:
            if (IsBoosterFlagSet(Time)) {
                // The spot is chosen once the time has come and the enemy is within 20, and chosen
                // again if the tank has passed it. The mine is laid within the radius: a spot at x
                // = 12 with a radius of 1.5 allows 10.5 to 13.5.
                const bool none = useBoosterLocation.x == kNone && useBoosterLocation.y == kNone;
                if (DistanceToEnemy < 20 && (none || self->IsPointBehind(useBoosterLocation)))
                    useBoosterLocation = GetClosestPOI(Forward, 3);
                const bool chosen =
                    !(useBoosterLocation.x == kNone && useBoosterLocation.y == kNone);
                SetBoosterReady(Location,
                                chosen && std::fabs(useBoosterLocation.x - self->Position().x) <=
                                              UseBoosterRadius);
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- per frame

void AIBehaviour::Update(float dt) {
    // An inactive tank does nothing, and its timers stand still as well.
    if (!self->IsActive) return;
    Vehicle* v = vehicle();
    const int frame = engine::Time::frameCount();
    // 1
    UpdateShooting();
    // 2
    if (frame % 2 == static_cast<int>(self->team)) UpdateProperties();
    // 3
    const int count = std::max(1, controller.AiCount());
    // One tank after another gets the decision step. With three tanks, remainder 0 is the turn of
    // id 1, remainder 1 of id 2 and remainder 2 of id 0. The count is at least 1, because a
    // remainder by zero is undefined.
    const bool turn = self->id == 0 ? frame % count == count - 1 : frame % count + 1 == self->id;
    if (turn) {
        UpdateBehaviour();
        // The state comes before the waypoint, since UpdateWaypoint acts on the state set here in
        // the same frame.
        UpdateState();
        UpdateWaypoint();
    }
    // 4
    UpdateBoosterTriggers();
    if (!boosterUsed && boosterReadyFlags == All && v) {
        // Set before the booster is fired, so it is used once.
        boosterUsed = true;
        if (boosterType == BoosterGameplayType::RepairKit)
            controller.RepairKitUsed(self->Position());
        TankGame::DoBooster(v);
    }
    // 5
    const float x = self->Position().x;
    recentPosMin = std::min(recentPosMin, x);
    recentPosMax = std::max(recentPosMax, x);
    if (recentPosTimer >= recentPosCheckTime) {
        // A tank that stayed between x = 10 and x = 15 covered 5 units, less than 6.81, and is
        // sent 15 back. The waypoint is marked as resolving, so UpdateState leaves it alone until
        // it is reached.
        if (recentPosMax - recentPosMin < kStuckWidth)
            SetWaypoint(self->Position() + BackwardVec * kStuckBackOff, true);
        recentPosMin = recentPosMax = x;
        recentPosTimer = 0;
    }
    // 6
    Move();
    // 7
    totalTimeAwake += dt;
    behaviourTimer += dt;
    recentPosTimer += dt;
}

void AIBehaviour::UpdateProperties() {
    Vehicle* v = vehicle();
    // A tank without health keeps its last values.
    if (!self->IsActive || !v || !(v->CurrentHealthPercentage() > 0)) return;
    // 1
    PrimaryEnemy = controller.GetEnemyLeader(*self);
    PrimaryAlly = controller.GetClosestAlly(*self);
    // With no ally, with itself as the ally, or with an ally that has no vehicle or no health
    // left, the tank is on its own.
    IsLastManStanding = !PrimaryAlly || PrimaryAlly->id == self->id || !PrimaryAlly->vehicle ||
                        !(PrimaryAlly->vehicle->CurrentHealth > 0);
    // 2
    const Vector2 here = self->Position();
    DistanceToEnemy = PrimaryEnemy ? self->DistanceTo(*PrimaryEnemy) : kInf;
    DistanceToTarget = HasWaypoint() ? std::fabs(here.x - Waypoint.x) : kInf;
    // Zero and not infinity when there is no ally, so that the \"ally too far away\" test does not
    // hold.
    DistanceToAlly = PrimaryAlly ? PrimaryAlly->DistanceTo(*self) : 0;
    // 3
    Vehicle* enemy = PrimaryEnemy ? PrimaryEnemy->vehicle.get() : nullptr;
    if (enemy && enemy->circleSawContainer && v->circleSawContainer) {
        // The distance between the two tanks' centres when their saw mounts touch: mounts at 2.5
        // and 3 give 5.5. The contact point lies that far on this tank's side of the enemy.
        MeleeContactDistance = enemy->circleSawContainer->transform().localPosition().x +
                               v->circleSawContainer->transform().localPosition().x;
        MeleeContactPoint = PrimaryEnemy->Position() + BackwardVec * MeleeContactDistance;
    } else if (PrimaryEnemy && MeleeContactDistance == 0) {
        // Bodies without a saw mount meet a few units apart.
        MeleeContactDistance = 4;
        MeleeContactPoint = PrimaryEnemy->Position() + BackwardVec * MeleeContactDistance;
    } else if (PrimaryEnemy) {
        // A distance found earlier is kept; just the point follows the enemy.
        MeleeContactPoint = PrimaryEnemy->Position() + BackwardVec * MeleeContactDistance;
    }
    // 4
    if (PrimaryEnemy) {
        const float ex = PrimaryEnemy->Position().x;
        BehindEnemyLines = self->team == AI::Team::Left ? ex < here.x : ex > here.x;
    }
    // 5
    if (std::fabs(v->Speed) < 1e-3f)
        MoveDirection = AI::Direction::Stationary;
    else
        MoveDirection = v->Speed < 0 ? Backward : Forward;
    // 6
    if (self->team == AI::Team::Right && PrimaryEnemy) {
        TankGame* game = TankGame::instance.get();
        // Once past the enemy, the tank stops colliding with it, so the two cannot wedge.
        // Collision returns when the point one contact distance ahead is no longer behind the
        // enemy, not as soon as the tank is back, so the bodies have room when it does.
        if (BehindEnemyLines && CollidesWithPlayer) {
            CollidesWithPlayer = false;
            if (game) game->SetArenaPlayerCollision(v, false);
        } else if (!PrimaryEnemy->IsPointBehind(here + ForwardVec * MeleeContactDistance) &&
                   !CollidesWithPlayer) {
            CollidesWithPlayer = true;
            if (game) game->SetArenaPlayerCollision(v, true);
        }
    }
}

void AIBehaviour::UpdateBehaviour() {
    if (!profile) return;
    // 1
    if (IsLastManStanding && CurrentBehaviour != Behaviour::Aggressive) {
        SetBehaviour(Behaviour::Aggressive);
        state = State::RequestingNewWaypoint;
    }
    // 2
    if (profile->changeBehaviourByTime && behaviourTimer >= behaviourChangeTime) {
        // Cleared here because SetBehaviour returns early under a lock and would leave the timer
        // expired. This way the next try comes a full period later.
        behaviourTimer = 0;
        SetBehaviour(Behaviour::Aggressive);
    }
}

// Too close means under half the contact distance: below 2.5 for a contact distance of 5. It does
// not apply when both stand at a wall, with no room to part, nor to a circle saw, which wants
// contact.
bool AIBehaviour::TooClose() const {
    if (!PrimaryEnemy) return false;
    const bool enemyAtWall = PrimaryEnemy->NearFrontBlocker() || PrimaryEnemy->NearBackBlocker();
    const bool selfAtWall = self->NearFrontBlocker() || self->NearBackBlocker();
    return DistanceToEnemy < MeleeContactDistance * 0.5f && (!enemyAtWall || !selfAtWall) &&
           boosterType != BoosterGameplayType::CircleSaw;
}

void AIBehaviour::UpdateState() {
    const AIProfileSettings& p = Profile();
    // 1
    if (state != State::Camping) {
        if (!HasWaypoint()) {
            state = State::RequestingNewWaypoint;
        } else if (state == State::NeedingResolve || state == State::Resolving) {
            // A correction runs until its target is reached. The return skips the tests below,
            // which could otherwise ask for another correction while this one is under way.
            if (DistanceToTarget <= p.targetReachedRadius) state = State::RequestingNewWaypoint;
            return;
        }
    }
    // 2
    const bool waypointBehindEnemy = PrimaryEnemy && PrimaryEnemy->IsPointBehind(Waypoint);
    const bool waypointBehindSelf = self->IsPointBehind(Waypoint);
    // A correction is needed when the tanks are too close, when this tank is past the enemy with a
    // waypoint that is not, when the waypoint lies behind an enemy that is not at its front wall,
    // when the player is camping, or when the enemy is too far off and the waypoint lies behind
    // this tank.
    if (TooClose() || (BehindEnemyLines && !waypointBehindEnemy && state != State::Camping) ||
        (waypointBehindEnemy && !PrimaryEnemy->NearFrontBlocker()) ||
        controller.IsPlayerCamping() ||
        (!BehindEnemyLines && DistanceToEnemy > p.preferDistance.max && waypointBehindSelf)) {
        state = State::NeedingResolve;
        return;
    }
    // 3
    if (state == State::Camping) {
        if (self->stationaryTimer >= p.stationaryCheckTime) state = State::RequestingNewWaypoint;
    } else if (state == State::MovingToWaypoint) {
        if (DistanceToTarget <= p.targetReachedRadius) state = State::RequestingNewWaypoint;
    }
}

void AIBehaviour::UpdateWaypoint() {
    const AIProfileSettings& p = Profile();
    if (!PrimaryEnemy) return;
    // The first matching case wins, so the order is a ranking: an enemy at its front wall comes
    // first, the distance to an ally last. If none matches, waypoint and state stay unchanged.
    if (state == State::NeedingResolve) {
        const bool waypointBehindEnemy = PrimaryEnemy->IsPointBehind(Waypoint);
        if (PrimaryEnemy->NearFrontBlocker())
            SetWaypoint(PrimaryEnemy->Position(), true);
        else if (TooClose())
            SetWaypoint(GetClosestPOI(Backward, 3), true);
        else if (BehindEnemyLines && waypointBehindEnemy && !self->NearBackBlocker())
            SetWaypoint(MeleeContactPoint, true);
        else if (controller.IsPlayerCamping())
            SetWaypoint(PrimaryEnemy->Position() + BackwardVec * 2, false);
        else if (!BehindEnemyLines && DistanceToEnemy > p.preferDistance.max &&
                 self->IsPointBehind(Waypoint))
            SetWaypoint(GetClosestPOI(Forward, 3), true);
        else if (!IsLastManStanding && PrimaryAlly && DistanceToAlly > p.preferDistance.max)
            SetWaypoint(PrimaryAlly->Position(), true);
        return;
    }
    if (state != State::RequestingNewWaypoint) return;

    Vehicle* v = vehicle();
    if (!v) return;
    const float d = DistanceToEnemy, R = v->BulletDef.damageRange, M = MeleeContactDistance;
    const float pmin = p.preferDistance.min, pmax = p.preferDistance.max;
    const BulletType kind = v->BulletDef.type;
    // 1
    // Both at a wall: nowhere to go, so stand and fire -- while the enemy can
    // be hit. Out of reach, the two would wait at their walls for ever.
    if ((PrimaryEnemy->NearFrontBlocker() || PrimaryEnemy->NearBackBlocker()) &&
        (self->NearFrontBlocker() || self->NearBackBlocker()) && kind != BulletType::Missile &&
        (CanHitEnemy || d <= pmax)) {
        Stop();
    } else if (boosterType == BoosterGameplayType::CircleSaw) {  // 2
        // A saw has to touch: with a contact distance of 6 the tank drives on until 5 units are
        // left.
        if (d > M - 1)
            SetWaypoint(MeleeContactPoint, false);
        else
            Stop();
    } else if (IsCloseRangeWeapon()) {  // 3
        // With M = 5 and R = 12, a distance under 5 or over 12 sends the tank to a point 2 units
        // short of contact. In between it stands if it can hit, and otherwise closes in.
        if (d < M || d > R)
            SetWaypoint(MeleeContactPoint + BackwardVec * 2, false);
        else if (d < R && !CanHitEnemy)
            SetWaypoint(MeleeContactPoint, false);
        else
            Stop();
    } else if (kind == BulletType::Missile) {  // 4
        // Missiles keep their distance: forward beyond twice the damage range, back below the
        // preferred minimum, and standing in between.
        if (d > 2 * R)
            SetWaypoint(GetClosestPOI(Forward, 5), false);
        else if (d < pmin)
            SetWaypoint(GetClosestPOI(Backward, 3), false);
        else
            Stop();
    } else {  // 5
        // Other weapons approach from beyond the preferred range and stand when they have a shot.
        // Without one, the tank shifts by 2 units, back if it is nearer than the minimum and
        // otherwise forward, to find a better angle.
        if (d > pmax && !self->NearBackBlocker())
            SetWaypoint(GetClosestPOI(Forward, 5), false);
        else if (CanHitEnemy)
            Stop();
        else
            SetWaypoint(self->Position() + (d < pmin ? BackwardVec : ForwardVec) * 2, false);
    }
}

void AIBehaviour::Move() {
    Vehicle* v = vehicle();
    if (!v) return;
    const float radius = Profile().targetReachedRadius;
    const Vector2 here = self->Position();
    // Measured again each frame, because UpdateProperties does not run on every one and the tank
    // could overshoot on an old value.
    if (HasWaypoint()) DistanceToTarget = std::fabs(here.x - Waypoint.x);
    // 1
    TargetRange = DistanceToTarget <= radius ? 0 : std::fabs(v->Speed * 0.004f) + radius;
    // 2
    float a = 0;
    // Outside the radius the tank stops earlier the faster it goes: radius 2 and speed 250 give a
    // range of 3, so it stops at 2.5. Inside the radius the range is 0, and it drives on until 0.8
    // units remain.
    if (TargetRange == 0 && DistanceToTarget <= 0.8f) {
        Stop();
    } else if (!HasWaypoint() || DistanceToTarget <= TargetRange) {
        Stop();
    } else {
        a = Waypoint.x < here.x ? -1.0f : (Waypoint.x > here.x ? 1.0f : 0.0f);
    }
    // 3
    float angle = std::fmod(v->transform().rotation(), 360.0f);
    // fmod keeps the sign of the angle, so -75 becomes 285 here and falls into the second steep
    // range below, where the drive direction is reversed.
    if (angle < 0) angle += 360;
    if ((angle > 70 && angle < 90) || (angle > 270 && angle < 290)) a = -a;
    // 4
    v->SetMovement(-a);
}

void AIBehaviour::UpdateShooting() {
    // 1
    CanHitEnemy = false;
    Vehicle* v = vehicle();
    Vehicle* enemy = PrimaryEnemy ? PrimaryEnemy->vehicle.get() : nullptr;
    // While a shot is in progress the method ends here, with CanHitEnemy already cleared.
    if (ShootLock || !v || !enemy) return;
    engine::GameObject* muzzle = v->GetCurrentShootTransform();
    if (!muzzle) return;
    // 2
    const int mask = engine::LayerMask::GetMask(self->team == AI::Team::Right ? "PlayerTank"
                                                                              : "PlayerTankRight");
    // The barrel of a mirrored tank points along its mirrored axis.
    const Vector2 right =
        muzzle->transform().right() * (v->transform().localScale().x < 0 ? -1.0f : 1.0f);
    const float predicted =
        ShotPrediction::PredictTrajectory(v->BulletDef, muzzle->transform().position(),
                                          Vector3{right.x, right.y, 0}, mask, enemy, true);
    if (predicted == ShotPrediction::kNoHit || !(DistanceToEnemy < kShootDistance)) return;
    ShootLock = true;
    CanHitEnemy = true;
    ++shotsStarted;
    TankGame* game = TankGame::instance.get();
    // The delays run on the battle object. Without one nothing would ever release the lock, so it
    // is given back at once.
    if (!game) {
        ShootLock = false;
        return;
    }
    // 3
    const float r = GetShootReactionDelay(), w = GetAfterShootDelay();
    const float u = engine::Random::value();
    const BulletDefinition& def = v->BulletDef;
    std::weak_ptr<TankData> record = self;
    engine::Ref<Vehicle> shooter(v);
    // A tank that died while it took aim fires nothing from its wreck.
    auto press = [record, shooter] {
        auto rec = record.lock();
        if (rec && rec->IsActive && shooter && shooter->CurrentHealth > 0) shooter->Shoot(true);
    };
    // Released whatever the tank's health, unlike the press, so that the trigger is not left held
    // down.
    auto release = [shooter] {
        if (shooter) shooter->Shoot(false);
    };
    auto unlock = [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) ShootLock = false;
    };
    switch (def.type) {
        case BulletType::Cannon:
        case BulletType::Grenade:
        case BulletType::Missile:
        case BulletType::Laser:
            // With r = 0.3, w = 0.5, maxTime = 2 and u = 0.5, the shot is pressed at 0.3 and the
            // lock opens at 1.8. Cannons and grenades also get a release, at 0.8.
            game->Delay(r, press);
            if (def.type == BulletType::Cannon || def.type == BulletType::Grenade)
                game->Delay(r + w, release);
            game->Delay(r + w + def.maxTime * u, unlock);
            break;
        case BulletType::Flame:
        case BulletType::Small:
        case BulletType::Lightning:
        case BulletType::Battery: {
            // These weapons fire for as long as they are held. The second random number is raised
            // to at least 0.5, so a burst lasts at least half of maxTime: a warm-up of 0.2,
            // maxTime 3 and a draw of 0.3 put the release at 1.7.
            const float u2 = engine::Random::value();
            game->Delay(r, press);
            game->Delay(def.warmupTime + std::max(0.5f, u2) * def.maxTime, release);
            game->Delay(r + w * u, unlock);
            break;
        }
    }
}

}  // namespace game
