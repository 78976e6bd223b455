// The ground's numbers: hill sums, the sliding height cache, the mesh and
// collider buffers, the back wall's slope search and the arena AI's samples.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/ground_generator.h"
#include "engine/log.h"

namespace {

using game::GroundGenerator;
using Hill = game::Variables::Hill;

Hill SinHill(float frequency, float amplitude, float pow = 1, bool subtractive = false,
             float offset = 0) {
    Hill h;
    h.mode = Hill::Mode::Sin;
    h.frequency = frequency;
    h.amplitude = amplitude;
    h.pow = pow;
    h.subtractive = subtractive;
    h.offset = offset;
    return h;
}

GroundGenerator::Settings Settings(float width = 100, float height = 12, int interval = 20,
                                   int precision = 200) {
    GroundGenerator::Settings s;
    s.groundWidth = width;
    s.groundHeight = height;
    s.groundRefreshInterval = interval;
    s.groundPrecision = precision;
    return s;
}

TEST(GroundHeights, HillSums) {
    // half = 50: u = max(50 f + 0.5, f (50 + x)).
    GroundGenerator g;
    g.Configure({SinHill(0.01f, 2)}, Settings());
    // Up to x = 0.5 / f = 50 the argument is pinned: the start is flat.
    EXPECT_FLOAT_EQ(g.ComputeHeight(-30), g.ComputeHeight(0));
    EXPECT_NEAR(g.ComputeHeight(0), 2 * std::sin(1.0f * 3.14159265f), 1e-5);
    // f (50 + x) = 1.5 at x = 100: sin(1.5 pi) = -1.
    EXPECT_NEAR(g.ComputeHeight(100), -2, 1e-4);

    Hill disabled = SinHill(0.05f, 5);
    disabled.disabled = true;
    g.Configure({disabled, disabled}, Settings());
    EXPECT_EQ(g.ComputeHeight(37.5f), 0);

    // A subtractive twin mirrors its hill; the two together cancel.
    GroundGenerator plus, minus, both;
    plus.Configure({SinHill(0.03f, 3, 1, false, 0.2f)}, Settings());
    minus.Configure({SinHill(0.03f, 3, 1, true, 0.2f)}, Settings());
    both.Configure({SinHill(0.03f, 3, 1, false, 0.2f), SinHill(0.03f, 3, 1, true, 0.2f)},
                   Settings());
    for (float x : {-5.0f, 12.3f, 44.0f, 80.1f}) {
        EXPECT_FLOAT_EQ(minus.ComputeHeight(x), -plus.ComputeHeight(x)) << x;
        EXPECT_NEAR(both.ComputeHeight(x), 0, 1e-6) << x;
    }

    // The theme offset shifts the phase of every hill.
    g.Configure({SinHill(0.01f, 2)}, Settings());
    g.themeOffset = 0.5f;
    EXPECT_NEAR(g.ComputeHeight(0), 2 * std::sin(1.5f * 3.14159265f), 1e-5);
}

TEST(GroundHeights, NonRealTermsCountAsZero) {
    // sin < 0 to the power 1.5 has no real value: the hill adds nothing
    // rather than poisoning the collider with NaN.
    engine::LogCapture log;
    GroundGenerator g;
    g.Configure({SinHill(0.01f, 2, 1.5f), SinHill(0.01f, 1, 1)}, Settings());
    const float h = g.ComputeHeight(100);  // sin(1.5 pi) = -1
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_NEAR(h, -1, 1e-4);
    g.ComputeHeight(100);
    EXPECT_EQ(log.Count("counts as 0"), 1);
}

class GroundCache : public ::testing::Test {
  protected:
    void SetUp() override { g.Configure({SinHill(0.02f, 4), SinHill(0.11f, 1, 2)}, Settings()); }
    GroundGenerator g;
};

TEST_F(GroundCache, ReadsFillAndReuseCells) {
    // x 3.04 is cell 30 + 100 = 130.
    const int cell = g.CellIndex(3.04f);
    EXPECT_EQ(cell, 130);
    float stored = 0;
    EXPECT_FALSE(g.CachedHeight(cell, stored));
    const float exact = g.ComputeHeight(3.04f);
    EXPECT_FLOAT_EQ(g.Height(3.04f, true, true), exact);
    ASSERT_TRUE(g.CachedHeight(cell, stored));
    EXPECT_FLOAT_EQ(stored, exact);
    // The next cell is still empty: the same value comes back unblended,
    // even for another x of the cell.
    EXPECT_FALSE(g.CachedHeight(cell + 1, stored));
    EXPECT_FLOAT_EQ(g.Height(3.04f, true, true), exact);
    EXPECT_FLOAT_EQ(g.Height(3.08f, true, true), exact);

    // With both cells filled the read blends them by the fraction of the cell.
    g.Height(3.15f, false, true);
    float next = 0;
    ASSERT_TRUE(g.CachedHeight(cell + 1, next));
    EXPECT_NEAR(g.Height(3.075f, true, true), exact + (next - exact) * 0.75f, 1e-4);
}

TEST_F(GroundCache, ExactWithoutThePlayerAndOutsideTheWindow) {
    // Before the player's tank exists every read is computed (and stored).
    g.Height(7.3f, false, true);
    float stored = 0;
    ASSERT_TRUE(g.CachedHeight(g.CellIndex(7.3f), stored));
    EXPECT_FLOAT_EQ(g.Height(7.35f, true, false), g.ComputeHeight(7.35f));

    // Cell 0 (x -10) is never written; neither is anything outside 1..999.
    g.Height(-10.0f, false, true);
    EXPECT_FALSE(g.CachedHeight(0, stored));
    EXPECT_EQ(g.CellIndex(200), 2100);
    EXPECT_FLOAT_EQ(g.Height(200, true, true), g.ComputeHeight(200));
}

TEST_F(GroundCache, SlidesOneIntervalPerCall) {
    g.Height(25.0f, false, true);  // cell 350
    float before = 0;
    ASSERT_TRUE(g.CachedHeight(350, before));
    EXPECT_FALSE(g.UpdateCache(19.99f));
    EXPECT_TRUE(g.UpdateCache(45));  // far past both slide points: one slide only
    EXPECT_EQ(g.groundHeightCacheOffset, 100);
    EXPECT_EQ(g.nextGroundHeightCacheShiftX, 40);
    float after = 0;
    ASSERT_TRUE(g.CachedHeight(150, after));
    EXPECT_FLOAT_EQ(after, before);
    EXPECT_FALSE(g.CachedHeight(999, after));
    // x 5 is cell -50 of the new window: computed afresh and not stored.
    EXPECT_EQ(g.CellIndex(5), -50);
    EXPECT_FLOAT_EQ(g.Height(5, true, true), g.ComputeHeight(5));
    EXPECT_TRUE(g.UpdateCache(45));
    EXPECT_EQ(g.groundHeightCacheOffset, 300);
}

TEST(GroundMesh, BuffersAroundTheCentre) {
    // P = 4 columns over 8 units, 2 deep, around x 10: columns at 6, 8, 10, 12.
    GroundGenerator g;
    g.Configure({}, Settings(8, 2, 1, 4));
    g.AllocateBuffers();
    ASSERT_TRUE(g.BuildMesh(10, [](float x) { return x / 2; }));
    ASSERT_EQ(g.groundVertices.size(), 8u);
    ASSERT_EQ(g.groundIndices.size(), 18u);
    ASSERT_EQ(g.groundColliderVertices.size(), 6u);
    const float xs[] = {6, 8, 10, 12};
    for (int n = 0; n < 4; ++n) {
        const float x = xs[n], y = x / 2;
        EXPECT_EQ(g.groundVertices[2 * n], (engine::Vector3{x, y, 0}));
        EXPECT_EQ(g.groundVertices[2 * n + 1], (engine::Vector3{x, y - 2, 0}));
        EXPECT_EQ(g.groundUvs[2 * n], (engine::Vector2{x, 1}));
        EXPECT_EQ(g.groundUvs[2 * n + 1], (engine::Vector2{x, 0}));
        EXPECT_NEAR(g.middleGroundMaskVertices[2 * n].y, y - 0.4f, 1e-6);
        EXPECT_EQ(g.middleGroundMaskVertices[2 * n + 1], g.groundVertices[2 * n + 1]);
        EXPECT_NEAR(g.middleGroundUvs[2 * n].y, 0.8f, 1e-6);
        EXPECT_EQ(g.groundColliderVertices[n + 1], (engine::Vector2{x, y}));
    }
    const std::vector<int> indices = {0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3, 4, 6, 5, 6, 7, 5};
    EXPECT_EQ(g.groundIndices, indices);
    // The path runs bottom-left, along the surface, bottom-right.
    EXPECT_EQ(g.groundColliderVertices.front(), (engine::Vector2{6, 1}));
    EXPECT_EQ(g.groundColliderVertices.back(), (engine::Vector2{12, 4}));
    EXPECT_EQ(g.previousGroundMeshBuiltAtOffset, 10);

    // Rebuilt only past W / P x interval = 2 units from the last centre.
    EXPECT_FALSE(g.NeedsRebuild(12));
    EXPECT_FALSE(g.NeedsRebuild(8));
    EXPECT_TRUE(g.NeedsRebuild(12.01f));
}

TEST(GroundMesh, UnusableSettingsBuildNothing) {
    engine::LogCapture log;
    for (auto s : {Settings(8, 2, 1, 0), Settings(8, 2, 1, 1), Settings(0, 2, 1, 4)}) {
        GroundGenerator g;
        g.Configure({}, s);
        g.AllocateBuffers();
        EXPECT_FALSE(g.BuildMesh(0, [](float) { return 0.0f; }));
    }
    EXPECT_EQ(log.Count("make no mesh"), 3);
}

TEST(GroundWalls, BackWallStepsPastSteepSlopes) {
    auto flat = [](float) { return 0.0f; };
    // Flat ground: the wall stays where it trails.
    EXPECT_EQ(GroundGenerator::BackWallSearch(0, 100, 0, flat), 0);
    // A wall at 10 facing a cliff: every step is steeper than 20 degrees, so
    // the farthest step (4.5 units) wins.
    auto cliff = [](float x) { return x > 10 ? 5.0f : 0.0f; };
    EXPECT_EQ(GroundGenerator::BackWallSearch(10, 100, 0, cliff), 14.5f);
    // Never past 35 units behind the player.
    EXPECT_EQ(GroundGenerator::BackWallSearch(10, 47, 0, cliff), 12);
    // Steep at first, then flattening out: the last step still above
    // 20 degrees from the first point is taken.
    auto bump = [](float x) { return x > 10 ? 0.5f : 0.0f; };  // atan(0.5 / d) > 20 until d 1.37
    EXPECT_EQ(GroundGenerator::BackWallSearch(10, 100, 3, bump), 11);
    // Slopes down count as well.
    auto drop = [](float x) { return x > 10 ? -5.0f : 0.0f; };
    EXPECT_EQ(GroundGenerator::BackWallSearch(10, 100, 0, drop), 14.5f);
}

TEST(GroundAiSamples, SamplesSlopesAndExtremes) {
    GroundGenerator g;
    // Walls 10 apart: 40 samples from the front wall (x 10) toward the back (x 0).
    auto wave = [](float x) { return std::sin(x * 1.3f); };
    g.InitAiSamplePoints(0, 10, wave);
    ASSERT_EQ(g.aiSamplePoints.size(), 40u);
    EXPECT_EQ(g.aiSampleDerivatives.size(), 39u);
    EXPECT_FLOAT_EQ(g.aiSamplePoints[0].x, 10);
    EXPECT_FLOAT_EQ(g.aiSamplePoints[39].x, 0.25f);
    EXPECT_NEAR(g.aiSampleDerivatives[0], (wave(9.75f) - wave(10)) / (9.75f - 10), 1e-4);
    ASSERT_FALSE(g.aiSamplePointMaxima.empty());
    ASSERT_FALSE(g.aiSamplePointMinima.empty());
    for (const auto& m : g.aiSamplePointMaxima) {
        EXPECT_GT(m.x, 0.25f);
        EXPECT_LT(m.x, 10);
        EXPECT_GT(m.y, 0.9f);
    }
    for (const auto& m : g.aiSamplePointMinima) EXPECT_LT(m.y, -0.9f);
    EXPECT_FALSE(g.aiSamplePointMaximaDerivatives.empty());
    EXPECT_FALSE(g.aiSamplePointMinimaDerivatives.empty());

    // An extreme at the first or last sample is not one.
    g.InitAiSamplePoints(0, 10, [](float x) { return -x; });  // rises toward the back: top at k 39
    EXPECT_TRUE(g.aiSamplePointMaxima.empty());
    EXPECT_TRUE(g.aiSamplePointMinima.empty());

    // Walls at one x give no samples at all; fewer than three slopes give no
    // slope extremes.
    g.InitAiSamplePoints(5, 5, wave);
    EXPECT_TRUE(g.aiSamplePoints.empty());
    EXPECT_TRUE(g.aiSampleDerivatives.empty());
    g.InitAiSamplePoints(0, 0.75f, wave);
    EXPECT_EQ(g.aiSamplePoints.size(), 3u);
    EXPECT_TRUE(g.aiSamplePointMinimaDerivatives.empty());
}

}  // namespace
