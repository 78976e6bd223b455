// The level looks: every shipped level file reads without a problem, builds
// its theme with the ground holder and its layers, and draws a distinct
// picture (sky, background, ground) through a background and a battle camera.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include "engine/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "battle/battle_scenes.h"
#include "battle/ground_generator.h"
#include "battle/level_blueprint.h"
#include "battle/parallax_layer.h"
#include "battle/theme.h"
#include "core/config_loader.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/render/art.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene.h"
#include "sdk/ads_manager.h"
#include "sdk/game_setting.h"
#include "support/engine_fixture.h"

namespace {

// Loads the shipped configuration once, on first use, and keeps it for the whole run. The tests
// read level files against it, build themes from the blueprints through the scene manager, and
// finally render each level offscreen and sample its pixels. The static must outlive every
// fixture, because LevelLook hands its address to Variables::SetInstance.
const game::Variables& Shipped() {
    static const game::ConfigLoadResult result =
        game::ConfigLoader::Load(engine::Paths::SourceDir() / "assets" / "config");
    return *result.variables;
}

TEST(LevelFiles, EveryShippedLevelReads) {
    const int count = game::LevelBlueprint::ShippedCount();
    EXPECT_GE(count, static_cast<int>(Shipped().levels.size()));
    for (int n = 1; n <= count; ++n) {
        std::ifstream in(game::LevelBlueprint::Folder() / ("level_" + std::to_string(n) + ".json"));
        // The last argument turns exceptions off: broken JSON yields a discarded value that goes
        // on to FromJson instead of throwing here.
        auto j = nlohmann::json::parse(in, nullptr, false);
        std::vector<std::string> errors;
        auto b = game::LevelBlueprint::FromJson(j, "level_" + std::to_string(n), errors);
        ASSERT_TRUE(b) << errors.front();
        EXPECT_GE(b->layers.size(), 4u) << n;  // the sky and three or more scrolling layers
        int withParticles = 0;
        for (const auto& l : b->layers) {
            // The background camera's half height is 6.75, so its view is 13.5 high and, at 16:9,
            // 13.5 * 16 / 9 = 24 wide.
            EXPECT_GE(l.width, 24.0f) << "tiles must cover the background camera's view";
            withParticles += !l.particles.empty();
        }
        EXPECT_GE(withParticles, 1) << n;
    }
}

TEST(LevelFiles, ProblemsAreListed) {
    std::vector<std::string> errors;
    // One document with five separate faults. Finding all five messages shows that reading goes on
    // after the first problem instead of stopping there.
    auto j = nlohmann::json::parse(R"({"ground": {"sprite": "no_such_sprite"},
        "layers": [{"width": 0, "particles": [{"shape": "Star", "lifetime": 0}]}]})");
    EXPECT_FALSE(game::LevelBlueprint::FromJson(j, "bad", errors));
    auto has = [&](const std::string& s) {
        for (auto& e : errors)
            if (e.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("bad.ground.sprite: no sprite \"no_such_sprite\""));
    EXPECT_TRUE(has("both \"ground\" and \"middleGround\""));
    EXPECT_TRUE(has("bad.layers[0].width"));
    EXPECT_TRUE(has("bad.layers[0].particles[0].shape"));
    EXPECT_TRUE(has("bad.layers[0].particles[0].lifetime"));
}

class LevelLook : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::Variables::SetInstance(&Shipped());
        // Blueprints are cached across tests, so the cache is emptied to make each test read its
        // level anew.
        game::LevelBlueprint::ClearCache();
        game::RegisterBattleScenes();
    }
    void TearDown() override {
        // The engine goes down first, so objects destroyed with it can still read the variables;
        // the pointer is cleared afterwards.
        EngineTest::TearDown();
        game::Variables::SetInstance(nullptr);
    }
};

TEST_F(LevelLook, MissingFileFallsBackToAPlainLook) {
    // The capture has to exist before ForLevel runs, or the message would be missed.
    engine::LogCapture log;
    const auto& b = game::LevelBlueprint::ForLevel(99);
    EXPECT_TRUE(log.Contains("level 99 is drawn plain"));
    EXPECT_TRUE(b.layers.empty());
    engine::SceneManager::Register(
        "Level 99", [](engine::Scene&) { game::LevelBlueprint::ForLevel(99).Build(); });
    engine::SceneManager::LoadScene("Level 99", engine::LoadSceneMode::Additive);
    auto* theme = engine::GameObject::FindObjectOfType<game::Theme>();
    ASSERT_NE(theme, nullptr);
    // Even the plain look must bring the mesh and collider holders, since a battle puts its
    // generated ground into them.
    EXPECT_TRUE(theme->groundMesh);
    EXPECT_TRUE(theme->groundCollider);
}

TEST_F(LevelLook, ALoadedThemeShowsTheCustomAdSlotsItWasGiven) {
    engine::GameObject::Create("GameSetting")
        ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
    engine::LogCapture log;
    // No slot configuration yet: nothing is shown, nothing hidden.
    engine::SceneManager::LoadScene("Level 1", engine::LoadSceneMode::Additive);
    engine::SceneManager::UnloadScene("Level 1");
    EXPECT_EQ(log.Count("Slot"), 0);
    game::CustomInfo info;
    info.LeftName = "LeftSlot";
    info.RightName = "RightSlot";
    // The source is static and captures a local by reference, so it must be reset before info goes
    // out of scope, as the last line of the test does.
    game::Theme::CustomInfoSource = [&info] { return &info; };
    engine::SceneManager::LoadScene("Level 1", engine::LoadSceneMode::Additive);
    EXPECT_EQ(log.Count("LeftSlot"), 1);
    EXPECT_EQ(log.Count("RightSlot"), 1);
    // Cleared so that the count below covers the unload alone: two hidden slots, one for the left
    // and one for the right.
    log.Clear();
    engine::SceneManager::UnloadScene("Level 1");
    EXPECT_EQ(log.Count("隐藏单格子广告"), 2);
    game::Theme::CustomInfoSource = nullptr;
}

// LevelLook already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LevelPicture : public LevelLook, public ::testing::WithParamInterface<int> {};

TEST_P(LevelPicture, DrawsItsOwnSkyGroundAndLayers) {
    // Zero-based index into the configured levels, while scene names start at 1: parameter 0 loads
    // "Level 1".
    const int level = GetParam();
    auto& render = eng().GetSystem<engine::RenderSystem>();
    ASSERT_TRUE(render.UseOffscreenTarget(640, 360));
    // Without this there would be no finished frame for lastFrame to hand back below.
    render.KeepLastFrame(true);

    const int background = engine::LayerMask::NameToLayer("Background");
    // A missing layer would give a negative number, and shifting by that is undefined.
    ASSERT_GE(background, 0);
    auto* bg = engine::GameObject::Create("Background Camera")->AddComponent<engine::Camera>();
    // The lower depth draws this camera first, behind the main one.
    bg->SetDepth(-1);
    bg->SetCullingMask(1u << background);
    bg->SetOrthographicSize(6.75f);
    bg->transform().SetPosition({0, 0, -10});
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->SetCullingMask(~(1u << background));
    // Clearing here would wipe the background just drawn. The two culling masks are complements,
    // so no layer is drawn twice.
    cam->SetClearFlags(engine::CameraClearFlags::Nothing);
    cam->SetOrthographicSize(6.75f);

    engine::SceneManager::LoadScene("Level " + std::to_string(level + 1),
                                    engine::LoadSceneMode::Additive);
    auto* theme = engine::GameObject::FindObjectOfType<game::Theme>();
    ASSERT_NE(theme, nullptr);
    ASSERT_GE(theme->layers.size(), 4u);
    for (auto& l : theme->layers) ASSERT_TRUE(l && l->makeTile);

    // The ground of the level's first stretch, as a match builds it.
    game::GroundGenerator ground;
    // The order matters: Configure sets the sizes, AllocateBuffers makes room for them, and
    // BuildMesh fills the buffers.
    ground.Configure(Shipped().levels[level].hills, Shipped().adventureGenerationSettings);
    ground.AllocateBuffers();
    ASSERT_TRUE(ground.BuildMesh(20, [&](float x) { return ground.Height(x, false, false); }));
    auto& mesh = theme->groundMesh->mesh();
    mesh.SetVertices(ground.groundVertices);
    mesh.SetTriangles(ground.groundIndices);
    mesh.SetUVs(ground.groundUvs);
    theme->middleGroundMesh->mesh().SetVertices(ground.middleGroundMaskVertices);
    // The ground's indices serve here too, because both meshes have the same two vertices per
    // column, top then bottom; only positions and UVs differ.
    theme->middleGroundMesh->mesh().SetTriangles(ground.groundIndices);
    theme->middleGroundMesh->mesh().SetUVs(ground.middleGroundUvs);
    const float groundY = theme->groundMesh->transform().position().y;
    // Generated heights are relative to the ground object, so its y is added to get a world
    // height.
    const float surface = groundY + ground.Height(0, false, false);
    // The view reaches 6.75 below the camera, so its lower edge lies 4.75 under the surface
    // measured at x 0, which puts ground at the bottom and sky at the top.
    cam->transform().SetPosition({6, surface + 2, -10});
    Frames(2);

    SDL_Surface* frame = render.lastFrame();
    ASSERT_NE(frame, nullptr);
    // Takes view coordinates from 0 to 1 with y upward and flips them, since surface rows run
    // downward: vy 0.97 in 360 rows is row 10. The pitch is in bytes, so it is divided by 4 to
    // step in 32-bit pixels.
    auto pixel = [&](float vx, float vy) {
        int x = static_cast<int>(vx * (frame->w - 1)),
            y = static_cast<int>((1 - vy) * (frame->h - 1));
        Uint32 p = static_cast<Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, frame->format, &r, &g, &b, &a);
        return std::array<int, 3>{r, g, b};
    };
    // The bottom of the view is ground (not the clear colour), the top sky.
    auto top = pixel(0.5f, 0.97f), bottom = pixel(0.5f, 0.03f);
    EXPECT_NE(top, bottom);
    // The main camera clears nothing, so this colour shows wherever neither camera drew.
    const engine::Color clear = bg->backgroundColor();
    // Allows a difference of up to 3 in each channel, enough for rounding between float and 8-bit
    // colour.
    auto near = [](std::array<int, 3> p, engine::Color c) {
        return std::abs(p[0] - int(c.r * 255)) < 4 && std::abs(p[1] - int(c.g * 255)) < 4 &&
               std::abs(p[2] - int(c.b * 255)) < 4;
    };
    EXPECT_FALSE(near(top, clear)) << "the sky layer covers the view";
    EXPECT_FALSE(near(bottom, clear));

    // Saves the picture for viewing only when the variable names a folder; the checks above do not
    // depend on it.
    if (const char* dir = std::getenv("TREADFIRE_SHOTS")) {
        std::filesystem::create_directories(dir);
        auto path =
            std::filesystem::path(dir) / ("level_look_" + std::to_string(level + 1) + ".png");
        IMG_SavePNG(frame, path.string().c_str());
    }
}

// The end of Range is excluded, so this runs 0 to 4, the scenes "Level 1" to "Level 5". A further
// level is drawn here only once the end is raised.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPicture, ::testing::Range(0, 5));

}  // namespace
