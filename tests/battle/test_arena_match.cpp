// The arena match: the opponents' records bounded and placed, the panels'
// names, the result table, the clock and sudden death, ratings and streaks,
// deaths, and whole matches of the arena AI against itself on every level.
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "battle/ai_behaviour.h"
#include "battle/ai_controller.h"
#include "battle/modes/pvp_mode.h"
#include "battle_fixture.h"
#include "core/arena_match_data.h"
#include "core/game_mode_traits.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/time.h"

namespace {

using battletest::BattleTest;
using game::Challenge;
using game::GameMode;
using game::MatchResult;
using game::PlayerDataManager;
using game::TankGame;

// Both ratings get the same value here, so a test about their difference must set one afterwards.
// The part levels, skin and booster numbers keep the defaults of Challenge, and tests that care
// about them fill them in themselves.
Challenge Record(const std::string& name, const std::string& tankId, int rating, int level = 3) {
    Challenge c;
    c.name = name;
    c.tankId = tankId;
    c.tankLevel = level;
    c.rating = rating;
    c.actualRating = rating;
    c.boosterId = "Shockwave";
    c.countryCode = "FI";
    return c;
}

// ---------------------------------------------------------------- pure rules

TEST(ArenaResult, TableOfCountersAndSurrender) {
    // The two numbers are the tanks still alive on each side. A surrender is a loss in every row
    // that has one, even {2, 1, true} where the player's side is ahead; without it a side wins
    // only when the other is at zero and it is not.
    struct Case {
        int allies, enemies;
        bool surrendered;
        MatchResult result;
    } cases[] = {
        {1, 0, false, MatchResult::Win},  {2, 0, false, MatchResult::Win},
        {1, 0, true, MatchResult::Loss},  // surrender beats an enemy wipe in the same step
        {0, 1, false, MatchResult::Loss}, {0, 2, true, MatchResult::Loss},
        {0, 0, false, MatchResult::Tie},  // both sides gone in one step
        {1, 1, false, MatchResult::Tie},  // the time ran out
        {2, 1, true, MatchResult::Loss},  {0, 0, true, MatchResult::Loss},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the message names
    // the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(TankGame::ArenaResultOf(c.allies, c.enemies, c.surrendered), c.result)
            << c.allies << " v " << c.enemies << (c.surrendered ? " surrendered" : "");
}

// Eleven characters still fit. The twelfth makes the name lose everything after its ninth
// character and gain three dots, so a cut name is twelve characters wide: "Abcdefghi" plus "...".
TEST(ArenaRecords, PanelNamesAreCutAfterElevenCharacters) {
    EXPECT_EQ(game::PvpMode::PanelName("Abcdefghijk"), "Abcdefghijk");
    EXPECT_EQ(game::PvpMode::PanelName("Abcdefghijkl"), "Abcdefghi...");
    // Characters, not bytes.
    EXPECT_EQ(game::PvpMode::PanelName("Дмитрий Иванов"), "Дмитрий И...");
    // Eleven characters, but 33 bytes in UTF-8: a limit counted in bytes would cut this name,
    // perhaps in the middle of a character.
    EXPECT_EQ(game::PvpMode::PanelName("王磊王磊王磊王磊王磊王"), "王磊王磊王磊王磊王磊王");
}

class ArenaRecordsBound : public BattleTest {};

// The order matters because the upper limit of the part levels belongs to a tank. With the id
// still unknown there would be no upgrade table to take the limit from, so "tank0" has to be in
// place first.
TEST_F(ArenaRecordsBound, AnUnknownTankIsReplacedBeforeItsLevelsAreBounded) {
    const game::Variables& vars = battletest::Shipped();
    Challenge c = Record("x", "tank999", 5000);
    c.gunLevel = 99;
    c.armorLevel = -4;
    c.engineLevel = 7;
    c.skin = 9;
    c.boosterLevel = 40;
    c.boosterCount = -1;
    game::PvpMode::Bound(c, vars);
    EXPECT_EQ(c.tankId, "tank0");
    // The limit is read from the configuration, so the test survives a change to the upgrade
    // table. The engine level 7 may lie on either side of it, which is why that check uses
    // std::min.
    const int top = vars.GetMaxTankUpgradeLevel("tank0");
    EXPECT_EQ(c.gunLevel, top);
    EXPECT_EQ(c.armorLevel, 0);
    EXPECT_EQ(c.engineLevel, std::min(7, top));
    EXPECT_EQ(c.skin, 2);
    EXPECT_EQ(c.boosterLevel, 14);
    EXPECT_EQ(c.boosterCount, 0);
    // This expects the record's 5000 to be at or above the configured maximum. If the maximum is
    // raised past 5000, the record needs a higher rating too.
    EXPECT_EQ(c.rating, vars.GetMaxTrophies());
}

// ---------------------------------------------------------------- the match

class ArenaMatch : public BattleTest {
  protected:
    // The base SetUp installs the binder, which walks the wiring list each time a battle is bound.
    // Adding to the list afterwards is therefore early enough, as long as it happens before the
    // test loads its battle.
    void SetUp() override {
        BattleTest::SetUp();
        Wire([this](TankGame& b) {
            b.screens.showArenaSlots = [this](GameMode, const std::vector<TankGame::ArenaSlot>& s) {
                slots = s;
            };
            // Every call is kept, not just the latest, so a test can check both the first value
            // shown and the one after a phase change.
            b.screens.setArenaClock = [this](int seconds, bool red) {
                clockShown.push_back({seconds, red});
            };
            // Storing the outcome also serves as the end signal: RunToResult stops as soon as it
            // holds a value.
            b.screens.showGameEndArena = [this](const TankGame::ArenaOutcome& o) { outcome = o; };
            b.screens.showSurrenderButton = [this] { ++surrenderShown; };
        });
    }
    // The records live in static player data, so they have to be set before StartMatch loads the
    // scene.
    void OneVsOne(Challenge opponent) {
        PlayerDataManager::ArenaMatchData = game::ArenaMatchData{std::move(opponent)};
    }
    void TwoVsTwo(std::vector<Challenge> others) {
        PlayerDataManager::ArenaMultiMatchData = game::ArenaMultiMatchData{std::move(others)};
    }
    // Runs until the results are shown or `seconds` of game time pass.
    bool RunToResult(double seconds) {
        // Seconds become frames of 0.02 s, so 2 seconds are 100 frames. The return value is false
        // when the limit passes without a result.
        return RunUntil([this] { return outcome.has_value(); }, static_cast<int>(seconds / kStep));
    }

    std::vector<TankGame::ArenaSlot> slots;
    std::vector<std::pair<int, bool>> clockShown;
    std::optional<TankGame::ArenaOutcome> outcome;
    int surrenderShown = 0;
};

TEST_F(ArenaMatch, OneVsOneSetUpFillsTheSlotsAndSpawnsTheOpponentFacingThePlayer) {
    Challenge c = Record("Abcdefghijkl", "tank2", 0, 0);
    c.rating = 321;
    c.actualRating = 0;  // the panel falls back to the rating
    // The three levels differ so that the source of the spawn level shows: the highest is 7, while
    // their average and the last one are both 5.
    c.gunLevel = 3;
    c.armorLevel = 7;
    c.engineLevel = 5;
    OneVsOne(c);
    TankGame* game = StartMatch(GameMode::Arena);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[1].name, "Abcdefghi...");
    EXPECT_EQ(slots[1].rating, 321);
    EXPECT_EQ(slots[1].countryCode, "FI");
    EXPECT_TRUE(slots[0].isVip);
    ASSERT_EQ(game->arenaEnemies.size(), 1u);
    // The alive counters include the player. That is why the allies' side counts 1 here although
    // the player is the only tank on it.
    EXPECT_EQ(game->arenaEnemiesAliveCount, 1);
    EXPECT_EQ(game->arenaAlliesAliveCount, 1);
    game::TankContainer* enemy = game->arenaEnemies[0].get();
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->Flipped);
    // Level 0 with parts 3, 7, 5 spawns at level 7.
    const game::Tank* tank = battletest::Shipped().GetTank("tank2");
    // The expected health is a quarter of the progression step's value, so a step with 400 health
    // would give an arena tank 100.
    EXPECT_FLOAT_EQ(enemy->Stats().health, tank->progression.GetStep(7, 14).health * 0.25f);
    const float front = game->frontBlockerContainer->transform().position().x;
    // The tolerance of one unit leaves room for the tank to settle during the frames StartMatch
    // runs after the spawn.
    EXPECT_NEAR(enemy->transform().position().x, front - 10, 1.0f);
    // The AI knows both: the player id 0, the opponent id 1, its own ally.
    ASSERT_TRUE(game->aiController);
    ASSERT_EQ(game->aiController->allPlayers.size(), 2u);
    // The player is among the AI's known tanks but has no behaviour of its own, hence two players
    // and one computer driver.
    EXPECT_EQ(game->aiController->AiCount(), 1);
    auto& opponent = *game->aiController->allPlayers[1];
    EXPECT_EQ(opponent.id, 1);
    EXPECT_EQ(game->aiController->GetClosestAlly(opponent), &opponent);
    EXPECT_EQ(enemy->gameObject()->layer(), engine::LayerMask::NameToLayer("PlayerTankRight"));
    EXPECT_EQ(enemy->BulletLayer, engine::LayerMask::NameToLayer("EnemyBullet"));
}

TEST_F(ArenaMatch, TwoVsTwoSortsTheRecordsAndPlacesTheBestRatedBesideThePlayer) {
    // The input order is neither ascending nor descending, so the expected order can only come
    // from sorting by rating.
    TwoVsTwo(
        {Record("low", "tank1", 100), Record("high", "tank2", 700), Record("mid", "tank0", 400)});
    TankGame* game = StartMatch(GameMode::Arena2v2);
    ASSERT_NE(game, nullptr);
    // The stored records themselves are read back, which shows that the match sorts them in place.
    // The first becomes the ally and the other two the enemies.
    const auto& payload = PlayerDataManager::ArenaMultiMatchData->arenaPayload;
    EXPECT_EQ(payload[0].name, "high");
    EXPECT_EQ(payload[1].name, "mid");
    EXPECT_EQ(payload[2].name, "low");
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[1].name, "high");
    ASSERT_EQ(game->arenaAllies.size(), 1u);
    ASSERT_EQ(game->arenaEnemies.size(), 2u);
    EXPECT_EQ(game->arenaAlliesAliveCount, 2);
    EXPECT_EQ(game->arenaEnemiesAliveCount, 2);
    const float back = game->backBlockerContainer->transform().position().x;
    const float front = game->frontBlockerContainer->transform().position().x;
    EXPECT_NEAR(game->arenaAllies[0]->transform().position().x, back + 7, 1.0f);
    // The enemies stand three units apart, more than the two tolerances together, so swapped
    // places would fail the test.
    EXPECT_NEAR(game->arenaEnemies[0]->transform().position().x, front - 13, 1.0f);
    EXPECT_NEAR(game->arenaEnemies[1]->transform().position().x, front - 16, 1.0f);
    // Behaviours: the ally's (id 1) and the two enemies' (2, 3).
    ASSERT_EQ(game->aiController->AiCount(), 3);
    // The player, id 0, has no behaviour, so a behaviour's index is its tank's id minus one.
    EXPECT_EQ(game->aiController->aiBehaviours[0]->self->id, 1);
    EXPECT_EQ(game->aiController->aiBehaviours[2]->self->id, 3);
    EXPECT_EQ(game->arenaAllies[0]->BulletLayer, engine::LayerMask::NameToLayer("AllyBullet"));
}

TEST_F(ArenaMatch, TheClockRunsSixtySecondsThenSuddenDeathThirtyMoreInRed) {
    OneVsOne(Record("calm", "tank0", 10));
    TankGame* game = StartMatch(GameMode::Arena);
    ASSERT_NE(game, nullptr);
    // Keep both tanks out of the fight: only the clock runs.
    game->aiController->Disable();
    game->arenaIntroDone = false;
    ASSERT_FALSE(clockShown.empty());
    EXPECT_EQ(clockShown.front(), std::make_pair(60, false));
    // StartMatch has already used part of the sixty seconds, so 61 is a generous limit. The
    // assertion after it catches a wait that ran out.
    RunUntil([&] { return game->arenaPhase == 1; }, int(61 / kStep));
    ASSERT_EQ(game->arenaPhase, 1);
    // Sudden death: every living tank is one hit from its end.
    EXPECT_FLOAT_EQ(game->playerTankContainer->Stats().health, 10);
    EXPECT_FLOAT_EQ(game->playerTankContainer->CurrentHealth, 0.5f);
    EXPECT_FLOAT_EQ(game->arenaEnemies[0]->CurrentHealth, 0.5f);
    // The phase has only just changed; these frames give the clock time to report its new value
    // and colour.
    Frames(2, kStep);
    EXPECT_EQ(clockShown.back().first, 30);
    EXPECT_TRUE(clockShown.back().second);
    // One second more than sudden death lasts. With nobody fighting, both sides still have a tank
    // at the end, which is the 1 v 1 tie of the result table.
    ASSERT_TRUE(RunToResult(31));
    EXPECT_EQ(outcome->result, MatchResult::Tie);
    EXPECT_FALSE(TankGame::Running);
}

TEST_F(ArenaMatch, SuddenDeathRevivesNoWreck) {
    TwoVsTwo({Record("a", "tank0", 300), Record("b", "tank0", 200), Record("c", "tank0", 100)});
    TankGame* game = StartMatch(GameMode::Arena2v2);
    ASSERT_NE(game, nullptr);
    game::TankContainer* dead = game->arenaEnemies[1].get();
    // Only the value is changed, without SetHealth, so the death is not processed and the match
    // goes on. Sudden death must recognise the wreck by its zero health; writing 0.5 would bring
    // it back.
    dead->CurrentHealth = 0;
    game->StartSuddenDeath();
    EXPECT_FLOAT_EQ(dead->CurrentHealth, 0);
    // The living enemy shows that the call did take effect, so the zero above is not just a call
    // that did nothing.
    EXPECT_FLOAT_EQ(game->arenaEnemies[0]->CurrentHealth, 0.5f);
}

TEST_F(ArenaMatch, AWinRaisesRatingAndStreakBeforeTheResultsReadThem) {
    OneVsOne(Record("target", "tank0", 10));
    // The rating is stored before the match starts, so that it is the value the outcome reports as
    // the one before.
    game::TankPrefs::SetInt(game::TraitsOf(GameMode::Arena).ratingKey, 95);
    TankGame* game = StartMatch(GameMode::Arena);
    ASSERT_NE(game, nullptr);
    game->arenaEnemies[0]->CurrentHealth = 0;
    // Setting the field alone does not kill a tank; SetHealth acts on the new value and sets off
    // the death.
    game->arenaEnemies[0]->SetHealth();
    ASSERT_TRUE(RunToResult(2));
    EXPECT_EQ(outcome->result, MatchResult::Win);
    EXPECT_EQ(outcome->ratingBefore, 95);
    EXPECT_GT(outcome->ratingAfter, 95);
    // The stored rating already equals the one in the outcome, so the change is saved and not
    // merely shown.
    EXPECT_EQ(outcome->ratingAfter, PlayerDataManager::GetRating(GameMode::Arena));
    EXPECT_EQ(PlayerDataManager::GetWinStreak(GameMode::Arena), 1);
    EXPECT_EQ(outcome->winStreak, 1);
    EXPECT_FALSE(outcome->showWinStreak);  // a streak of 1 just started
    EXPECT_EQ(game->arenaEnemiesAliveCount, 0);
}

TEST_F(ArenaMatch, ALossThatBreaksAStreakShowsTheStreakPanel) {
    OneVsOne(Record("winner", "tank0", 10));
    game::TankPrefs::SetInt(game::TraitsOf(GameMode::Arena).ratingKey, 300);
    // A streak of 1 is the shortest that can break. The loss resets it to 0 and shows the panel,
    // whereas a win that starts a streak of 1 does not.
    PlayerDataManager::SetWinStreak(GameMode::Arena, 1);
    TankGame* game = StartMatch(GameMode::Arena);
    ASSERT_NE(game, nullptr);
    game->playerTankContainer->CurrentHealth = 0;
    game->playerTankContainer->SetHealth();
    ASSERT_TRUE(RunToResult(2));
    EXPECT_EQ(outcome->result, MatchResult::Loss);
    EXPECT_LT(outcome->ratingAfter, 300);
    EXPECT_EQ(PlayerDataManager::GetWinStreak(GameMode::Arena), 0);
    EXPECT_TRUE(outcome->showWinStreak);
}

TEST_F(ArenaMatch, ThePlayerDownWithTheAllyAliveMaySurrenderAndLoses) {
    TwoVsTwo({Record("a", "tank0", 300), Record("b", "tank0", 200), Record("c", "tank0", 100)});
    TankGame* game = StartMatch(GameMode::Arena2v2);
    ASSERT_NE(game, nullptr);
    game->playerTankContainer->CurrentHealth = 0;
    game->playerTankContainer->SetHealth();
    Frames(1, kStep);
    EXPECT_EQ(game->arenaAlliesAliveCount, 1);
    // Exactly one call: the button is offered once for the player's death.
    EXPECT_EQ(surrenderShown, 1);
    // A second later the camera follows the ally.
    Frames(int(1.1 / kStep), kStep);
    EXPECT_EQ(game->cameraFollowTransform.get(), game->arenaAllies[0]->gameObject());
    // The enemies fall in the step the player gives up: still a loss.
    game->PlayerSurrendered = true;
    // This leaves one ally against no enemies, a win by the counters alone. The flag set just
    // before turns it into a loss.
    for (auto& e : game->arenaEnemies) {
        e->CurrentHealth = 0;
        e->SetHealth();
    }
    ASSERT_TRUE(RunToResult(2));
    EXPECT_EQ(outcome->result, MatchResult::Loss);
}

TEST_F(ArenaMatch, ADeathChargesEveryComputerTank) {
    TwoVsTwo({Record("a", "tank0", 300), Record("b", "tank0", 200), Record("c", "tank0", 100)});
    TankGame* game = StartMatch(GameMode::Arena2v2);
    ASSERT_NE(game, nullptr);
    game->arenaEnemies[0]->CurrentHealth = 0;
    game->arenaEnemies[0]->SetHealth();
    // No frame has run since the hit, so the counter falls within SetHealth itself.
    EXPECT_EQ(game->arenaEnemiesAliveCount, 1);
    // The loop covers all three behaviours, including that of the tank that just died. The lock is
    // checked along with the type.
    for (auto& b : game->aiController->aiBehaviours) {
        EXPECT_EQ(b->CurrentBehaviour, game::AIBehaviourType::Aggressive);
        EXPECT_TRUE(b->BehaviourLock);
    }
    // A dead tank dies once, however often its triggers fire.
    game->ArenaPlayerDied(*game->aiController->allPlayers[2]);
    // Player 2 is the enemy already counted as dead. Counting it again would bring the enemies to
    // 0 while one is still alive.
    EXPECT_EQ(game->arenaEnemiesAliveCount, 1);
}

// ---------------------------------------------------------------- AI against AI

class AiAgainstAi : public ArenaMatch,
                    public ::testing::WithParamInterface<std::tuple<GameMode, int>> {};

// On every level the arena AI, driving all the tanks, ends a match with a
// result before the clock and sudden death are out, and every tank moves
// and fires on the way.
TEST_P(AiAgainstAi, EndsWithAResultAndNoTankStandsStill) {
    const auto [mode, level] = GetParam();
    // Levels count from 0 here, and the choice must be made before the battle loads.
    PlayerDataManager::SelectedArenaLevel = level;
    if (mode == GameMode::Arena)
        OneVsOne(Record("rival", "tank2", 400, 6));
    else
        TwoVsTwo({Record("ally", "tank0", 500, 6), Record("foe1", "tank5", 400, 6),
                  Record("foe2", "tank4", 300, 6)});
    game::TankPrefs::SetInt(game::TraitsOf(mode).ratingKey, 400);
    TankGame* game = StartMatch(mode);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->aiController);
    game->aiController->DrivePlayer();
    std::map<int, float> start;
    for (auto& r : game->aiController->allPlayers) start[r->id] = r->Position().x;
    std::map<int, float> travelled;
    // This vector is indexed by tank id, so it relies on the ids running from 0 without gaps.
    std::vector<float> last(start.size());
    for (auto& [id, x] : start) last[size_t(id)] = x;
    int shotsFired = 0;
    const bool ended = RunUntil(
        [&] {
            for (auto& r : game->aiController->allPlayers) {
                const float x = r->Position().x;
                // Distances add up whatever the direction: two units forward and two back count as
                // four, so a tank that returns to its start is not taken for one that stood still.
                travelled[r->id] += std::fabs(x - last[r->id]);
                last[r->id] = x;
            }
            return outcome.has_value();
        },
        int(88 / kStep));
    // The limit of 88 seconds is just under the 90 of the clock and sudden death together.
    ASSERT_TRUE(ended) << "no result within the clock";
    EXPECT_NE(outcome->result, MatchResult::Tie) << "the time ran out";
    // This counts tanks that fired, not shots: drivers with 5, 1 and 0 shots give 2, which would
    // fail against a count of 3.
    for (auto& b : game->aiController->aiBehaviours) shotsFired += b->shotsStarted > 0 ? 1 : 0;
    for (auto& [id, d] : travelled) EXPECT_GT(d, 3.0f) << "tank " << id << " stayed put";
    EXPECT_EQ(shotsFired, game->aiController->AiCount()) << "a tank never fired";
}

// Five levels in each of two modes make ten separate tests, so a failure points at one level and
// mode.
INSTANTIATE_TEST_SUITE_P(
    EveryLevel, AiAgainstAi,
    ::testing::Values(std::tuple{GameMode::Arena, 0}, std::tuple{GameMode::Arena, 1},
                      std::tuple{GameMode::Arena, 2}, std::tuple{GameMode::Arena, 3},
                      std::tuple{GameMode::Arena, 4}, std::tuple{GameMode::Arena2v2, 0},
                      std::tuple{GameMode::Arena2v2, 1}, std::tuple{GameMode::Arena2v2, 2},
                      std::tuple{GameMode::Arena2v2, 3}, std::tuple{GameMode::Arena2v2, 4}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique. The level is written from 1, so index 0 ends in "_Level1".
        return std::string(game::EnumName(std::get<0>(info.param))) + "_Level" +
               std::to_string(std::get<1>(info.param) + 1);
    });

}  // namespace
