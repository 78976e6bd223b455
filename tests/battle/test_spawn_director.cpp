// The PvE spawn director and the enemies' behaviour: kill quotas, groups held
// within the quota, coin rows, the boss's arrival, the boss rush order, the
// drive decision, the sighting gate and the aim that holds fire on a miss;
// and a whole Adventure match in which enemies spawn, drive, fire and die.
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "battle/scripted_input.h"
#include "battle/theme.h"
#include "battle_fixture.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"

namespace {

using battletest::BattleTest;
using game::Enemy;
using game::GameMode;
using game::TankGame;
using game::Variables;

// The unit has a shot on its reload, a gun running hot or its trigger held.
bool Fired(const game::Vehicle* v) {
    return v->ReloadTime > 0 || v->ShootTimeTotal > 0 || v->WantingToShoot;
}

// ---------------------------------------------------------------- records and rules

TEST(EnemyRecord, CyclesThroughItsShots) {
    // The three numbers of a shot are its aim, shoot and move durations. Four steps from shot 0 go
    // 1, 2, 0, 1, so the durations read afterwards are those of {4, 5, 6}: 5 to shoot and 6 to
    // move.
    Enemy three;
    three.settings.shots = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    EXPECT_EQ(three.currentShot, 0);
    EXPECT_FLOAT_EQ(three.GetAimDuration(), 1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        three.NextShot();
        seen.push_back(three.currentShot);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FLOAT_EQ(three.GetShootDuration(), 5);
    EXPECT_FLOAT_EQ(three.GetMoveDuration(), 6);

    Enemy one;
    one.settings.shots = {{1, 2, 3}};
    // With a single shot the step wraps straight back to 0.
    one.NextShot();
    EXPECT_EQ(one.currentShot, 0);

    Enemy none;  // a broken entry: no waits, and no crash
    none.NextShot();
    EXPECT_EQ(none.currentShot, 0);
    EXPECT_FLOAT_EQ(none.GetAimDuration(), 0);
}

class SpawnDirectorRules : public testsupport::EngineTest {};

// Adventure asks for 5 kills plus 2 per stage up to 35, so stage 3 gives 5 + 6 = 11, and stages 15
// and 20 both give 35. Classic gives 10, 25 and 50 for its first three stages. A negative stage
// gives 0, and so does BossRush, which has no quota.
TEST_F(SpawnDirectorRules, KillQuotaPerModeAndStage) {
    struct Case {
        GameMode mode;
        int stage, quota;
    } cases[] = {{GameMode::Adventure, 0, 5},   {GameMode::Adventure, 3, 11},
                 {GameMode::Adventure, 15, 35}, {GameMode::Adventure, 20, 35},
                 {GameMode::Classic, 0, 10},    {GameMode::Classic, 1, 25},
                 {GameMode::Classic, 2, 50},    {GameMode::Adventure, -1, 0},
                 {GameMode::Classic, -1, 0},    {GameMode::BossRush, 4, 0}};
    auto* game = engine::GameObject::Create("Battle", nullptr, false)->AddComponent<TankGame>();
    for (const Case& c : cases) {
        game::PlayerDataManager::SelectedGameMode = c.mode;
        EXPECT_EQ(game->GetBossKillCount(c.stage), c.quota)
            << game::EnumName(c.mode) << " stage " << c.stage;
        // The second half of the check goes through the stored stage: SetNextBossKillCount must
        // write the value GetBossKillCount returns for it.
        game->stagesCleared = c.stage;
        game->SetNextBossKillCount();
        EXPECT_EQ(game->nextBossKillCount, c.quota);
    }
    // The mode is static and outlives this test, so it is put back for the ones that run after it.
    game::PlayerDataManager::SelectedGameMode = GameMode::Adventure;
}

// Enemies come from the player's right, so +1 drives toward smaller x and -1 backs away toward
// larger x. With a preferred distance of 10, gaps of 9 and 10.5 are inside the band, 11 is beyond
// it and 5 is too close. An enemy at 10 with the player at 12 has passed him, and there -1 means
// turning back.
TEST(EnemyDrive, DecisionTable) {
    struct Case {
        float distanceTarget, speedWhileAttacking;
        bool getBack;
        float enemyX, playerX;
        float movement;
        const char* what;
    } cases[] = {
        {0, 0, true, 10, 30, 1, "no preferred distance: forward even when passed"},
        {0, 0, false, 30, 10, 1, "no preferred distance: forward"},
        {10, 0, true, 10, 12, -1, "passed, turns back"},
        {10, 0, false, 10, 12, 1, "passed, drives on"},
        {10, 0, false, 30, 0, 1, "far: closes in"},
        {10, 0, false, 11, 0, 1, "just beyond the band"},
        {10, 0, false, 10.5f, 0, 0, "in the band: stops"},
        {10, 0, false, 9, 0, 0, "at the band's near edge: stops"},
        {10, 300, false, 10.5f, 0, -1, "in the band, attacking on the move: backs"},
        {10, 0, false, 5, 0, -1, "too close: backs off"},
        {10, 300, false, 5, 0, -1, "too close, on the move: backs off"},
    };
    for (const Case& c : cases) {
        // The function is given only the type and two positions, so the table needs no match or
        // vehicles.
        Variables::EnemyTank type;
        type.distanceTarget = c.distanceTarget;
        type.speedWhileAttacking = c.speedWhileAttacking;
        type.getBackToPlayerAfterPassing = c.getBack;
        EXPECT_EQ(TankGame::EnemyDriveMovement(type, c.enemyX, c.playerX), c.movement) << c.what;
    }
}

// ---------------------------------------------------------------- in a match

class SpawnDirectorMatch : public BattleTest {
  public:
    // Only Scouts, one at a time, in groups of one.
    static void LoneScouts(Variables& v) {
        // The function is static and public because the broken-table cases call it from lambdas
        // outside the class.
        v.enemiesAliveMaxCount = 1;
        v.coinsInsteadOfEnemiesChance = 0;
        for (auto& level : v.levels) {
            level.maxGroupSize = 0;
            level.spawnRegions = {{0, {{0, 1}}}};
        }
    }

  protected:
    // The shipped configuration with changes; every level gets the same.
    void Tune(const std::function<void(Variables&)>& tune) {
        // Starts again from the shipped settings each time, so nothing is left of an earlier
        // tuning. It has to run before the match is loaded.
        vars_ = battletest::Shipped();
        tune(vars_);
        UseVariables(vars_);
    }
    // Keeps the next placement within reach of the player.
    void PullSpawnPointIn(TankGame* game) {
        // Twenty units ahead of the player. Tests call it again whenever they want another
        // placement, because a placement moves the position on and the player may be standing
        // still.
        game->nextSpawnPosition = game->playerTankContainer->transform().localPosition().x + 20;
    }
    // Kept as a member so that tests can compare results with the same values the match was given.
    Variables vars_;
};

TEST_F(SpawnDirectorMatch, CoinRowsNeverFollowEachOtherAndStillAdvance) {
    Tune([](Variables& v) {
        v.coinsInsteadOfEnemiesChance = 1;  // a coin row whenever one may come
        // High enough that the limit on live enemies does not stop the placements between coin
        // rows.
        v.enemiesAliveMaxCount = 20;
    });
    // A fixed seed makes the placements the same on each run.
    engine::Random::InitState(7);
    TankGame* game = LoadBattle(GameMode::Adventure);
    // Waits only for the player's tank, so that the very first placement falls inside the loop and
    // can be checked.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }));
    ASSERT_TRUE(game->coinTemplate);
    std::vector<bool> rows;  // per placement: a coin row?
    for (int frame = 0; frame < 40; ++frame) {
        PullSpawnPointIn(game);
        const float before = game->nextSpawnPosition;
        // The counters are read before the frame; the differences afterwards tell what kind of
        // placement it was.
        const int placements = game->spawnCount;
        const int coins = game->coinParent->transform().childCount();
        const int spawned = game->enemiesSpawned;
        Frames(1, kStep);
        // A frame without a placement says nothing about the order and is left out of the list.
        if (game->spawnCount == placements) continue;
        // One frame may make one placement at most, otherwise the coins could not be assigned to a
        // row.
        ASSERT_EQ(game->spawnCount, placements + 1);
        EXPECT_GT(game->nextSpawnPosition, before) << "every placement moves the next one on";
        const int newCoins = game->coinParent->transform().childCount() - coins;
        const bool row = newCoins > 0;
        if (row) {
            EXPECT_EQ(newCoins, vars_.coinGroupSize);
            EXPECT_EQ(game->enemiesSpawned, spawned) << "a coin row brings no enemy";
            EXPECT_TRUE(game->JustSpawnedCoins);
            // Along the ground from the placement, spaced apart.
            const float x0 = game->nextSpawnPosition;
            // New coins are added behind the existing children, so the old child count is the
            // index of the row's first coin. That coin lies at nextSpawnPosition as it reads after
            // the frame, not at the value from before.
            auto& first = *game->coinParent->transform().GetChild(coins);
            const float ground = TankGame::GetGroundHeight(x0, true) +
                                 game->theme->groundMesh->transform().localPosition().y;
            EXPECT_NEAR(first.localPosition().x, x0, 1e-3f);
            EXPECT_NEAR(first.localPosition().y, ground + 0.5f, 0.05f);
            auto& second = *game->coinParent->transform().GetChild(coins + 1);
            EXPECT_NEAR(second.localPosition().x - first.localPosition().x, vars_.coinExtraSpacing,
                        1e-3f);
        }
        rows.push_back(row);
    }
    // Makes sure the loop below has enough placements to compare; an almost empty list would pass
    // without proving anything.
    ASSERT_GE(rows.size(), 6u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i] && rows[i - 1]) << "placements " << i - 1 << " and " << i;
    EXPECT_TRUE(rows.front()) << "with a certain chance the first placement is a coin row";
}

TEST_F(SpawnDirectorMatch, GroupsStayWithinTheQuota) {
    Tune([](Variables& v) {
        v.coinsInsteadOfEnemiesChance = 0;
        // Room for three at once, so it is the quota and not this limit that holds the number down
        // to two.
        v.enemiesAliveMaxCount = 3;
        for (auto& level : v.levels) level.maxGroupSize = 3;
    });
    engine::Random::InitState(11);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->nextBossKillCount, 5);
    // Three kills of a quota of five leave places for two more, fewer than a full group.
    game->enemiesKilled = 3;
    // The match may already hold enemies from its start, and those are not removed by changing the
    // kill count.
    const int before = static_cast<int>(game->enemies.size());
    for (int frame = 0; frame < 60; ++frame) {
        PullSpawnPointIn(game);
        Frames(1, kStep);
        // Checked after every frame, so that even a brief excess is caught: kills plus live
        // enemies may not pass five.
        ASSERT_LE(game->enemiesKilled + static_cast<int>(game->enemies.size()), 5);
    }
    // Two live enemies with three kills fill a quota of five: later placements
    // are empty, though there is room for one more.
    EXPECT_EQ(static_cast<int>(game->enemies.size()), std::max(before, 2));
    // Shows that placements did go on, so the number of enemies was held by the quota and not by a
    // director that had stopped.
    EXPECT_GT(game->spawnCount, 3);
    // Three kills are short of the quota, so no boss may be due.
    EXPECT_FALSE(game->boss);
}

TEST_F(SpawnDirectorMatch, AnEnemyThatFellOutOfTheWorldGivesUpItsPlace) {
    Tune(LoneScouts);
    engine::Random::InitState(5);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    PullSpawnPointIn(game);
    ASSERT_TRUE(RunUntil([&] { return !game->enemies.empty(); }, 50));
    // The shared pointer keeps the record alive after the match drops it, so its vehicle and type
    // can still be examined and it can be told apart from a successor.
    const std::shared_ptr<Enemy> lost = game->enemies.front();
    game::Vehicle* v = lost->vehicleContainer.get();
    const engine::Vector3 p = v->transform().position();

    // Just under the ground it stays; far below, past where the ground is
    // built, it is gone, its type's count with it, and nothing counts as a kill.
    v->transform().SetPosition({p.x, p.y - 5, p.z});
    Frames(1, kStep);
    ASSERT_EQ(game->enemies.size(), 1u);
    v->transform().SetPosition({p.x, p.y - 200, p.z});
    ASSERT_TRUE(
        RunUntil([&] { return game->enemies.empty() || game->enemies.front() != lost; }, 5));
    EXPECT_FALSE(lost->vehicleContainer);
    EXPECT_EQ(game->enemiesKilled, 0);
    // The lost Scout's count must be released. If another has already taken its place, that one
    // accounts for the 1, since only Scouts spawn here.
    EXPECT_EQ(game->enemyCountByType[lost->typeIndex], game->enemies.empty() ? 0 : 1);

    // The freed place is filled again as the player comes on.
    PullSpawnPointIn(game);
    EXPECT_TRUE(
        RunUntil([&] { return !game->enemies.empty() && game->enemies.front() != lost; }, 50));
}

TEST_F(SpawnDirectorMatch, TheBossComesOnAClearFieldHalfASecondLater) {
    Tune(LoneScouts);
    // Holds the record passed to each intro, to check both that there was one intro and that it
    // was for this boss.
    std::vector<Enemy*> intros;
    Wire([&](TankGame& b) {
        b.events.OnBossIntro.Add([&](TankGame*, Enemy* e) {
            intros.push_back(e);
            return engine::Routine();
        });
    });
    std::vector<bool> panel;
    Wire([&](TankGame& b) {
        b.screens.showOtherThanBoss = [&](bool shown) { panel.push_back(shown); };
    });
    engine::Random::InitState(9);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    PullSpawnPointIn(game);
    ASSERT_TRUE(RunUntil([&] { return !game->enemies.empty(); }, 50));

    // The quota is in, but an enemy still lives: no boss.
    game->enemiesKilled = game->nextBossKillCount;
    // Far longer than the half second a boss needs, so its absence is due to the living enemy and
    // not to the delay.
    Frames(40, kStep);
    EXPECT_FALSE(game->boss);
    ASSERT_EQ(game->enemies.size(), 1u);

    // Its death clears the field: the boss is called at once and comes 0.5 s later.
    game->enemies.front()->vehicleContainer->CurrentHealth = 0;
    Frames(1, kStep);
    EXPECT_TRUE(game->enemies.empty());
    // The record exists from the moment the boss is called; its vehicle follows later.
    ASSERT_TRUE(game->boss);
    EXPECT_EQ(panel, std::vector<bool>{false});
    const float called = engine::Time::time();
    // Taken at the call, because the boss is expected 40 units ahead of where the player is.
    const float playerX = game->playerTankContainer->transform().localPosition().x;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->boss->vehicleContainer); }, 100));
    EXPECT_NEAR(engine::Time::time() - called, 0.5f, 0.03f);
    game::Vehicle* bossVehicle = game->boss->vehicleContainer.get();
    EXPECT_NEAR(bossVehicle->transform().localPosition().x, playerX + 40, 0.5f);
    // The vehicle must lead back to its record, which scoring and the enemy's behaviour depend on.
    EXPECT_EQ(bossVehicle->Enemy, game->boss);
    const auto& bosses = vars_.levels[TankGame::SelectedLevel].bosses;
    // The type is picked from the selected level's list, so the test accepts any entry of it.
    EXPECT_NE(std::find(bosses.begin(), bosses.end(), game->boss->typeIndex), bosses.end());
    EXPECT_EQ(game->lastBoss, game->boss->typeIndex);
    EXPECT_EQ(game->enemyCountByType[game->boss->typeIndex], 1);
    // The spawned boss carries the configured health scaled by the match's difficulty, not the
    // plain table value.
    EXPECT_FLOAT_EQ(bossVehicle->Stats().health, vars_.enemies[game->boss->typeIndex].stats.health *
                                                     game->stageDifficultyMultiplier);
    EXPECT_TRUE(bossVehicle->LogicRoutine.IsRunning());
    ASSERT_EQ(intros.size(), 1u);
    EXPECT_EQ(intros.front(), game->boss.get());
    EXPECT_TRUE(game->enemies.empty()) << "the boss is not one of the ordinary enemies";
}

TEST_F(SpawnDirectorMatch, BossRushWalksTheOrderAndWraps) {
    int touchAsks = 0;
    // Counts how often the game asks for the touch controls. Returning null means there are none
    // to hand over.
    Wire([&](TankGame& b) {
        b.screens.touchScreenController = [&]() -> game::BaseController* {
            ++touchAsks;
            return nullptr;
        };
    });
    TankGame* game = StartMatch(GameMode::BossRush);
    ASSERT_NE(game, nullptr);
    const auto& order = battletest::Shipped().bossSpawnOrder;
    ASSERT_GE(order.size(), 2u);
    // Read before any boss has come, as the base for the increases below.
    const float setUp = game->stageDifficultyMultiplier;
    // No quota and no ordinary enemies: the first boss of the order comes at once.
    ASSERT_TRUE(RunUntil([&] { return game->boss && game->boss->vehicleContainer; }, 60));
    EXPECT_EQ(game->boss->typeIndex, order[0]);
    EXPECT_TRUE(game->bossRushStarted);
    EXPECT_FLOAT_EQ(game->stageDifficultyMultiplier, setUp + 0.2f);
    EXPECT_EQ(touchAsks, 1);
    // Enough frames for ordinary spawning to show itself if the mode allowed it.
    Frames(100, kStep);
    EXPECT_EQ(game->enemiesSpawned, 0);
    EXPECT_TRUE(game->enemies.empty());

    // The last of the order, then the first again.
    game->bossRushCounter = static_cast<int>(order.size()) - 1;
    // With the counter on the last index the calls give the last boss, then wrap to the first and
    // second.
    EXPECT_EQ(game->NextBossType(), order.back());
    EXPECT_EQ(game->NextBossType(), order[0]);
    EXPECT_EQ(game->NextBossType(), order[1]);
    // Each pick raises the difficulty by 0.2. The first boss and these three calls make four, so 4
    // x 0.2 = 0.8 above the start.
    EXPECT_FLOAT_EQ(game->stageDifficultyMultiplier, setUp + 0.8f);
    EXPECT_EQ(touchAsks, 1) << "the touch controls are handed over for the first boss only";
}

// A lone Scout ahead of a still player, with aim settings from the case.
struct AimCase {
    // Whether the Scout has to come into view before it may attack.
    bool seenFirst;
    // The distance at which it stops. A value beyond the range of sight keeps it from ever being
    // seen.
    float distanceTarget;
    float minAngle, maxAngle;
    float gravityScale;
    // Expected both for the gun and for the shot list, which may move on only when a shot is
    // fired.
    bool fires;
    const char* what;
};

class EnemyAim : public SpawnDirectorMatch, public ::testing::WithParamInterface<AimCase> {};

// Follows one Scout for up to 600 frames and notes whether it ever fired, turned its turret or
// moved to another shot. The outcomes are collected over the whole run, because each state lasts
// only a short time.
TEST_P(EnemyAim, FiresOnlyWhenSeenAndOnTarget) {
    const AimCase c = GetParam();
    Tune([&](Variables& v) {
        LoneScouts(v);
        Variables::EnemyTank& scout = v.enemies[0];
        scout.hasToBeSeenBeforeAttacks = c.seenFirst;
        scout.distanceTarget = c.distanceTarget;
        scout.maxAimDistance = 100;
        scout.minAngle = c.minAngle;
        scout.maxAngle = c.maxAngle;
        scout.bullet.bulletGravityScale = c.gravityScale;
        // Two equal shots, so that currentShot visibly changes after firing; with a single one the
        // index would stay at 0. The timing is the same whichever is next.
        scout.shots = {{0.4f, 0.2f, 1.0f}, {0.4f, 0.2f, 1.0f}};
    });
    engine::Random::InitState(5);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    PullSpawnPointIn(game);
    ASSERT_TRUE(RunUntil([&] { return !game->enemies.empty(); }, 50));
    std::shared_ptr<Enemy> scout = game->enemies.front();
    game::Vehicle* v = scout->vehicleContainer.get();
    // The starting rotation is kept so that a change of more than one degree counts as aiming.
    const float turretStart = v->turret->transform().localRotation();
    const float spawnGap =
        v->transform().position().x - game->playerTankContainer->transform().position().x;
    bool fired = false, turned = false;
    int shots = 0, lastShot = scout->currentShot;
    for (int frame = 0; frame < 600 && scout->vehicleContainer; ++frame) {
        Frames(1, kStep);
        fired = fired || Fired(v);
        turned = turned || std::fabs(v->turret->transform().localRotation() - turretStart) > 1;
        // Comparing with the previous frame counts changes, which still works when the index wraps
        // back to 0.
        if (scout->currentShot != lastShot) ++shots;
        lastShot = scout->currentShot;
        // The player is restored each frame so that the Scout's hits cannot end the match before
        // the run is over.
        game->playerTankContainer->CurrentHealth = game->playerTankContainer->Stats().health;
    }
    const float gap =
        v->transform().position().x - game->playerTankContainer->transform().position().x;
    EXPECT_LT(gap, spawnGap - 2) << "it drove toward the player";
    EXPECT_EQ(fired, c.fires) << c.what;
    EXPECT_EQ(shots > 0, c.fires) << c.what << ": the shot list moves on only with a shot";
    // Set only for enemies that need to be seen, and only if they come near enough: a Scout
    // stopping at 14 is seen, one stopping at 25 is not.
    EXPECT_EQ(scout->hasBeenInView, c.seenFirst && c.distanceTarget < 18) << c.what;
    // The Scout that is never seen is the one case where aiming is not demanded. The one whose aim
    // always misses must still turn its turret.
    if (!c.seenFirst || c.distanceTarget < 18) {
        EXPECT_TRUE(turned) << c.what << ": it aimed";
    }
}

// In the last case the gun can only point 80 to 85 degrees up and the bullet has no gravity, so
// the shot flies off in a straight line and cannot come down on the player.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyAim,
                         ::testing::Values(AimCase{false, 14, 5, 35, 2, true, "in reach"},
                                           AimCase{true, 14, 5, 35, 2, true, "seen, in reach"},
                                           AimCase{true, 25, 5, 35, 2, false, "never seen"},
                                           AimCase{false, 14, 80, 85, 0, false,
                                                   "every aim misses: no shot"}));

TEST_F(SpawnDirectorMatch, ASlowMachineLetsOneRoutineGroupInEightThink) {
    Tune(LoneScouts);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    PullSpawnPointIn(game);
    ASSERT_TRUE(RunUntil([&] { return !game->enemies.empty(); }, 50));
    std::shared_ptr<Enemy> scout = game->enemies.front();
    // The Scout must not have noticed the player yet, or the frame on which it does could not be
    // observed.
    ASSERT_FALSE(scout->hasBeenInView);
    ASSERT_EQ(game->enemiesSpawned, 1);
    const int group = 0;  // the match's first enemy
    // The player turns up beside it: it notices only on a frame of its group.
    game->IsLowEndDevice = true;
    // Ten units to the left of the Scout and one up puts the player well inside its range of
    // sight.
    game->playerTankContainer->transform().SetPosition(
        scout->vehicleContainer->transform().position() + engine::Vector3{-10, 1, 0});
    int noticed = -1;
    // Eight consecutive frames contain each remainder of division by 8 once, so the group's turn
    // must come within them.
    for (int i = 0; i < 8 && noticed < 0; ++i) {
        Frames(1, kStep);
        game->IsLowEndDevice = true;  // the frame-rate judge would clear it
        if (scout->hasBeenInView) noticed = engine::Time::frameCount();
    }
    ASSERT_GE(noticed, 0) << "within eight frames";
    // Group 0 thinks on frames such as 64 or 72; noticing on 65 would mean the enemy had acted out
    // of turn.
    EXPECT_EQ(noticed % 8, group);
}

// ---------------------------------------------------------------- broken tables

struct BrokenCase {
    const char* what;
    GameMode mode;
    // Applied to a fresh copy of the shipped settings before the match loads, so one case's damage
    // does not reach the next.
    std::function<void(Variables&)> breakIt;
    int boss;  // the type the boss falls back to; -1: no boss expected
    // Part of a message that must turn up in the log; the rest of the wording is free to change.
    const char* logged;
};

class BrokenTables : public SpawnDirectorMatch, public ::testing::WithParamInterface<BrokenCase> {};

// Loads a match on a damaged table and expects it to keep running, to log the problem and, where a
// boss is due, to bring the fallback type.
TEST_P(BrokenTables, LogAndFallBack) {
    const BrokenCase& c = GetParam();
    Tune(c.breakIt);
    // Started before the battle is loaded, so that messages from the loading are captured too.
    engine::LogCapture log;
    TankGame* game = LoadBattle(c.mode);
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }));
    // A boss rush has no quota and calls its boss by itself, so only the other modes need the
    // push.
    if (c.boss >= 0 && c.mode != GameMode::BossRush) {
        // The road is clear and the quota in: the boss is due.
        game->nextSpawnPosition = std::numeric_limits<float>::max();
        // With the next placement out of reach and the quota met, only the choice of boss is left
        // to the director.
        game->enemiesKilled = game->nextBossKillCount;
    }
    Frames(120, kStep);
    EXPECT_TRUE(TankGame::Running);
    if (c.boss >= 0) {
        ASSERT_TRUE(game->boss && game->boss->vehicleContainer) << c.what;
        EXPECT_EQ(game->boss->typeIndex, c.boss) << c.what;
    }
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
}

// Both the missing and the invalid boss entries fall back to type 8. The generated names use the
// index because the descriptions contain spaces, which GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTables,
    ::testing::Values(BrokenCase{"no spawn regions", GameMode::Adventure,
                                 [](Variables& v) {
                                     for (auto& level : v.levels) level.spawnRegions.clear();
                                 },
                                 -1, "no enemy types to spawn"},
                      BrokenCase{"no bosses on the level", GameMode::Adventure,
                                 [](Variables& v) {
                                     for (auto& level : v.levels) level.bosses.clear();
                                 },
                                 8, "has no bosses"},
                      BrokenCase{"a boss that does not exist", GameMode::Adventure,
                                 [](Variables& v) {
                                     for (auto& level : v.levels) level.bosses = {99};
                                 },
                                 8, "does not exist"},
                      BrokenCase{"no boss order", GameMode::BossRush,
                                 [](Variables& v) { v.bossSpawnOrder.clear(); }, 8,
                                 "no boss order"},
                      BrokenCase{"an order naming no enemy", GameMode::BossRush,
                                 [](Variables& v) { v.bossSpawnOrder = {-3}; }, 8,
                                 "does not exist"},
                      BrokenCase{"no shots", GameMode::Adventure,
                                 [](Variables& v) {
                                     // Only Scouts spawn, so the one type without shots is sure to
                                     // appear. Dropping the need to be seen and giving it a long
                                     // aim distance brings it to the point of attacking within the
                                     // frames run.
                                     SpawnDirectorMatch::LoneScouts(v);
                                     v.enemies[0].hasToBeSeenBeforeAttacks = false;
                                     v.enemies[0].maxAimDistance = 100;
                                     v.enemies[0].shots.clear();
                                 },
                                 -1, "has no shots"}),
    [](const auto& info) { return std::to_string(info.index); });

// ---------------------------------------------------------------- a whole match

TEST_F(BattleTest, AnAdventureMatchHasEnemiesThatDriveFireAndDie) {
    engine::LogCapture log;
    engine::Random::InitState(3);
    TankGame* game = LoadBattle(GameMode::Adventure);
    // The script and the controls are in place before the player's tank appears, so the player
    // drives and fires without further help from the test.
    game->gameObject()->AddComponent<game::ScriptedInput>();
    MakeControls();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }));
    // The pointers serve as identities only and are not followed after the loop, as most of these
    // vehicles may be gone by then.
    std::set<game::Vehicle*> moved, fired;
    std::map<game::Vehicle*, float> spawnX;
    // Ends at the third kill; the frame limit keeps a match in which nothing dies from running
    // forever.
    for (int frame = 0; frame < 6000 && game->enemiesKilled < 3; ++frame) {
        Frames(1, kStep);
        for (auto& e : game->enemies) {
            game::Vehicle* v = e->vehicleContainer.get();
            if (!v) continue;
            const float x = v->transform().position().x;
            // emplace stores only the first position seen for a vehicle and leaves it alone
            // afterwards. A unit first seen at 40 and now at 37 has moved 3, more than the 2
            // required.
            auto [it, fresh] = spawnX.emplace(v, x);
            if (!fresh && std::fabs(x - it->second) > 2) moved.insert(v);
            if (Fired(v)) fired.insert(v);
        }
        // The player's tank is kept whole: this is about the enemies.
        if (auto* p = game->playerTankContainer.get()) p->CurrentHealth = p->Stats().health;
    }
    EXPECT_GT(game->enemiesSpawned, 0);
    EXPECT_FALSE(moved.empty()) << "enemies drive";
    EXPECT_FALSE(fired.empty()) << "enemies fire";
    EXPECT_GE(game->enemiesKilled, 3) << "enemies die";
    EXPECT_TRUE(TankGame::Running);
    // A whole match on the shipped settings must not log a single error, and the text of an
    // offending line is shown if it does.
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
