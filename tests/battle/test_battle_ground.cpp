// The battle's terrain, level scene and camera as the match drives them: the
// arena plateau, wheel and wall checks, the back wall, the ground mesh
// centre, loading one level after another, tiling and drifting background
// layers, the camera's follow, lead, decay and cadence, and bad data.
#include <cmath>

#include "battle/parallax_layer.h"
#include "battle/theme.h"
#include "battle_fixture.h"
#include "engine/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "vehicles/projectile_pool.h"

namespace {

using battletest::BattleTest;
using battletest::Shipped;
using game::GameMode;
using game::TankGame;

float Surface(TankGame* game, float x) {
    return game->theme->groundMesh->transform().position().y + TankGame::GetGroundHeight(x, false);
}

TEST_F(BattleTest, TheArenaGroundIsLevelAroundTheFrontWall) {
    TankGame* game = StartMatch(GameMode::Arena);
    const float f = game->frontBlockerContainer->transform().position().x;
    const float level = TankGame::GetGroundHeight(f - 20, false);
    EXPECT_FLOAT_EQ(TankGame::GetGroundHeight(f - 15, false), level);
    EXPECT_FLOAT_EQ(TankGame::GetGroundHeight(f + 40, false), level);
    EXPECT_FLOAT_EQ(TankGame::GetGroundHeight(f - 19.9f, true),
                    TankGame::GetGroundHeight(f - 20, true));
    EXPECT_NE(TankGame::GetGroundHeight(f + 55, false), level);
    // The collider follows the same ground.
    auto* collider = game->theme->groundCollider.get();
    ASSERT_GE(collider->pathCount(), 1);
    EXPECT_EQ(collider->GetPath(0).size(), game->ground.groundColliderVertices.size());
}

TEST_F(BattleTest, SunkWheelsAreLiftedAndWheelsPastTheBackWallPushedIn) {
    TankGame* game = StartMatch(GameMode::Adventure);
    engine::Time::SetTimeScale(0);  // nothing moves but what the checks move
    game::TankContainer* player = game->playerTankContainer.get();
    engine::CircleCollider2D* wheel = nullptr;
    for (auto& w : player->wheelColliders)
        if (w) wheel = w.get();
    ASSERT_NE(wheel, nullptr);
    engine::Rigidbody2D* body = wheel->attachedRigidbody();
    ASSERT_NE(body, nullptr);
    const float x = body->position().x;
    const float surface =
        game->theme->groundMesh->transform().position().y + TankGame::GetGroundHeight(x, true);
    // 0.2 below the surface: left alone.
    body->SetPosition({x, surface - 0.2f});
    game->CheckWheels(player);
    EXPECT_NEAR(body->position().y, surface - 0.2f, 1e-4);
    // 0.5 below: lifted until its lowest point is 0.23 under the surface.
    body->SetPosition({x, surface - 0.5f});
    game->CheckWheels(player);
    EXPECT_NEAR(body->position().y - wheel->radius(), surface - 0.23f, 1e-3);

    const float back = game->backBlockerContainer->transform().position().x;
    body->SetPosition({back - 3, body->position().y});
    game->CheckBlockerWheels(player);
    EXPECT_NEAR(body->position().x, back + wheel->radius() + 0.1f, 1e-4);
    engine::Time::SetTimeScale(1);
}

TEST_F(BattleTest, TheBackWallTrailsThePlayerAndNeverMovesBack) {
    TankGame* game = StartMatch(GameMode::Adventure);
    engine::Time::SetTimeScale(0);
    game::TankContainer* player = game->playerTankContainer.get();
    auto& wall = game->backBlockerContainer->transform();
    const float start = wall.localPosition().x;
    game->UpdateMovement();
    EXPECT_EQ(wall.localPosition().x, start) << "the player is less than 50 ahead";
    EXPECT_NEAR(wall.localPosition().y, Surface(game, start), 1e-3) << "it stands on the ground";

    player->Rigidbody->SetPosition({120, 40});
    for (int i = 0; i < 20; ++i) game->UpdateMovement();
    const float trailed = wall.localPosition().x;
    EXPECT_GE(trailed, 70.0f);
    EXPECT_LE(trailed, 85.0f) << "never closer than 35 behind";
    player->Rigidbody->SetPosition({10, 40});
    game->UpdateMovement();
    EXPECT_EQ(wall.localPosition().x, trailed) << "it never moves back";
    engine::Time::SetTimeScale(1);
}

class MeshCentre : public BattleTest,
                   public ::testing::WithParamInterface<std::pair<GameMode, float>> {};

TEST_P(MeshCentre, FollowsThePlayerAheadInPveOnItInPvp) {
    const auto [mode, lead] = GetParam();
    TankGame* game = StartMatch(mode);
    engine::Time::SetTimeScale(0);
    game->playerTankContainer->Rigidbody->SetPosition({40, 30});
    game->UpdateEnvironment();
    EXPECT_FLOAT_EQ(game->ground.previousGroundMeshBuiltAtOffset,
                    game->playerTankContainer->transform().localPosition().x + lead);
    const auto& v = game->theme->groundMesh->mesh().vertices();
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR((v.front().x + v.back().x) / 2, 40 + lead, 1.0f);
    engine::Time::SetTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshCentre,
                         ::testing::Values(std::pair{GameMode::Adventure, 30.0f},
                                           std::pair{GameMode::Arena, 0.0f}));

TEST_F(BattleTest, LoadingAnotherLevelUnloadsTheOldOne) {
    TankGame* game = StartMatch(GameMode::Adventure);
    ASSERT_TRUE(engine::SceneManager::GetSceneByName("Level 1"));
    int calls = 0;
    game->SetLevel(2, false, [&] { ++calls; });
    // A second load while one runs changes nothing and does not call back.
    int second = 0;
    game->StartCoroutine(TankGame::SetLevelRoutine(game, 4, false, [&] { ++second; }));
    ASSERT_TRUE(RunUntil([&] { return !game->levelLoading; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(TankGame::SelectedLevel, 2);
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("Level 1"));
    ASSERT_TRUE(engine::SceneManager::GetSceneByName("Level 3"));
    EXPECT_EQ(game->theme->gameObject()->scene(), engine::SceneManager::GetSceneByName("Level 3"));
    EXPECT_FALSE(game->playerTankContainer) << "a level load clears the old tanks";

    game->SetLevel(4, false, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !game->levelLoading; }));
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("Level 3"));
    EXPECT_TRUE(engine::SceneManager::GetSceneByName("Level 5"));
    // Asking for the loaded level just calls back.
    int same = 0;
    game->SetLevel(4, false, [&] { ++same; });
    EXPECT_EQ(same, 1);
    EXPECT_FALSE(game->levelLoading);
}

class Background : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        game = StartMatch(GameMode::Adventure);
        engine::Time::SetTimeScale(0);
        // The last layer scrolls the fastest; find its tiles.
        layer = game->theme->layers.back().get();
        tiles = &game->backgrounds.back();
        index = &game->currentBackgroundIndex.back();
        width = layer->bounds.size.x;
        cameraX = game->backgroundCamera->transform().position().x;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        BattleTest::TearDown();
    }
    // Pretends the battle camera moved by `dx` since the last update.
    void CameraMoved(float dx) {
        game->lastCameraPos =
            game->ingameCameras.front()->transform().position() - engine::Vector3{dx, 0, 0};
        game->UpdateEnvironment();
    }
    float TileX(int k) const { return (*tiles)[k]->transform().position().x - cameraX; }

    TankGame* game = nullptr;
    game::ParallaxLayer* layer = nullptr;
    std::array<engine::Ref<engine::GameObject>, 3>* tiles = nullptr;
    int* index = nullptr;
    float width = 0, cameraX = 0;
};

TEST_F(Background, ThreeTilesWrapAsTheCameraTravels) {
    ASSERT_GT(layer->moveSpeedRelativeToCamera.x, 0);
    layer->movePerFrame = {};
    const float s = layer->moveSpeedRelativeToCamera.x;
    // Tiles at 0, w and 2w (the first is the layer's own object); the index starts at 1.
    const float x0 = TileX(0);
    EXPECT_NEAR(TileX(1) - x0, width, 1e-3);
    EXPECT_NEAR(TileX(2) - x0, 2 * width, 1e-3);
    EXPECT_EQ(*index, 1);
    // Travel until tile 2 is a quarter tile past the background camera: tile
    // 0 goes 3 w on.
    CameraMoved((x0 + 2.25f * width) / s);
    EXPECT_EQ(*index, 2);
    EXPECT_NEAR(TileX(0), 0.75f * width, 1e-2);
    // Travelling back until tile 1 passes it again: the tile ahead goes 3 w back.
    CameraMoved(-(1.5f * width) / s);
    EXPECT_EQ(*index, 1);
    EXPECT_NEAR(TileX(0), -0.75f * width, 1e-2);
    // At most one tile per layer moves per frame.
    CameraMoved(-(4 * width) / s);
    EXPECT_EQ(*index, 0);
}

TEST_F(Background, AStillLayerMovesOnlyByItsDrift) {
    layer->moveSpeedRelativeToCamera = {};
    layer->movePerFrame = {};
    const float before = TileX(1);
    CameraMoved(5);
    EXPECT_FLOAT_EQ(TileX(1), before);
    // Drift of -1 in x: one unit to the right per second of game time.
    layer->movePerFrame = {-1, 0, 0};
    engine::Time::SetTimeScale(1);
    game->cameraFollowTransform = nullptr;
    const float t0 = engine::Time::time();
    Frames(50, kStep);
    const float moved = TileX(1) - before;
    EXPECT_NEAR(moved, engine::Time::time() - t0, 0.05f);
}

class Camera : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        vars = Shipped();
        vars.cameraSpring = 1;
        vars.cameraShakeDampening = 0.5f;
        vars.cameraShakeFrequency = 0;
        UseVariables(vars);
    }
    engine::Vector3 Rig() const { return game->cameraContainer->transform().position(); }
    game::Variables vars;
    TankGame* game = nullptr;
};

TEST_F(Camera, SettlesAheadOfThePlayerAndOnAnyOtherTarget) {
    game = StartMatch(GameMode::Adventure);
    engine::Time::SetTimeScale(0);
    auto* follow = game->playerTankContainer->cameraFollowTransform.get();
    game->UpdateCamera();
    const engine::Vector3 at = follow->transform().position();
    EXPECT_NEAR(Rig().x, at.x + vars.cameraOffset, 1e-4);
    EXPECT_NEAR(Rig().y, at.y + 2, 1e-4);
    auto* other = engine::GameObject::Create("Target");
    other->transform().SetPosition({3, 4, 0});
    game->cameraFollowTransform = other;
    game->UpdateCamera();
    EXPECT_NEAR(Rig().x, 3, 1e-4);
    EXPECT_NEAR(Rig().y, 4, 1e-4);
    EXPECT_EQ(Rig().z, 0) << "its own z";
    engine::Time::SetTimeScale(1);
}

TEST_F(Camera, WithoutATargetTheDisplacementDecays) {
    game = StartMatch(GameMode::Adventure);
    engine::Time::SetTimeScale(0);
    game->cameraFollowTransform = nullptr;
    game->cameraOffset = {1, 0};
    const float x0 = Rig().x;
    const float steps[] = {1, 1.5f, 1.75f};
    for (float total : steps) {
        game->UpdateCamera();
        EXPECT_NEAR(Rig().x - x0, total, 1e-5);
    }
    engine::Time::SetTimeScale(1);
}

TEST_F(Camera, StandsStillDuringIntroductionsAndTakesTheKicksAfter) {
    game = StartMatch(GameMode::Adventure);
    engine::Time::SetTimeScale(0);
    game->UpdateCamera();
    const engine::Vector3 still = Rig();
    game->arenaIntroCamera = true;
    game->cameraOffset = {2, 0};
    game->UpdateCamera();
    EXPECT_EQ(Rig(), still);
    // In the arena, before the introduction ends, kicks pile up undecayed.
    game->arenaIntroCamera = false;
    game::PlayerDataManager::SelectedGameMode = GameMode::Arena;
    game->arenaIntroDone = false;
    game->projectiles->cameraOffset = {1, 0};
    game->UpdateCamera();
    EXPECT_EQ(Rig(), still);
    EXPECT_EQ(game->cameraOffset.x, 3);
    game->arenaIntroDone = true;
    game->UpdateCamera();
    EXPECT_NEAR(Rig().x - still.x, 3, 1e-4);
    EXPECT_NEAR(game->cameraOffset.x, 1.5f, 1e-5);
    engine::Time::SetTimeScale(1);
}

TEST_F(Camera, MovesOncePerStepForADynamicBodyAndOncePerFrameForAKinematicOne) {
    vars.cameraSpring = 0.5f;
    UseVariables(vars);
    game = StartMatch(GameMode::Adventure);
    auto* target = engine::GameObject::Create("Target");
    auto moveOneFrame = [&](double dt) {
        game->cameraFollowTransform = target;
        game->cameraContainer->transform().SetPosition({0, 0, 0});
        target->transform().SetPosition({8, 0, 0});
        Frames(1, dt);
        return Rig().x / 8;
    };
    // Dynamic: a frame of two physics steps moves it twice (half, then half the rest).
    EXPECT_NEAR(moveOneFrame(0.04), 0.75f, 1e-3);
    // Kinematic: once, after the frame, whatever the steps.
    game->playerTankContainer->Rigidbody->SetIsKinematic(true);
    EXPECT_NEAR(moveOneFrame(0.04), 0.5f, 1e-3);
    EXPECT_NEAR(moveOneFrame(0.02), 0.5f, 1e-3);
}

TEST_F(BattleTest, BadDataDoesNotStopAMatch) {
    // No arena ground offsets: offset 0 with a line in the log. The battle
    // reads the configuration until the engine is torn down after the test.
    static game::Variables vars;
    vars = Shipped();
    for (auto& l : vars.levels) l.levelOffsets.clear();
    UseVariables(vars);
    engine::LogCapture log;
    TankGame* game = StartMatch(GameMode::Arena);
    EXPECT_TRUE(log.Contains("has no arena ground offsets"));
    EXPECT_EQ(game->themeOffset(), 0);
    // A skin the tank lacks is the tank's last one; a level beyond the table plays level 1.
    const game::Tank& tank = *game->playerTank;
    auto* t = game->SpawnPlayer({5, 20, 0}, tank, 99, 3, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(game->SpawnPlayer({8, 20, 0}, tank, -4, 3, nullptr), nullptr);
}

TEST_F(BattleTest, ALevelBeyondTheTablePlaysTheFirst) {
    game::PlayerDataManager::SelectedArenaLevel = 40;
    engine::LogCapture log;
    TankGame* game = StartMatch(GameMode::Arena2v2);
    EXPECT_TRUE(log.Contains("does not exist; playing level 1"));
    EXPECT_EQ(TankGame::SelectedLevel, 0);
    EXPECT_TRUE(game->theme);
}

}  // namespace
