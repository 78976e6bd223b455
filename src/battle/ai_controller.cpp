/*
 * Holds the shared picture of an arena match that the tank behaviours steer by: a record per tank,
 * two team lists, and the shooting spots worked out from the terrain. Init has to come first,
 * since it copies the blocker positions that new tank records read and builds the hill data.
 * AddPlayers then sorts the records into teams and creates the behaviours. On each Update the
 * records refresh before the behaviours run, so decisions use this frame's positions and camping
 * flags. The search methods work on x alone, treating the arena as a line.
 */
#include "battle/ai_controller.h"

#include <algorithm>
#include <cmath>

#include "battle/ai_behaviour.h"
#include "battle/tank_game.h"
#include "engine/log.h"
#include "vehicles/vehicle.h"

namespace game {

using engine::Vector2;

namespace {

// A horizontal distance in world units. The test is strict, so a tank exactly 10 away does not
// count as near.
constexpr float kNearWall = 10;

Vector2 WorldXY(const engine::Ref<engine::GameObject>& obj) {
    if (!obj) return {};
    const engine::Vector3 p = obj->transform().position();
    return {p.x, p.y};
}

// The unsigned angle in degrees between two vectors; 0 when either is zero.
float Angle(Vector2 a, Vector2 b) {
    // Lengths under 1e-6 return 0 early, which keeps the division below from dividing by zero.
    const float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would give NaN,
    // hence the clamp.
    const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

// Sets the type and the preferred distance only; the other fields keep the defaults of the struct.
AIProfileSettings Profile(AIBehaviourType type, float preferMin, float preferMax) {
    AIProfileSettings p;
    p.type = type;
    p.preferDistance = {preferMin, preferMax};
    return p;
}

}  // namespace

// ---------------------------------------------------------------- settings

AISettings AISettings::Default() {
    AISettings s;
    // A line from (0, 0) to (1, 1) hands its input back unchanged, so 0.3 evaluates to 0.3.
    s.shootReactionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    s.afterShootDelayCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    s.boosterLocationPrecisionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // The order matters: entry 1 is adjusted below as the Defensive one, and GetProfile picks from
    // this list by the numeric value of the type.
    s.profiles = {Profile(AIBehaviourType::Aggressive, 5, 12),
                  Profile(AIBehaviourType::Defensive, 7, 16),
                  Profile(AIBehaviourType::Casual, 6, 14), Profile(AIBehaviourType::Leader, 6, 13),
                  Profile(AIBehaviourType::Follower, 6, 15)};
    // The player counts as camping after 4 s on barely a tank's length.
    s.profiles[1].stationaryCheckTime = 4;
    s.profiles[1].stationaryDistanceMax = 2;
    s.profiles[1].useRepairKitAtHealth = 0.5f;
    return s;
}

// ---------------------------------------------------------------- one tank

AITankData::AITankData(const AIController& controller, AI::Team t, Vehicle* v, int r)
    : rating(r), team(t), vehicle(v) {
    if (team == AI::Team::Left) {
        frontBlocker = controller.frontBlockerPosition;
        backBlocker = controller.backBlockerPosition;
    } else {
        frontBlocker = controller.backBlockerPosition;
        backBlocker = controller.frontBlockerPosition;
    }
    if (Vehicle* veh = vehicle.get()) {
        // Starting from the real position keeps the first Update from counting the way from the
        // default position as distance travelled.
        const engine::Vector3 p = veh->transform().position();
        previousPosition = {p.x, p.y};
        veh->SetHealth();
    }
    IsActive = true;
}

// With the vehicle gone or the tank disabled, this answers with the last stored position, so
// distance checks against it still have a usable point.
Vector2 AITankData::Position() const {
    Vehicle* v = vehicle.get();
    if (!v || !IsActive) return previousPosition;
    const engine::Vector3 p = v->transform().position();
    return {p.x, p.y};
}

void AITankData::Update(float dt) {
    if (!IsActive) return;
    if (Vehicle* v = vehicle.get()) v->SetHealth();
    const Vector2 now = Position();
    recentDistanceTravelled += std::fabs(now.x - previousPosition.x);
    previousPosition = now;
    if (stationaryTimer >= stationaryCheckTime) {
        IsStationary = recentDistanceTravelled <= stationaryDistanceMax;
        stationaryTimer = 0;
        recentDistanceTravelled = 0;
    }
    stationaryTimer += dt;
}

void AITankData::Disable() {
    if (!IsActive) return;
    // Has to precede clearing IsActive, because Position returns the stored value once the tank is
    // inactive.
    previousPosition = Position();
    IsActive = false;
    if (Vehicle* v = vehicle.get()) {
        v->SetHealth();
        v->SetMovement(0);
        v->SetSpeed(0, 0);
    }
}

float AITankData::DistanceTo(const AITankData& other) const {
    return std::fabs(Position().x - other.Position().x);
}

bool AITankData::IsPointBehind(Vector2 point) const {
    // An unset waypoint has infinite coordinates; it counts as not behind, for either team.
    if (std::isinf(point.x) || std::isinf(point.y)) return false;
    const float x = Position().x;
    return team == AI::Team::Left ? point.x < x : point.x > x;
}

bool AITankData::NearFrontBlocker() const {
    return std::fabs(Position().x - backBlocker.x) < kNearWall;
}

bool AITankData::NearBackBlocker() const {
    return std::fabs(Position().x - frontBlocker.x) < kNearWall;
}

void AITankData::SetDataFromProfile(const AIProfileSettings& profile) {
    stationaryCheckTime = profile.stationaryCheckTime;
    stationaryDistanceMax = profile.stationaryDistanceMax;
}

// ---------------------------------------------------------------- the director

AIController::AIController() = default;

AIController::~AIController() {
    // A newer controller may already have taken over the instance pointer, so only its current
    // holder clears it.
    if (instance == this) instance = nullptr;
}

void AIController::Init(const TankGame& game) {
    instance = this;
    backBlockerPosition = WorldXY(game.backBlockerContainer);
    frontBlockerPosition = WorldXY(game.frontBlockerContainer);
    samplePointMinimas = game.aiSamplePointMinima();
    samplePointMaximas = game.aiSamplePointMaxima();
    samplePointMinimaDerivatives.clear();
    samplePointMaximaDerivatives.clear();
    for (const auto& p : game.aiSamplePointMinimaDerivatives())
        samplePointMinimaDerivatives.push_back({p.x, p.y});
    for (const auto& p : game.aiSamplePointMaximaDerivatives())
        samplePointMaximaDerivatives.push_back({p.x, p.y});
    // Comes last because it reads the minima and maxima copied above.
    GenerateHillData();
}

// Pairs each hilltop with the nearest low point on either side and stores one spot per slope.
// Without a low point on the left, a top at x = 20 uses (15, top.y) as the start.
void AIController::GenerateHillData() {
    ltrUphillPositions.clear();
    rtlUphillPositions.clear();
    for (const Vector2& top : samplePointMaximas) {
        const Vector2 left = SearchForClosest(samplePointMinimas, AI::Direction::Left, top)
                                 .value_or(Vector2{top.x - 5, top.y});
        ltrUphillPositions.push_back(GetUpHillShootPosition(left, top));
        const Vector2 right = SearchForClosest(samplePointMinimas, AI::Direction::Right, top)
                                  .value_or(Vector2{top.x + 5, top.y});
        rtlUphillPositions.push_back(GetUpHillShootPosition(right, top));
    }
}

void AIController::AddPlayers(std::shared_ptr<TankData> player,
                              std::vector<std::shared_ptr<TankData>> ai) {
    // Must run before player is moved into the list below, which leaves the pointer null. It gives
    // the player's record the camping window and limit of the Defensive profile.
    if (player) player->SetDataFromProfile(GetProfile(AIBehaviourType::Defensive));
    allPlayers.clear();
    redTeam.clear();
    blueTeam.clear();
    aiBehaviours.clear();
    if (player) allPlayers.push_back(std::move(player));
    for (auto& r : ai)
        if (r) allPlayers.push_back(std::move(r));
    for (size_t i = 0; i < allPlayers.size(); ++i) {
        // Ids equal the list index, which lets GetLeader skip one tank by id.
        allPlayers[i]->id = static_cast<uint16_t>(i);
        (allPlayers[i]->team == AI::Team::Right ? blueTeam : redTeam).push_back(allPlayers[i]);
    }
    // Index 0 is taken to be the human, here and in IsPlayerCamping and DrivePlayer.
    const size_t computers = allPlayers.empty() ? 0 : allPlayers.size() - 1;
    // A duel uses the configured start profile; larger matches start every computer tank as
    // Aggressive.
    if (computers == 1) {
        aiBehaviours.push_back(
            std::make_unique<AIBehaviour>(*this, allPlayers[1], settings.startAsProfile));
        return;
    }
    // Starts at 1 because the human, listed first, holds the first red slot.
    for (size_t i = 1; i < redTeam.size(); ++i)
        aiBehaviours.push_back(
            std::make_unique<AIBehaviour>(*this, redTeam[i], AIBehaviourType::Aggressive));
    for (auto& r : blueTeam)
        aiBehaviours.push_back(
            std::make_unique<AIBehaviour>(*this, r, AIBehaviourType::Aggressive));
}

void AIController::Update(float dt) {
    for (auto& r : allPlayers) r->Update(dt);
    for (size_t i = 0; i < aiBehaviours.size(); ++i) aiBehaviours[i]->Update(dt);
}

// Finds the living tank furthest towards the other side. Right-team tanks at x = 40 and 55 score
// -40 and -55, so the one at 40 leads. If every tank is dead or ignored, the first entry is still
// returned; null means the team list is empty.
AIController::TankData* AIController::GetLeader(Vector2, AI::Team team, int ignoreId) const {
    const auto& list = team == AI::Team::Right ? blueTeam : redTeam;
    if (list.empty()) return nullptr;
    TankData* best = list.front().get();
    float bestScore = -std::numeric_limits<float>::infinity();
    for (const auto& r : list) {
        Vehicle* v = r->vehicle.get();
        if (!v || !(v->CurrentHealth > 0) || r->id == ignoreId) continue;
        const float x = r->Position().x;
        const float score = team == AI::Team::Left ? x : -x;
        if (score > bestScore) {
            bestScore = score;
            best = r.get();
        }
    }
    return best;
}

AIController::TankData* AIController::GetEnemyLeader(const TankData& self) const {
    const AI::Team other = self.team == AI::Team::Left ? AI::Team::Right : AI::Team::Left;
    // Ids start at 0, so -1 excludes nobody.
    return GetLeader(self.Position(), other, -1);
}

// Picks the foremost living teammate rather than the nearest one. For a tank alone in its team,
// the fallback in GetLeader returns that tank itself.
AIController::TankData* AIController::GetClosestAlly(const TankData& self) const {
    return GetLeader(self.Position(), self.team, self.id);
}

// Compares x only. A point level with the start passes for both directions, a direction other than
// Left or Right filters nothing, and on a tie the earlier entry stays.
std::optional<Vector2> AIController::SearchForClosest(const std::vector<Vector2>& list,
                                                      AI::Direction dir, Vector2 from) {
    std::optional<Vector2> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Vector2& p : list) {
        if (dir == AI::Direction::Right && p.x < from.x) continue;
        if (dir == AI::Direction::Left && p.x > from.x) continue;
        const float d = std::fabs(p.x - from.x);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

// The lists are tried by priority, not merged: heading right from x = 10, an uphill spot at 30
// wins over a minimum at 12. If none has a point that way, the result is the position shifted by
// the direction's numeric value.
Vector2 AIController::GetClosestPOI(Vector2 position, AI::Direction dir, AI::Team team) const {
    for (const auto* list :
         {team == AI::Team::Right ? &rtlUphillPositions : &ltrUphillPositions, &samplePointMinimas,
          &samplePointMaximas, &samplePointMaximaDerivatives})
        if (auto found = SearchForClosest(*list, dir, position)) return *found;
    return {position.x + static_cast<float>(dir), position.y};
}

std::optional<Vector2> AIController::GetClosestMinima(Vector2 from, AI::Direction dir) const {
    return SearchForClosest(samplePointMinimas, dir, from);
}

// Samples half a unit to each side, so the run is 1 and a rise of 1 gives 45 degrees. The angle
// has no sign: a drop of 1 gives 45 too.
float AIController::GetGroundAngleAtLocation(float x) {
    const Vector2 a{x - 0.5f, TankGame::GetGroundHeight(x - 0.5f, true)};
    const Vector2 b{x + 0.5f, TankGame::GetGroundHeight(x + 0.5f, true)};
    return Angle({1, 0}, {b.x - a.x, b.y - a.y});
}

// Walks from low towards high for the first place where the ground is about 5 degrees steeper than
// the slope's average. From (0, 0) to (10, 5) the average is about 26.6, so ground between roughly
// 28.6 and 34.6 degrees matches. A match carries only x, with y set to 0; without one, low itself
// is returned.
Vector2 AIController::GetUpHillShootPosition(Vector2 low, Vector2 high) {
    const float s = high.x - low.x >= 0 ? 1.0f : -1.0f;
    // Measured against the slope's own direction, so slopes rising to the left also give an acute
    // angle, comparable with the unsigned ground angle.
    const float mean = Angle({s, 0}, {high.x - low.x, high.y - low.y});
    // Whole steps from the start, so a long slope gathers no rounding.
    for (int i = 0;; ++i) {
        const float x = low.x + 0.15f * s * static_cast<float>(i);
        if (s > 0 ? !(x < high.x) : !(x > high.x)) break;
        if (std::fabs(mean + 5 - GetGroundAngleAtLocation(x)) < 3) return {x, 0};
    }
    return low;
}

const AIProfileSettings& AIController::GetProfile(AIBehaviourType type) const {
    for (const auto& p : settings.profiles)
        if (p.type == type) return p;
    // Every rule reads a profile: a settings asset without this one plays on
    // the built-in tuning of the same behaviour.
    static const AISettings builtIn = AISettings::Default();
    // Rules ask for profiles constantly, so the warning is logged once per controller.
    if (!profileWarned_) {
        profileWarned_ = true;
        engine::Log::Warningf(
            "the arena AI has no profile for behaviour {}; using the built-in one",
            static_cast<int>(type));
    }
    // The modulo keeps any type value inside the list. The static list outlives the call, so the
    // returned reference stays valid.
    return builtIn.profiles[static_cast<size_t>(type) % builtIn.profiles.size()];
}

// The IsActive test matters because a disabled tank no longer updates and its IsStationary flag
// stays frozen.
bool AIController::IsPlayerCamping() const {
    return !allPlayers.empty() && allPlayers[0]->IsActive && allPlayers[0]->IsStationary;
}

// Sends every computer tank to its melee contact point, shifted by its BackwardVec. The lock is
// lifted for the switch to Aggressive and set again afterwards, so it ends up on whatever it was
// before.
void AIController::ChargeAll() {
    for (auto& b : aiBehaviours) {
        b->UpdateProperties();
        b->BehaviourLock = false;
        b->SetBehaviour(AIBehaviourType::Aggressive);
        b->BehaviourLock = true;
        b->SetWaypoint(b->MeleeContactPoint + b->BackwardVec, true);
    }
}

// Gives the human's tank a behaviour as well, once. A call before there are players leaves the
// flag clear, so a later call can still take effect.
void AIController::DrivePlayer() {
    if (playerDriven_ || allPlayers.empty()) return;
    playerDriven_ = true;
    aiBehaviours.push_back(
        std::make_unique<AIBehaviour>(*this, allPlayers[0], AIBehaviourType::Aggressive));
}

void AIController::SetBehaviourAll(AIBehaviourType type) {
    for (auto& b : aiBehaviours) b->LockBehaviour(type, true);
}

void AIController::RepairKitUsed(Vector2 location) {
    for (auto& b : aiBehaviours) b->SetWaypoint(location, false);
}

void AIController::Disable() {
    for (auto& r : allPlayers) r->Disable();
}

}  // namespace game
