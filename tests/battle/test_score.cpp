// Kills, wrecks, the end of a level and the revive: the score of a kill per
// mode, a boss's bonus and what follows it per mode, the one revive of a
// match, the wreck detail by the number of live pieces, healing, and coins.
#include <cmath>
#include <memory>
#include <vector>

#include "battle/coin.h"
#include "battle/theme.h"
#include "battle_fixture.h"
#include "engine/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "vehicles/enemy.h"
#include "vehicles/health_pack.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/scrap.h"
#include "vehicles/vehicle_builder.h"

namespace {

using battletest::BattleTest;
using game::GameMode;
using game::PlayerDataManager;
using game::TankGame;
using game::Vehicle;

// What the battle showed on the end-of-match screen.
struct Results {
    // Goes up by one on each call of the end screen, while the other fields hold the latest call's
    // values. Tests use it both to wait for the results and to prove they were shown once.
    int calls = 0;
    int highscore = 0, oldXp = 0, score = 0, coins = 0;
    bool bossDefeated = false;
};

// Runs matches on a private copy of the shipped settings and records what the game reports: coins
// flown, score gains and the end screen. The tests set up the situation by hand, usually by
// placing an enemy with MakeEnemy and writing its health, then step frames and compare the records
// with the game's and the player's stored totals.
class Score : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The tests edit this copy after SetUp, before starting a match, and expect the match to
        // follow the edits. It therefore has to live as long as the fixture.
        vars_ = std::make_unique<game::Variables>(battletest::Shipped());
        // No ordinary enemies of the director's own: the tests place theirs.
        vars_->enemiesAliveMaxCount = 0;
        UseVariables(*vars_);
        // Wiring adds up: tests call Wire again for their own handlers and still rely on the ones
        // set here.
        Wire([this](TankGame& b) {
            b.screens.animateGameCoins = [this](int count, engine::Transform*) {
                flownCoins_.push_back(count);
            };
            b.screens.showGameEndPvE = [this](int highscore, int oldXp, int score, int coins,
                                              bool boss) {
                // The old count is read before the whole struct is replaced, so it survives the
                // assignment.
                results_ = {results_.calls + 1, highscore, oldXp, score, coins, boss};
            };
            b.events.OnScoreAdded.Add([this](int g) { gains_.push_back(g); });
        });
    }

    // An enemy of `type` standing on the ground at local x, scoring `reward`.
    std::shared_ptr<game::Enemy> MakeEnemy(TankGame* game, int type, float x, int reward = 1) {
        // The record is only built and tied to a vehicle here. It is not put in game->enemies or
        // game->boss and not counted in enemyCountByType; a test that depends on those sets them
        // itself.
        auto record = std::make_shared<game::Enemy>();
        record->settings = vars_->enemies.at(type);
        // Changes the record's own copy of the settings, so other enemies of the same type keep
        // their reward.
        record->settings.scoreReward = reward;
        record->typeIndex = type;
        // The terrain height is relative to the ground mesh, so the mesh's own offset is added.
        // The extra 1 starts the vehicle slightly above the surface, and tests that need it at
        // rest run some frames first.
        const float y = TankGame::GetGroundHeight(x, false) +
                        game->theme->groundMesh->transform().localPosition().y + 1;
        Vehicle* v = game::VehicleBuilder::Instantiate(record->settings.vehicleTemplate,
                                                       game->gameObject(), {x, y, 0});
        EXPECT_NE(v, nullptr) << record->settings.vehicleTemplate;
        // A failed instantiation is reported above, and the record comes back without a vehicle.
        if (!v) return record;
        // The link must go both ways: AddScore is handed a vehicle and finds the reward through
        // its record, while the tests reach the vehicle through the record.
        v->Enemy = record;
        v->SetStats(record->settings.stats);
        record->vehicleContainer = v;
        return record;
    }
    int BossType() const { return vars_->levels.front().bosses.front(); }

    std::unique_ptr<game::Variables> vars_;
    std::vector<int> flownCoins_, gains_;
    Results results_;
};

// ---------------------------------------------------------------- kill score

struct KillCase {
    const char* name;
    GameMode mode;
    // Copied into stagesCleared before the kill. Adventure and BossRush multiply by this plus one.
    int stagesBefore;
    int reward;
    // The expected gains from a single kill. Coins and experience are compared as differences,
    // since the player's stored totals need not start at zero.
    int score, coins, xp;
};

class KillScore : public Score, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillScore, PerMode) {
    const KillCase c = GetParam();
    // Set for every level so the result does not depend on which one is selected. Only the Classic
    // row shows the factor: 10 score x 3 = 30 coins.
    for (auto& level : vars_->levels) level.coinsPerScore = 3;
    vars_->bossRushStageReward = 50;
    TankGame* game = StartMatch(c.mode);
    ASSERT_NE(game, nullptr);
    game->stagesCleared = c.stagesBefore;
    auto enemy = MakeEnemy(game, 0, 15, c.reward);
    const int coins = PlayerDataManager::GetCoins(), xp = PlayerDataManager::GetXP();
    // Drops any gain reported while the match was starting, so that the list below holds this kill
    // alone.
    gains_.clear();

    game->AddScore(game->playerTankContainer.get());  // no enemy record: nothing
    game->AddScore(enemy->vehicleContainer.get());

    EXPECT_EQ(game->score, c.score);
    // Exactly one entry also shows that the call with the player's tank raised no event.
    EXPECT_EQ(gains_, std::vector<int>{c.score});
    EXPECT_EQ(game->coinsGotten, c.coins);
    EXPECT_EQ(PlayerDataManager::GetCoins() - coins, c.coins);
    EXPECT_EQ(flownCoins_, std::vector<int>{c.coins});
    EXPECT_EQ(PlayerDataManager::GetXP() - xp, c.xp);
}

// Adventure with two stages cleared gives 10 x (2 + 1) = 30 score but only the plain reward of 10
// in coins. The third boss of a rush gives 100 x 3 = 300 score, and its coins come from the stage
// reward instead: 50 x 3 = 150.
INSTANTIATE_TEST_SUITE_P(
    Modes, KillScore,
    ::testing::Values(KillCase{"AdventureStage2", GameMode::Adventure, 2, 10, 30, 10, 30},
                      KillCase{"ClassicThreeCoinsPerScore", GameMode::Classic, 0, 10, 10, 30, 10},
                      KillCase{"BossRushThirdBoss", GameMode::BossRush, 2, 100, 300, 150, 300}),
    [](const auto& info) { return std::string(info.param.name); });

class ArenaKill : public Score, public ::testing::WithParamInterface<GameMode> {};

// In these modes a kill must leave no trace at all: no score, coins or experience, and no event or
// coin animation either.
TEST_P(ArenaKill, PaysNothing) {
    TankGame* game = StartMatch(GetParam());
    ASSERT_NE(game, nullptr);
    auto enemy = MakeEnemy(game, 0, 15, 10);
    const int coins = PlayerDataManager::GetCoins(), xp = PlayerDataManager::GetXP();
    gains_.clear();
    game->AddScore(enemy->vehicleContainer.get());
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->coinsGotten, 0);
    EXPECT_TRUE(gains_.empty());
    EXPECT_TRUE(flownCoins_.empty());
    EXPECT_EQ(PlayerDataManager::GetCoins(), coins);
    EXPECT_EQ(PlayerDataManager::GetXP(), xp);
}

INSTANTIATE_TEST_SUITE_P(Modes, ArenaKill,
                         ::testing::Values(GameMode::Arena, GameMode::Arena2v2, GameMode::Event),
                         [](const auto& info) { return std::string(game::EnumName(info.param)); });

// ---------------------------------------------------------------- a lost life

struct LostLifeCase {
    const char* name;
    GameMode mode;
    game::LeaderboardID board;
};

class LostLife : public Score, public ::testing::WithParamInterface<LostLifeCase> {};

// With no revive, the end of the only life shows the results against the
// mode's own best score, which the match's score then beats.
TEST_P(LostLife, EndsTheMatchAgainstTheModesOwnBestScore) {
    const LostLifeCase c = GetParam();
    // Level index 2 is the third level, the one the Classic case expects on the Desert board.
    PlayerDataManager::SetSelectedLevel(2, GameMode::Classic);
    // Only the case's own board holds 50. Had the match read another board it would show 999, and
    // a score of 80 would not replace it.
    for (auto board : {game::LeaderboardID::Adventure, game::LeaderboardID::BossRush,
                       game::LeaderboardID::Desert})
        PlayerDataManager::SetLeaderboardScore(board, board == c.board ? 50 : 999);
    engine::LogCapture log;
    TankGame* game = StartMatch(c.mode);
    ASSERT_NE(game, nullptr);
    game->score = 80;
    game->playerTankContainer->CurrentHealth = 0;
    ASSERT_TRUE(RunUntil([&] { return results_.calls > 0; }, 200));
    // A few more frames after the first call, so that a repeated end screen would be caught.
    Frames(5, kStep);
    EXPECT_EQ(results_.calls, 1);
    // The screen gets the best score from before the match, although the stored one has already
    // become 80 by the time it is checked below.
    EXPECT_EQ(results_.highscore, 50);
    EXPECT_EQ(results_.score, 80);
    EXPECT_FALSE(results_.bossDefeated);
    EXPECT_EQ(PlayerDataManager::GetLeaderboardScore(c.board), 80);
    EXPECT_FALSE(TankGame::Running);
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start end"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LostLife,
    ::testing::Values(LostLifeCase{"Adventure", GameMode::Adventure,
                                   game::LeaderboardID::Adventure},
                      // The Classic level's number is its board.
                      LostLifeCase{"ClassicLevel3", GameMode::Classic, game::LeaderboardID::Desert},
                      LostLifeCase{"BossRush", GameMode::BossRush, game::LeaderboardID::BossRush}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the boss

struct AdventureBossCase {
    const char* name;
    int level;      // the level played
    int nextLevel;  // the level selected after it
    // What GetCurrentStage must return afterwards: finishing the last level goes back to level 0
    // and raises the stage by one.
    int stageAdded;
};

class AdventureBoss : public Score, public ::testing::WithParamInterface<AdventureBossCase> {};

// Kills a boss worth 100 on a fresh match. The bonus is paid first at 100 x 1; the stage then
// counts as cleared, so the kill itself pays 100 x 2 = 200, for 300 in all.
TEST_P(AdventureBoss, BonusAndKillScoreThenTheNextLevelAndTheResults) {
    const AdventureBossCase c = GetParam();
    const int last = static_cast<int>(vars_->levels.size()) - 1;
    // A negative level in the case stands for the last one, so the table need not know how many
    // levels are configured.
    const int level = c.level < 0 ? last : c.level;
    PlayerDataManager::SetSelectedLevel(level, GameMode::Adventure);
    PlayerDataManager::SetLeaderboardScore(game::LeaderboardID::Adventure, 120);
    int ends = 0;
    // Counts the end event and returns an empty routine, so the game has nothing to wait for in
    // it.
    Wire([&](TankGame& b) {
        b.events.OnGameEnd.Add([&](TankGame*, GameMode) {
            ++ends;
            return engine::Routine();
        });
    });
    engine::LogCapture log;
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(TankGame::SelectedLevel, level);
    ASSERT_EQ(game->stagesCleared, 0);
    const int xp = PlayerDataManager::GetXP();
    game->boss = MakeEnemy(game, BossType(), 20, 100);
    // MakeEnemy does not count the boss, so the count is set by hand; the kill must bring it back
    // to 0.
    game->enemyCountByType[BossType()] = 1;
    gains_.clear();

    // Below zero rather than exactly zero: an overshooting hit has to count as a death too.
    game->boss->vehicleContainer->CurrentHealth = -5;
    Frames(2, kStep);
    EXPECT_EQ(gains_, (std::vector<int>{100, 200})) << "the stage bonus, then the kill";
    EXPECT_EQ(game->score, 300);
    EXPECT_EQ(PlayerDataManager::GetXP() - xp, 200) << "the bonus gives no experience";
    EXPECT_TRUE(game->BossKilled);
    EXPECT_FALSE(game->boss);
    EXPECT_EQ(game->enemyCountByType[BossType()], 0);
    EXPECT_EQ(ends, 0) << "the results wait a second and a half";

    Frames(80, kStep);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(PlayerDataManager::GetSelectedLevel(GameMode::Adventure),
              c.nextLevel < 0 ? last : c.nextLevel);
    EXPECT_EQ(PlayerDataManager::GetCurrentStage(), c.stageAdded);
    ASSERT_EQ(results_.calls, 1);
    EXPECT_EQ(results_.highscore, 120) << "the best before this match";
    EXPECT_EQ(results_.oldXp, PlayerDataManager::GetXP() - 300);
    EXPECT_EQ(results_.score, 300);
    EXPECT_EQ(results_.coins, game->coinsGotten);
    EXPECT_TRUE(results_.bossDefeated);
    EXPECT_EQ(PlayerDataManager::GetLeaderboardScore(game::LeaderboardID::Adventure), 300);
    EXPECT_FALSE(TankGame::Running);
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start end"));
}

INSTANTIATE_TEST_SUITE_P(Levels, AdventureBoss,
                         ::testing::Values(AdventureBossCase{"FirstLevel", 0, 1, 0},
                                           AdventureBossCase{"LastLevel", -1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows a Classic stage change through its timing: the kill pays and stops the match, after a
// pause the match runs with the next quota, and only later do the controls return and the banner
// go.
TEST_F(Score, AClassicBossLeavesAHealthPackAndTheNextStageFollows) {
    int toggles = 0, begins = 0;
    Wire([&](TankGame& b) {
        b.screens.toggleStageClearedText = [&]() -> engine::Routine {
            ++toggles;
            return engine::Routine();
        };
    });
    game::TouchScreenController* controls = MakeControls(false);
    Wire([&](TankGame& b) {
        b.screens.touchScreenController = [&]() -> game::BaseController* { return controls; };
    });
    TankGame* game = StartMatch(GameMode::Classic);
    ASSERT_NE(game, nullptr);
    // Added after StartMatch, so a begin event raised during the start is not counted and the one
    // expected below belongs to the new stage.
    game->events.OnGameBegin.Add([&](TankGame*, GameMode) {
        ++begins;
        return engine::Routine();
    });
    // Ten kills is the Classic quota for stage 0, so resetting the counter after the boss is
    // visible.
    game->enemiesKilled = 10;
    game->boss = MakeEnemy(game, BossType(), 20, 40);
    // Lets the boss drop onto the ground before its position is noted for the health pack.
    Frames(30, kStep);
    // Copied while the boss still lives, because game->boss and its vehicle are not to be relied
    // on after the kill.
    const engine::Vector3 at = game->boss->vehicleContainer->transform().localPosition();

    game->boss->vehicleContainer->CurrentHealth = 0;
    Frames(2, kStep);
    EXPECT_EQ(game->score, 40 + 40) << "bonus 40 x 1, then the kill's 40";
    EXPECT_EQ(game->stagesCleared, 1);
    EXPECT_EQ(toggles, 1) << "the stage-cleared banner is on";
    auto packs = game->gameObject()->GetComponentsInChildren<game::HealthPack>();
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_NEAR(packs[0]->transform().localPosition().x, at.x, 0.5f);
    EXPECT_NEAR(packs[0]->transform().localPosition().y, at.y, 0.5f);
    EXPECT_FALSE(TankGame::Running);

    Frames(80, kStep);  // 1.5 s on
    EXPECT_TRUE(TankGame::Running);
    EXPECT_EQ(game->enemiesKilled, 0);
    EXPECT_EQ(game->nextBossKillCount, game->GetBossKillCount(1));
    // The quota of Classic stage 1, up from 10 at stage 0.
    EXPECT_EQ(game->nextBossKillCount, 25);
    EXPECT_EQ(begins, 0) << "the controls come back two seconds later";

    Frames(110, kStep);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(toggles, 2) << "the banner is off again";
    ASSERT_TRUE(game->playerControllers);
    EXPECT_EQ(game->playerControllers->size(), 1u);
    EXPECT_EQ(game->playerControllers->front().get(), controls);
    EXPECT_TRUE(TankGame::Running) << "the match goes on";
    EXPECT_EQ(results_.calls, 0);
}

TEST_F(Score, ABossRushBossCountsItsStageOnceAndTheRushGoesOn) {
    const auto& order = vars_->bossSpawnOrder;
    ASSERT_GE(order.size(), 2u);
    // The director spawns this boss itself, so the reward has to be set in the settings and before
    // the match starts, not through MakeEnemy.
    vars_->enemies.at(order[0]).scoreReward = 40;
    int ends = 0;
    Wire([&](TankGame& b) {
        b.events.OnGameEnd.Add([&](TankGame*, GameMode) {
            ++ends;
            return engine::Routine();
        });
    });
    TankGame* game = StartMatch(GameMode::BossRush);
    ASSERT_NE(game, nullptr);
    game::TouchScreenController* controls = MakeControls();
    // The boss record can exist before its vehicle does, so both are waited for.
    ASSERT_TRUE(RunUntil([&] { return game->boss && game->boss->vehicleContainer; }, 60));
    gains_.clear();

    game->boss->vehicleContainer->CurrentHealth = -5;
    Frames(2, kStep);
    EXPECT_EQ(game->stagesCleared, 1) << "its kill counts the stage; there is no bonus";
    // A single gain of 40 x 1: the multiplier uses the stages cleared before this kill.
    EXPECT_EQ(gains_, std::vector<int>{40});
    EXPECT_FALSE(game->BossKilled);
    EXPECT_FALSE(controls->OnMove.Empty()) << "the player keeps the controls";

    // After the boss music the rush goes on with the next boss of the order.
    Frames(200, kStep);
    // Unlike the Classic boss, this one neither stops the match nor ends it.
    EXPECT_TRUE(TankGame::Running);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(results_.calls, 0);
    ASSERT_TRUE(RunUntil([&] { return game->boss && game->boss->vehicleContainer; }, 60));
    EXPECT_EQ(game->boss->typeIndex, order[1]);
}

// ---------------------------------------------------------------- revive

TEST_F(Score, OneReviveClearsTheFieldAndHealsTheNewTankToHalf) {
    int offers = 0;
    Wire([&](TankGame& b) {
        b.events.OnGameEnd.Add([&](TankGame* g, GameMode) {
            ++offers;
            // The handler accepts the revive on every offer. When the second death still ends the
            // match, it is therefore the game that refuses and not the handler.
            g->ReviveTried = true;
            g->ReviveUsed = true;
            return engine::Routine();
        });
    });
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    auto a = MakeEnemy(game, 0, 15), b = MakeEnemy(game, 1, 18);
    // The lists and type counts are filled by hand to match the placed vehicles, so the clearing
    // can be checked in both.
    game->enemies = {a, b};
    game->enemyCountByType[0] = game->enemyCountByType[1] = 1;
    game->boss = MakeEnemy(game, BossType(), 30);
    game->enemyCountByType[BossType()] += 1;
    Frames(40, kStep);
    // The engine's Ref turns false once its object is destroyed, which lets the test tell a
    // removed vehicle from a kept one without touching freed memory.
    engine::Ref<Vehicle> bossVehicle = game->boss->vehicleContainer;
    const engine::Vector3 bossBefore = bossVehicle->transform().position();
    engine::Ref<game::TankContainer> first = game->playerTankContainer;

    first->CurrentHealth = 0;
    // The revive is recognised by the match holding a different tank, not by a flag.
    ASSERT_TRUE(RunUntil([&] { return game->playerTankContainer != first; }, 5));
    game::TankContainer* fresh = game->playerTankContainer.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_TRUE(game->AllLivesUsed);
    EXPECT_TRUE(game->enemies.empty());
    EXPECT_FALSE(a->vehicleContainer) << "cleared enemies are gone";
    EXPECT_FALSE(b->vehicleContainer);
    EXPECT_FALSE(first) << "the old tank is gone";
    EXPECT_EQ(game->enemyCountByType[0], 0) << "their type counts went down with them";
    EXPECT_EQ(game->enemyCountByType[1], 0);
    EXPECT_EQ(game->enemyCountByType[BossType()], 1) << "the boss still counts";
    ASSERT_TRUE(bossVehicle);
    const engine::Vector3 moved = bossVehicle->transform().position() - bossBefore;
    // The boss is the one enemy that survives the revive, and it is pushed 40 units ahead and 15
    // up from where it stood.
    EXPECT_NEAR(moved.x, 40, 0.5f);
    EXPECT_NEAR(moved.y, 15, 0.5f);

    const float full = fresh->Stats().health;
    // The new tank starts at half a percent of its health and climbs from there: between 20 and 30
    // percent after 25 frames, and at 50 percent after 55. The protection holds during the climb
    // and is gone once it is complete.
    EXPECT_NEAR(fresh->CurrentHealth, full * 0.005f, 1e-4f * full);
    EXPECT_TRUE(game->playerInvincible);
    // The pool keeps a flag of its own, which is checked only after a frame has run.
    Frames(1, kStep);
    EXPECT_TRUE(game->projectiles->playerInvincible) << "shells spare the new tank";
    Frames(24, kStep);
    EXPECT_TRUE(game->playerInvincible);
    EXPECT_GT(fresh->CurrentHealth, full * 0.2f);
    EXPECT_LT(fresh->CurrentHealth, full * 0.3f);
    Frames(30, kStep);
    EXPECT_NEAR(fresh->CurrentHealth, full * 0.5f, 1e-3f * full);
    EXPECT_FALSE(game->playerInvincible);
    EXPECT_EQ(results_.calls, 0);

    // The second death ends the match: no second revive.
    fresh->CurrentHealth = -1;
    Frames(3, kStep);
    EXPECT_EQ(offers, 2);
    EXPECT_FALSE(TankGame::Running);
    // No third tank is made; the match keeps the dead one.
    EXPECT_EQ(game->playerTankContainer.get(), fresh);
    ASSERT_EQ(results_.calls, 1);
    EXPECT_FALSE(results_.bossDefeated);
}

// Here game->boss is set but has no vehicle, so the revive has nothing to move and must cope with
// that while keeping the boss record.
TEST_F(Score, ABossStillOnItsWayStaysPutAtARevive) {
    Wire([&](TankGame& b) {
        b.events.OnGameEnd.Add([](TankGame* g, GameMode) {
            g->ReviveUsed = true;
            return engine::Routine();
        });
    });
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    game->boss = std::make_shared<game::Enemy>();  // triggered, not yet spawned
    engine::Ref<game::TankContainer> first = game->playerTankContainer;
    first->CurrentHealth = 0;
    ASSERT_TRUE(RunUntil([&] { return game->playerTankContainer != first; }, 5));
    EXPECT_TRUE(game->playerTankContainer);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_TRUE(game->boss);
}

// ---------------------------------------------------------------- healing

TEST_F(Score, AHealthPackHealsTheTankItLandsOnOnce) {
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    Frames(30, kStep);
    game::TankContainer* player = game->playerTankContainer.get();
    const float full = player->Stats().health;
    // Low enough that the heal is not cut off at full health: 0.4 + 0.3 = 0.7.
    player->CurrentHealth = full * 0.4f;
    engine::GameObject* pack =
        TankGame::CopyTemplate(game->bossHealthPack.get(), game->gameObject(),
                               player->transform().localPosition() + engine::Vector3{0, 2, 0});
    ASSERT_NE(pack, nullptr);
    pack->GetComponent<game::HealthPack>()->percentage = 0.3f;
    ASSERT_TRUE(RunUntil([&] { return pack->GetComponent<game::HealthPack>()->pickedUp(); }, 100));
    Frames(60, kStep);
    EXPECT_NEAR(player->CurrentHealth, full * 0.7f, 0.01f * full);
    // As many frames again, so that a second pickup or a heal that runs on would show.
    Frames(60, kStep);
    EXPECT_NEAR(player->CurrentHealth, full * 0.7f, 0.01f * full) << "one heal only";
}

TEST_F(Score, HealingStopsWhenItsTankDiesOrIsGone) {
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    game::TankContainer* player = game->playerTankContainer.get();
    const float full = player->Stats().health;
    // A heal of 0.8 from here would end at 0.9, and ten frames in it is past 0.2 but still
    // running. That is when the tank is killed.
    player->CurrentHealth = full * 0.1f;
    TankGame::GivePlayerHealth(player, 0.8f);
    Frames(10, kStep);
    EXPECT_GT(player->CurrentHealth, full * 0.2f);
    player->CurrentHealth = 0;
    Frames(20, kStep);
    EXPECT_EQ(player->CurrentHealth, 0) << "a wreck is not healed back to life";

    auto enemy = MakeEnemy(game, 0, 15);
    // GivePlayerHealth is called here with a TankContainer, so the enemy placed must be of that
    // kind.
    auto* other = dynamic_cast<game::TankContainer*>(enemy->vehicleContainer.get());
    ASSERT_NE(other, nullptr);
    other->CurrentHealth = 1;
    TankGame::GivePlayerHealth(other, 0.5f);
    // Destroyed straight after the heal begins. There is no value left to compare; the frames that
    // follow only have to run without a crash.
    engine::GameObject::Destroy(other->gameObject());
    Frames(10, kStep);  // and one that is gone is left alone
}

// ---------------------------------------------------------------- wrecks

struct WreckCase {
    const char* name;
    int liveScraps;
    bool lowEnd;
    // The mode expected of the wreck. The test never passes it to the game and only checks the
    // pieces against it.
    game::ScrapMode mode;
};

class WreckDetail : public Score, public ::testing::WithParamInterface<WreckCase> {};

TEST_P(WreckDetail, FollowsTheLivePieces) {
    const WreckCase c = GetParam();
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    auto enemy = MakeEnemy(game, 0, 15);
    Vehicle* v = enemy->vehicleContainer.get();
    Frames(5, kStep);
    // AddScrap takes a difference, so this brings the live count to exactly the case's number
    // whatever the match already holds.
    TankGame::AddScrap(c.liveScraps - game->scrapCount());
    game->IsLowEndDevice = c.lowEnd;
    // Copied before the vehicle is destroyed, so the checks below do not depend on what becomes of
    // its own list.
    std::vector<engine::Ref<game::Scrap>> scraps = v->scraps;
    ASSERT_FALSE(scraps.empty());

    game->DestroyVehicle(v, 1, true);
    EXPECT_EQ(game->scrapCount(), c.liveScraps + static_cast<int>(scraps.size()));
    for (auto& s : scraps) {
        ASSERT_TRUE(s && s->IsActive());
        // Only the pieces waiting for a touch are not fading yet.
        EXPECT_EQ(s->IsFadingOut(), c.mode != game::ScrapMode::FadeOnCollision);
    }
    Frames(10, kStep);
    for (auto& s : scraps) {
        // A piece may already be gone by now, and one without a sprite has no colour to check.
        if (!s || !s->sprite) continue;
        if (c.mode == game::ScrapMode::Normal) {
            EXPECT_EQ(s->sprite->color().a, 1.0f) << "a full wreck lies a while first";
        } else if (c.mode == game::ScrapMode::FadeImmediate) {
            EXPECT_LT(s->sprite->color().a, 1.0f);
        }
    }
    for (auto& collider : v->collider2Ds) {
        if (!collider) continue;
        EXPECT_EQ(collider->layer(), engine::LayerMask::NameToLayer("Scrap"))
            << "its colliders are scrap now";
    }
}

// The cases sit on both sides of each limit: 23 live pieces still give a full wreck, 24 and 41
// give pieces that fade on touch, and 42 gives an immediate fade. A low-end device gets the fade
// on touch even with no other pieces alive.
INSTANTIATE_TEST_SUITE_P(
    Pieces, WreckDetail,
    ::testing::Values(WreckCase{"At23", 23, false, game::ScrapMode::Normal},
                      WreckCase{"At24", 24, false, game::ScrapMode::FadeOnCollision},
                      WreckCase{"At41", 41, false, game::ScrapMode::FadeOnCollision},
                      WreckCase{"At42", 42, false, game::ScrapMode::FadeImmediate},
                      WreckCase{"LowEndAt0", 0, true, game::ScrapMode::FadeOnCollision}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Score, AQueuedWreckFadesOutAndGoes) {
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    auto enemy = MakeEnemy(game, 0, 15);
    engine::Ref<Vehicle> v = enemy->vehicleContainer;
    // The crew ragdoll is followed separately, since it has to disappear along with the vehicle.
    engine::Ref<engine::GameObject> crew = v->driverRagdoll;
    game->DestroyVehicle(v.get(), 1, true);
    EXPECT_EQ(game->destroyedVehicles.size(), 1u);
    Frames(1, kStep);
    EXPECT_TRUE(game->destroyedVehicles.empty()) << "the fade-out has started";
    // The configured lying time in frames plus ten, which ends inside the fade: the vehicle still
    // exists but is partly transparent.
    Frames(static_cast<int>(vars_->enemyScrapDuration / kStep) + 10, kStep);
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->spriteRenderers.empty());
    EXPECT_LT(v->spriteRenderers.front()->color().a, 1.0f);
    // The whole fade time and a small margin on top of the frames already spent in it, so both
    // objects must be gone.
    Frames(static_cast<int>(vars_->enemyScrapFadeOutTime / kStep) + 5, kStep);
    EXPECT_FALSE(v);
    EXPECT_FALSE(crew);
}

// ---------------------------------------------------------------- coins

TEST_F(Score, ACoinPaysThePlayerOnceAndIgnoresEnemies) {
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_NE(game, nullptr);
    auto enemy = MakeEnemy(game, 0, 20);
    Frames(20, kStep);
    // Wide enough that the hull and every wheel enter it in one step.
    auto place = [&](Vehicle* on) {
        engine::GameObject* coin = TankGame::CopyTemplate(
            game->coinTemplate.get(), game->coinParent.get(), on->transform().localPosition());
        EXPECT_NE(coin, nullptr);
        // With several colliders of one tank touching the coin in the same step, a coin that paid
        // per contact would give more than the single one expected below.
        coin->GetComponent<engine::CircleCollider2D>()->SetRadius(3);
        return engine::Ref<engine::GameObject>(coin);
    };
    const int coins = PlayerDataManager::GetCoins();
    // Both coins lie in the match at once, so the total of 1 shows that the enemy's contact paid
    // nothing.
    engine::Ref<engine::GameObject> byEnemy = place(enemy->vehicleContainer.get());
    engine::Ref<engine::GameObject> byPlayer = place(game->playerTankContainer.get());
    Frames(5, kStep);
    EXPECT_TRUE(byEnemy) << "an enemy leaves the coin";
    EXPECT_FALSE(byPlayer);
    EXPECT_EQ(game->coinsGotten, 1);
    EXPECT_EQ(PlayerDataManager::GetCoins() - coins, 1);
    EXPECT_EQ(flownCoins_, std::vector<int>{1});
}

}  // namespace
