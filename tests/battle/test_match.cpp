// Setting a match up in every mode and running its loop: the spawn, the
// events of the set-up, the per-mode tweaks, waiting for the screen stack and
// for Running, a long run on the ground, the end of a match whose tank is gone,
// frame-rate sampling, and pausing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "battle/ai_controller.h"
#include "battle/modes/match_mode.h"
#include "battle/parallax_layer.h"
#include "battle/scripted_input.h"
#include "battle/theme.h"
#include "battle_fixture.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "sdk/ads_manager.h"

namespace {

using battletest::BattleTest;
using game::GameMode;
using game::TankGame;

// One row of expectations for a mode. `pvp` decides whether the front blocker stands, the arena
// intro plays and the player starts on a quarter of the health; `highscore` decides whether the
// highscore event fires once or not at all. In the table below the two flags are opposites in
// every row.
struct ModeCase {
    GameMode mode;
    bool pvp;
    bool highscore;
};

class MatchInEveryMode : public BattleTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MatchInEveryMode, SetsUpTheMatchAndItsEvents) {
    const ModeCase c = GetParam();
    // These counters must outlive the handlers, which capture them by reference and can run on any
    // frame this test drives.
    int highscores = 0, begins = 0, intros = 0, healthBars = 0;
    // The handlers have to be wired before StartMatch. The set-up itself raises these events, so a
    // later subscriber would miss them and the counts below would stay at 0.
    Wire([&](TankGame& b) {
        b.events.OnSetHighscore.Add([&](int) { ++highscores; });
        b.events.OnGameBegin.Add([&](TankGame*, GameMode m) {
            EXPECT_EQ(m, c.mode);
            ++begins;
            return engine::Routine();
        });
        b.events.OnArenaIntro.Add([&](TankGame*) {
            ++intros;
            return engine::Routine();
        });
        b.events.OnPlayerHealth.Add([&] { ++healthBars; });
    });
    // Capturing starts ahead of StartMatch because the log lines checked below are written while
    // it runs.
    engine::LogCapture log;

    TankGame* game = StartMatch(c.mode);
    ASSERT_NE(game, nullptr);
    game::TankContainer* player = game->playerTankContainer.get();
    // An ASSERT rather than an EXPECT: everything further down dereferences the container.
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(game->theme);
    EXPECT_EQ(TankGame::SelectedLevel >= 0, true);
    EXPECT_EQ(game->frontBlockerContainer->activeSelf(), c.pvp);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(highscores, c.highscore ? 1 : 0);
    // Being PvP is not enough for the health bars: Arena2v2 plays the intro but expects no bar
    // event, while the two 1v1 modes expect two.
    EXPECT_EQ(intros, c.pvp ? 1 : 0);
    // 1v1: the player's bar and the opponent's moved to the screen.
    EXPECT_EQ(healthBars, c.mode == GameMode::Arena || c.mode == GameMode::Event ? 2 : 0);
    EXPECT_EQ(game->arenaIntroDone, c.pvp);
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start 000"));
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start 111"));
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start   777"));

    // The player's tank, at its level, with a quarter of the health in the arena.
    const game::Tank& tank = *game->playerTank;
    // The expected health is looked up from the tank's own progression at its current upgrade
    // level, so a change of balance values does not break the test. With a full health of 200, a
    // PvP match must start on 50.
    const float full =
        tank.progression.GetStep(game::PlayerDataManager::GetTankUpgradeLevel(tank), 14).health;
    EXPECT_FLOAT_EQ(player->Stats().health, c.pvp ? full * 0.25f : full);
    // Comparing two booleans checks both directions: Arena2v2 must put the player's bullets on the
    // AllyBullet layer, and the other modes must not.
    EXPECT_EQ(player->BulletLayer == engine::LayerMask::NameToLayer("AllyBullet"),
              c.mode == GameMode::Arena2v2);
    EXPECT_EQ(game->cameraFollowTransform.get(), player->cameraFollowTransform.get());
    // Spawned just above the ground at x 0, where it lands.
    RunUntil([] { return false; }, 100);
    // GetGroundHeight is relative to the ground mesh, so the mesh's own height is added to get a
    // world position. LongMatch subtracts the same two terms.
    const float surface = TankGame::GetGroundHeight(player->transform().position().x, false) +
                          game->theme->groundMesh->transform().position().y;
    EXPECT_NEAR(player->transform().position().x, 0, 1.5f);
    EXPECT_NEAR(player->transform().position().y, surface, 1.5f);
    // Three tiles of every background layer under the background camera.
    ASSERT_EQ(game->backgrounds.size(), game->theme->layers.size());
    for (auto& tiles : game->backgrounds)
        for (auto& tile : tiles) {
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->parent(), game->backgroundCamera->gameObject());
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchInEveryMode,
                         ::testing::Values(ModeCase{GameMode::Adventure, false, true},
                                           ModeCase{GameMode::Arena, true, false},
                                           ModeCase{GameMode::Arena2v2, true, false},
                                           ModeCase{GameMode::BossRush, false, true},
                                           ModeCase{GameMode::Classic, false, true},
                                           ModeCase{GameMode::Event, true, false}),
                         [](const auto& info) {
                             // The names end up in the test's full name, where gtest wants them
                             // unique and plain, so the mode's enum name serves instead of an
                             // index.
                             return std::string(game::EnumName(info.param.mode));
                         });

class LongMatch : public BattleTest, public ::testing::WithParamInterface<GameMode> {};

// Drives the player's tank with scripted input for 10000 frames and measures how far it strays
// from the ground and how far it gets. The other vehicles are taken out first, so that a failure
// points to the ground or the driving and not to a fight.
TEST_P(LongMatch, TenThousandFramesOnTheGround) {
    const GameMode mode = GetParam();
    engine::LogCapture log;
    TankGame* game = LoadBattle(mode);
    // The scripted driver and the controls go in before the wait for the player's tank, so they
    // are already there when it appears.
    game->gameObject()->AddComponent<game::ScriptedInput>();
    MakeControls();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }));
    // The road stays empty (no group is ever in reach, no boss is ever due):
    // this is about the ground.
    game->nextSpawnPosition = std::numeric_limits<float>::max();
    game->nextBossKillCount = std::numeric_limits<int>::max();
    // Nor is an arena opponent: they and their AI leave, and the clock never runs out.
    if (game->aiController) game->aiController->Disable();
    // Both sides are emptied, allies included. An entry can be null, hence the check. The tanks
    // are switched off and not destroyed, and clearing the lists takes them out of the match's
    // view.
    for (auto* side : {&game->arenaEnemies, &game->arenaAllies}) {
        for (auto& t : *side)
            if (t) t->gameObject()->SetActive(false);
        side->clear();
    }
    game->arenaTime = 1e9f;
    game::TankContainer* player = game->playerTankContainer.get();
    // Read once and used for the whole run, which relies on the ground mesh keeping its height
    // while the terrain slides along.
    const float groundY = game->theme->groundMesh->transform().position().y;
    float worst = 0, farthest = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        Frames(1, kStep);
        // Checked on every frame because the container goes empty when its tank is destroyed, and
        // the next line reads through it.
        ASSERT_TRUE(game->playerTankContainer) << "frame " << frame;
        const engine::Vector3 p = player->transform().position();
        // This has to come before the maximum is taken. std::max(worst, NaN) returns `worst`, so a
        // position that had become NaN would slip through the distance check at the end.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "frame " << frame;
        // Frames 0 to 100 are left out: the tank spawns above the ground and its fall would count
        // as a deviation.
        if (frame > 100)
            worst =
                std::max(worst, std::fabs(p.y - groundY - TankGame::GetGroundHeight(p.x, false)));
        farthest = std::max(farthest, p.x);
    }
    EXPECT_LT(worst, 2.0f) << "the tank left the ground";
    EXPECT_TRUE(TankGame::Running);
    if (game::PlayerDataManager::IsSelectedGameModePvP()) {
        // Driven up to the front wall, short of it.
        const float wall = game->frontBlockerContainer->transform().position().x;
        // Together the two bounds form a band of 8 units in front of the wall. With the wall at x
        // 40, the farthest point must lie between 32 and 40: the tank got there and did not break
        // through.
        EXPECT_LT(farthest, wall);
        EXPECT_GT(farthest, wall - 8);
    } else {
        EXPECT_GT(farthest, 100) << "the scripted driver drives on";
        EXPECT_GT(game->ground.groundHeightCacheOffset, 900) << "the cache slid along";
        // The back blocker has to follow the tank. If the farthest point was x 500, the blocker
        // must have passed x 440.
        EXPECT_GT(game->backBlockerContainer->transform().position().x, farthest - 60);
    }
    // The capture began before the battle was loaded, so an error logged during loading fails the
    // test as well as one from the run.
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Modes, LongMatch,
                         ::testing::Values(GameMode::Adventure, GameMode::Arena, GameMode::Arena2v2,
                                           GameMode::BossRush, GameMode::Classic, GameMode::Event),
                         [](const auto& info) { return std::string(game::EnumName(info.param)); });

// The start of a match passes two gates in turn. Without the screen stack not even the theme is
// loaded; with it the theme arrives, but the player's tank still waits for Running. Each gate is
// opened by hand, and what lies behind it is checked before and after.
TEST_F(BattleTest, WaitsForTheScreenStackAndForRunning) {
    TankGame* game = LoadBattle(GameMode::Adventure, false);
    // With no callback at all the match must treat the screens as not ready and keep waiting, not
    // go ahead.
    game->screens.menuControllerReady = nullptr;
    Frames(30, kStep);
    EXPECT_FALSE(game->theme) << "nothing happens before the screen stack is there";
    bool ready = false;
    game->screens.menuControllerReady = [&] { return ready; };
    ready = true;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->theme); }));
    // The theme is already there, so Running is the one thing still holding back the spawn during
    // these frames.
    Frames(120, kStep);
    EXPECT_FALSE(game->playerTankContainer) << "nothing spawns while Running is clear";
    TankGame::Running = true;
    EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }, 5));
}

TEST_F(BattleTest, APresetThemeSkipsTheLevelLoad) {
    // A theme already in the battle scene: no level scene, no half-second wait.
    engine::SceneManager::LoadScene("Level 2", engine::LoadSceneMode::Additive);
    // The level scene is loaded only to get a real Theme object out of it, which is then handed to
    // the match before the frames below are run.
    game::Theme* preset = engine::GameObject::FindObjectOfType<game::Theme>();
    TankGame* game = LoadBattle(GameMode::Adventure);
    game->theme = preset;
    // The small number of frames is part of the check. A half-second wait would fit into three
    // frames only if kStep were longer than a sixth of a second.
    Frames(3, kStep);
    EXPECT_TRUE(game->playerTankContainer);
    // The preset comes from Level 2, so Level 1 being absent shows that the match did not load a
    // level of its own.
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Level 1"), nullptr);
}

// Destroys the player's tank in the middle of a match. The loop has to notice the empty container
// within a few frames, clear Running and raise the end event.
TEST_F(BattleTest, AMissingPlayerTankEndsTheMatch) {
    int ends = 0;
    Wire([&](TankGame& b) {
        b.events.OnGameEnd.Add([&](TankGame*, GameMode) {
            ++ends;
            return engine::Routine();
        });
    });
    engine::LogCapture log;
    TankGame* game = StartMatch(GameMode::Adventure);
    engine::GameObject::Destroy(game->playerTankContainer->gameObject());
    Frames(5, kStep);
    EXPECT_FALSE(TankGame::Running);
    // Exactly one: the frames after the end must not raise the event again.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(log.Contains("zyq log3 TankGame start end"));
}

// A quota of 0 cannot be divided by, so the progress is expected to be 1 there. The second half
// checks the ordinary ratio of kills to quota.
TEST_F(BattleTest, StageProgressOfAQuotaOfNoKillsIsAFullBar) {
    std::vector<float> progress;
    Wire([&](TankGame& b) {
        b.events.OnSetStageProgress.Add([&](float p) { progress.push_back(p); });
    });
    TankGame* game = StartMatch(GameMode::BossRush);  // BossRush's quota is 0
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    // The mode is switched under a running match. The new value can only come out right if the
    // quota is looked up when progress is reported and not kept from the start.
    game::PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    game->enemiesKilled = 2;
    Frames(1, kStep);
    // Two kills out of Adventure's quota of five give a bar of 0.4.
    EXPECT_FLOAT_EQ(progress.back(), 2.0f / 5.0f);
}

// Feeds made-up frame times to the sampler. The history keeps five samples, and a sixth pushes out
// the oldest and triggers a judgement; the low-end mark and the particle budget both follow from
// that.
TEST_F(BattleTest, FrameRateSamplesMarkASlowMachine) {
    TankGame* game = StartMatch(GameMode::Adventure);
    // Starting the match has already run real frames through the sampler, so the history and the
    // half-finished sample are cleared. Otherwise the counts below would be off.
    game->frameTimeHistory.clear();
    game->frameCountLast = game->frameTimefromLast = 0;
    game->IsLowEndDevice = false;
    // Thirty calls make one history entry, whatever the rate: 2 seconds of play at 15 fps, half a
    // second at 60.
    auto sample = [&](float fps) {
        for (int i = 0; i < 30; ++i) game->SampleFrameRate(1.0f / fps);
    };
    // The first judgement comes with the sixth sample.
    for (int i = 0; i < 5; ++i) sample(15);
    EXPECT_EQ(game->frameTimeHistory.size(), 5u);
    EXPECT_FALSE(game->IsLowEndDevice);
    sample(15);
    EXPECT_EQ(game->frameTimeHistory.size(), 5u);
    EXPECT_TRUE(game->IsLowEndDevice);
    // One very slow sample marks it too; recovering clears the mark.
    for (int i = 0; i < 5; ++i) sample(60);
    // Five samples are enough to replace the whole history, so none of the 15 fps entries is left
    // to weigh on the result.
    EXPECT_FALSE(game->IsLowEndDevice);
    // Four samples of 60 and one of 9 still average 49.8, far above a slow machine. So the mark
    // here comes from the single low sample and not from the mean.
    sample(9);
    EXPECT_TRUE(game->IsLowEndDevice);
    for (int i = 0; i < 5; ++i) sample(60);
    EXPECT_FALSE(game->IsLowEndDevice);

    // The background particle budget follows the rate: full at 30 fps and more.
    for (int i = 0; i < 5; ++i) sample(15);
    int checked = 0;
    for (auto& tiles : game->backgrounds)
        for (auto& tile : tiles) {
            auto* layer = tile->GetComponent<game::ParallaxLayer>();
            if (!layer || layer->particleCountLimits.max == 0) continue;
            // At 15 fps half of the 30 fps target is reached, so the budget lies halfway between
            // the limits: 10 and 50 give 30. nearbyint rounds exact halves to the even number by
            // default, so 12.5 becomes 12.
            const int expect = static_cast<int>(std::nearbyint(
                layer->particleCountLimits.min +
                (layer->particleCountLimits.max - layer->particleCountLimits.min) * 0.5f));
            for (auto* ps : tile->GetComponentsInChildren<engine::ParticleSystem>(true)) {
                EXPECT_EQ(ps->main().maxParticles, expect);
                ++checked;
            }
        }
    // Layers without a particle limit are skipped above, so without this the loops could pass
    // having compared nothing.
    EXPECT_GT(checked, 0);
}

// The parameters are the mode, the length of the pause in seconds, and whether the match is
// expected to be given up on return.
class ResumeAfter : public BattleTest,
                    public ::testing::WithParamInterface<std::tuple<GameMode, double, bool>> {};

TEST_P(ResumeAfter, AnArenaMatchLeftTooLongIsAbandoned) {
    const auto [mode, seconds, abandoned] = GetParam();
    TankGame* game = StartMatch(mode);
    bool menuShown = false;
    game->screens.showMainMenuAfterAbandon = [&] { menuShown = true; };
    // A still clock: the pause lasted exactly `seconds`.
    const int64_t ticks = engine::DateTime::UtcNow().Ticks();
    // `ticks` is captured by value, so the clock returns the same instant on every call. A running
    // clock would add to the pause and tip the case of exactly 10 seconds over the limit.
    engine::DateTime::SetClockForTests([ticks] { return ticks; });
    const engine::DateTime now = engine::DateTime::Now();
    // The start of the pause is written directly. The pause call that follows must leave this
    // stamp alone and keep the match running; the decision falls on resume.
    game::AdsManager::ApplicationPausedAt = now - engine::TimeSpan::FromSeconds(seconds);
    game->OnApplicationPause(true);
    EXPECT_TRUE(TankGame::Running);
    game->OnApplicationPause(false);
    EXPECT_EQ(TankGame::Running, !abandoned);
    // An abandoned match also puts the selected mode back to Adventure, while a resumed one keeps
    // its own.
    EXPECT_EQ(game::PlayerDataManager::SelectedGameMode, abandoned ? GameMode::Adventure : mode);
    // The clock is global to the process, so it has to be handed back or the tests that follow
    // would run on frozen time.
    engine::DateTime::SetClockForTests(nullptr);
}

// The first two rows pin the limit: a pause of exactly 10 seconds is forgiven, 10.1 is not. The
// last two show that outside the arena even ten minutes do no harm.
INSTANTIATE_TEST_SUITE_P(Pauses, ResumeAfter,
                         ::testing::Values(std::tuple{GameMode::Arena, 10.0, false},
                                           std::tuple{GameMode::Arena, 10.1, true},
                                           std::tuple{GameMode::Arena2v2, 60.0, true},
                                           std::tuple{GameMode::Adventure, 600.0, false},
                                           std::tuple{GameMode::Classic, 600.0, false}));

TEST(TankGameNames, GameModeToString) {
    // Plain integers are cast so that a value with no enumerator, such as -1, can be passed too;
    // it must give "unknown" and not fail.
    const std::pair<int, const char*> cases[] = {{0, "adventure"}, {1, "1v1"},     {2, "2v2"},
                                                 {3, "unknown"},   {4, "classic"}, {5, "challenge"},
                                                 {6, "unknown"},   {-1, "unknown"}};
    for (auto [mode, text] : cases)
        EXPECT_EQ(TankGame::GameModeToString(static_cast<GameMode>(mode)), text) << mode;
}

// Every mode has its own controller, which names it.
TEST(MatchModes, EveryModeHasItsController) {
    // The loop relies on the modes being numbered from 0 without gaps and on Count coming last. A
    // mode added without a controller then fails here by itself.
    for (int m = 0; m < static_cast<int>(GameMode::Count); ++m) {
        const auto mode = static_cast<GameMode>(m);
        const game::MatchMode* rules = game::MatchMode::Find(mode);
        ASSERT_NE(rules, nullptr) << m;
        EXPECT_EQ(rules->mode(), mode);
        // The name can be reached through the static function and through the controller, and the
        // two must agree.
        EXPECT_EQ(TankGame::GameModeToString(mode), rules->ReportName());
    }
    EXPECT_EQ(game::MatchMode::Find(GameMode::Count), nullptr);
}

class ArenaClock : public BattleTest, public ::testing::WithParamInterface<GameMode> {};

// The arena clock runs the match until a side is out or the time is up; a
// match stopped from outside (abandoned) ends with no result and no results
// screen.
TEST_P(ArenaClock, RunsUntilTheMatchIsStoppedAndThenEndsWithoutAResult) {
    const GameMode mode = GetParam();
    engine::LogCapture log;
    TankGame* game = StartMatch(mode);
    ASSERT_NE(game, nullptr);
    Frames(50, kStep);
    EXPECT_TRUE(TankGame::Running);
    EXPECT_FALSE(log.Contains("zyq log3 TankGame start end"));
    // Clearing the flag from outside stands for abandoning the match: no side is out and the time
    // is not up.
    TankGame::Running = false;
    Frames(2, kStep);
    EXPECT_FALSE(game->arenaResult.has_value());
    // This is the line a match logs when it ends by itself, as AMissingPlayerTankEndsTheMatch
    // shows. An abandoned match has to leave before that point.
    EXPECT_FALSE(log.Contains("zyq log3 TankGame start end"));
    EXPECT_FALSE(log.Contains("IsSelectedGameModePvP  999"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArenaClock,
                         ::testing::Values(GameMode::Arena, GameMode::Arena2v2, GameMode::Event),
                         [](const auto& info) { return std::string(game::EnumName(info.param)); });

}  // namespace

namespace {

// The start of a match on every level, drawn: sky over background layers,
// the ground, and the player's tank where the camera leads it.
class MatchPicture : public battletest::BattleTest, public ::testing::WithParamInterface<int> {
  protected:
    // The sky at the top of each level's picture, to tell them apart.
    static inline std::map<int, std::array<int, 3>> skies;
};

TEST_P(MatchPicture, ShowsTheLevelAndTheTank) {
    const int level = GetParam();
    // The screen and the offscreen target share one size, so that camera coordinates can be
    // compared with pixels of the picture directly.
    engine::Screen::SetSize(1280, 720);
    auto& render = eng().GetSystem<engine::RenderSystem>();
    ASSERT_TRUE(render.UseOffscreenTarget(1280, 720));
    render.KeepLastFrame(true);
    // Must be set before StartMatch, which picks the level from it; the ASSERT below confirms that
    // it did.
    game::PlayerDataManager::SetCurrentAdventureLevel(level);
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_EQ(TankGame::SelectedLevel, level);
    Frames(100, kStep);  // the tank lands and the camera settles
    SDL_Surface* frame = render.lastFrame();
    ASSERT_NE(frame, nullptr);
    // Reads a pixel with y counted from the bottom, as the camera does, while SDL stores rows from
    // the top: yUp 710 in a 720 high picture is row 9. The pitch is in bytes, so dividing by 4
    // assumes 32-bit pixels.
    auto pixel = [&](int x, int yUp) {
        Uint32 p =
            static_cast<Uint32*>(frame->pixels)[(frame->h - 1 - yUp) * (frame->pitch / 4) + x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, frame->format, &r, &g, &b, &a);
        return std::array<int, 3>{r, g, b};
    };
    // The tank is drawn where the camera puts it: left of centre, above the ground.
    auto* cam = game->ingameCameras.front().get();
    const engine::Vector3 tank =
        cam->WorldToScreenPoint(game->playerTankContainer->transform().position());
    // orthographicSize is half the visible height, so 720 / (2 * size) is the number of pixels per
    // world unit. The tank belongs 6 units left of centre: with a size of 6 that is 60 pixels per
    // unit, so x 280, give or take 40.
    EXPECT_NEAR(tank.x, 640 - 6 * 720 / (2 * cam->orthographicSize()), 40);
    EXPECT_NE(pixel(640, 710), pixel(640, 10)) << "sky above, ground below";
    skies[level] = pixel(640, 710);
    // Compares only with levels drawn earlier in the same process, so a level run alone has
    // nothing to differ from. Its own entry is stored before the loop, and so the lookup inside
    // does not insert while iterating.
    for (auto& [other, sky] : skies)
        if (other != level) {
            EXPECT_NE(sky, skies[level]) << "levels " << other + 1 << " and " << level + 1;
        }
    // Pictures are written only when the variable names a folder. File names count from 1, so
    // level 0 becomes match_start_level_1.png.
    if (const char* dir = std::getenv("TREADFIRE_SHOTS")) {
        std::filesystem::create_directories(dir);
        IMG_SavePNG(frame, (std::filesystem::path(dir) /
                            ("match_start_level_" + std::to_string(level + 1) + ".png"))
                               .string()
                               .c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, MatchPicture, ::testing::Range(0, 5));

}  // namespace
