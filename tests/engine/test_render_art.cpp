// Vector art: the rasteriser, the description format, the shipped art, and a
// sprite drawn from a description on screen.
#include <nlohmann/json.hpp>

#include <cstring>

#include "engine/disk_cache.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "render_fixture.h"

using namespace engine;
using nlohmann::json;
using testsupport::Near;
using testsupport::Rgba;

namespace {

// Turns JSON descriptions into pixels and checks chosen points of the result, first on bare
// surfaces, then as sprites in a rendered world and as files in a disk cache. The fixture resets
// the art and loads it again around the tests, since the named sprites and colours are shared
// state. Draw rasterises a description without naming it, while AddSprite and GetSprite go through
// the shared names. At reads one pixel of a 32-bit surface, stepping rows by the pitch because a
// row may be longer than its width.
Rgba At(SDL_Surface* s, int x, int y) {
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

class ArtTest : public testsupport::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Reset comes before Load so that sprites added by an earlier test are gone. Names such as
        // "ink", "coin" and "wheel" are looked up after this, and a failed load stops the test
        // before its body runs.
        Art::Reset();
        ASSERT_TRUE(Art::Load());
    }
    void TearDown() override {
        Art::Reset();
        RenderTest::TearDown();
    }
    // A failure is recorded here but does not end the test, so callers that go on to read pixels
    // check the surface first.
    SurfacePtr Draw(const char* text) {
        std::string error;
        auto s = Art::Rasterize(json::parse(text), &error, "test");
        EXPECT_TRUE(s) << error;
        return s;
    }
};

TEST_F(ArtTest, ColoursParseFromHexAndPaletteNames) {
    struct Case {
        const char* text;
        bool ok;
        Color expect;
    };
    // Three digits are the short form of six, a fourth pair is alpha (0x80 is 128 of 255), and "@"
    // gives a palette colour an alpha. Refused are a wrong digit count, a digit that is not
    // hexadecimal, an unknown name, an alpha above 1 and an empty one.
    const Case cases[] = {
        {"#ff0000", true, {1, 0, 0, 1}},
        {"#0f0", true, {0, 1, 0, 1}},
        {"#0000ff80", true, {0, 0, 1, 128 / 255.0f}},
        {"ink", true, {0x1f / 255.0f, 0x24 / 255.0f, 0x30 / 255.0f, 1}},
        {"white@0.5", true, {1, 1, 1, 0.5f}},
        {"#12345", false, {}},
        {"#gg0000", false, {}},
        {"no_such_colour", false, {}},
        {"white@2", false, {}},
        {"white@", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = Art::ParseColor(c.text);
        // Has to stop the test on a mismatch, because the lines below read the value.
        ASSERT_EQ(got.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(got->r, c.expect.r, 1e-3);
        EXPECT_NEAR(got->g, c.expect.g, 1e-3);
        EXPECT_NEAR(got->b, c.expect.b, 1e-3);
        EXPECT_NEAR(got->a, c.expect.a, 1e-3);
    }
}

TEST_F(ArtTest, ShapesFillOutlineAndBlendWithSmoothEdges) {
    auto s = Draw(R"({"size": [40, 40], "shapes": [
        {"type": "circle", "center": [20, 20], "radius": 15.5, "fill": "#ff0000",
         "outline": {"color": "#0000ff", "width": 4}}]})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(Near(At(s.get(), 20, 20), Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(s.get(), 20, 20).a, 255);
    EXPECT_TRUE(Near(At(s.get(), 20, 5), Rgba{0, 0, 255, 255}, 40));  // on the edge: outline
    EXPECT_EQ(At(s.get(), 1, 1).a, 0);                                // outside: clear
    // The outline's outer rim is partly covered, not a hard step.
    int rim = At(s.get(), 20, 2).a;
    // The circle's edge is at y = 20 - 15.5 = 4.5 and the outline reaches 2 to each side, so it
    // starts at 2.5. Row 2 spans 2 to 3 and is about half covered, which puts its alpha near 128.
    EXPECT_GT(rim, 10);
    EXPECT_LT(rim, 245);
}

TEST_F(ArtTest, GradientsGroupsAndPlacementWork) {
    auto s = Draw(R"({"size": [40, 40], "shapes": [
        {"type": "rect", "rect": [0, 0, 40, 20],
         "fill": {"linear": {"from": [0, 0], "to": [40, 0], "stops": [[0, "#ff0000"], [1, "#0000ff"]]}}},
        {"type": "group", "offset": [20, 20], "opacity": 0.5, "shapes": [
          {"type": "rect", "rect": [0, 0, 10, 10], "fill": "#00ff00"}]},
        {"type": "rect", "rect": [0, 30, 10, 4], "rotate": 90, "pivot": [5, 32], "fill": "#ffffff"}
    ]})");
    ASSERT_TRUE(s);
    // Close to the ends rather than on them: the centre of column 2 is 2.5 / 40, about 6% along,
    // so red is still near 239. Column 37 mirrors that for blue.
    Rgba left = At(s.get(), 2, 10), right = At(s.get(), 37, 10);
    EXPECT_GT(left.r, 220);
    EXPECT_GT(right.b, 220);
    Rgba g = At(s.get(), 25, 25);  // half-transparent green square, offset into place
    // Opacity goes into alpha alone, 0.5 of 255, and green stays at 255: the surface holds colours
    // that are not multiplied by their alpha.
    EXPECT_EQ(g.g, 255);
    EXPECT_NEAR(g.a, 128, 2);
    EXPECT_EQ(At(s.get(), 15, 25).a, 0);
    // The 10 x 4 bar turned a quarter about its centre stands upright.
    EXPECT_GT(At(s.get(), 5, 28).a, 200);
    // Turned about (5, 32), the bar covers x 3 to 7 and y 27 to 37. This pixel was inside it while
    // it lay flat and must be clear now.
    EXPECT_EQ(At(s.get(), 1, 32).a, 0);
}

TEST_F(ArtTest, BadShapesAreReportedAndSkippedBadSizesRefused) {
    LogCapture log;
    auto s = Draw(R"({"size": [20, 20], "shapes": [
        {"type": "hexagon", "fill": "#ff0000"},
        {"type": "circle", "center": [10, 10], "radius": 5, "fill": "mauve"},
        {"type": "polygon", "points": [[0, 0], [1, 1]], "fill": "#ff0000"},
        {"type": "rect", "rect": [0, 0, 20, 20], "fill": "#00ff00"}]})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(log.Contains("unknown shape type \"hexagon\""));
    EXPECT_TRUE(log.Contains("unknown colour \"mauve\""));
    EXPECT_TRUE(log.Contains("a polygon needs 3 points"));
    // The last rectangle comes after the three bad shapes, so green here shows that they were
    // passed over and did not end the drawing.
    EXPECT_TRUE(Near(At(s.get(), 10, 10), Rgba{0, 255, 0, 255}));

    // In turn: no size, a width of zero, a width far too large and no list of shapes. Unlike a bad
    // shape, these refuse the whole sprite.
    for (const char* bad : {R"({"shapes": []})", R"({"size": [0, 5], "shapes": []})",
                            R"({"size": [99999, 5], "shapes": []})", R"({"size": [5, 5]})"}) {
        std::string error;
        EXPECT_FALSE(Art::AddSprite("bad", json::parse(bad), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Art::GetSprite("never_described"), nullptr);
    EXPECT_EQ(log.Count("no sprite \"never_described\""), 1);
    Art::GetSprite("never_described");
    EXPECT_EQ(log.Count("no sprite \"never_described\""), 1);  // said once
}

TEST_F(ArtTest, EveryShippedSpriteDrawsCleanly) {
    LogCapture log;
    auto names = Art::SpriteNames();
    // Without a lower bound an empty list would skip the loop and pass.
    EXPECT_GE(names.size(), 8u);
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        auto sprite = Art::GetSprite(n);
        ASSERT_NE(sprite, nullptr);
        SDL_Surface* s = sprite->texture()->surface();
        int opaque = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) opaque += At(s, x, y).a > 0;
        EXPECT_GT(opaque, 0);
    }
    // Each line logged since the capture began becomes a failure, so a shape that was reported and
    // skipped fails the test even if the sprite still has visible pixels.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    EXPECT_EQ(Art::GetSprite("wheel"), Art::GetSprite("wheel"));  // cached
}

TEST_F(ArtTest, SpriteDrawnFromADescriptionShowsInTheWorld) {
    // A 2 x 1 unit flag: red left half, blue right half, pivot at the left edge.
    ASSERT_TRUE(Art::AddSprite("test_flag", json::parse(R"({
        "size": [20, 10], "pixelsPerUnit": 10, "pivot": [0, 0.5],
        "shapes": [{"type": "rect", "rect": [0, 0, 10, 10], "fill": "#ff0000"},
                   {"type": "rect", "rect": [10, 0, 10, 10], "fill": "#0000ff"}]})")));
    auto* o = GameObject::Create("flag");
    // With the pivot at its left edge the flag spans x 1 to 3, red up to 2 and blue beyond, and y
    // 1.5 to 2.5. The samples at 1.5 and 2.5 hit the middle of each half, and the one at 0.5
    // misses the flag.
    o->transform().SetPosition({1, 2, 0});
    o->AddComponent<SpriteRenderer>(Art::GetSprite("test_flag"));
    // One composed of another: the shipped coin, reused with an offset.
    ASSERT_TRUE(Art::AddSprite("test_two_coins", json::parse(R"({
        "size": [96, 48], "pixelsPerUnit": 48,
        "shapes": [{"type": "sprite", "name": "coin"},
                   {"type": "sprite", "name": "coin", "offset": [48, 0]}]})")));
    // At 48 pixels per unit the pair is two units wide, and the offset of 48 puts the second coin
    // one unit to the right. Samples one unit apart therefore fall on the same spot of both.
    auto* coins = GameObject::Create("coins");
    coins->transform().SetPosition({-4, -2, 0});
    coins->AddComponent<SpriteRenderer>(Art::GetSprite("test_two_coins"));
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(1.5f, 2), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(Near(WorldPixel(2.5f, 2), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(Near(WorldPixel(0.5f, 2), Rgba{0, 0, 0, 255}));
    // Both coins' yellow faces show, one unit apart.
    Rgba c1 = WorldPixel(-4.3f, -2), c2 = WorldPixel(-3.3f, -2);
    EXPECT_GT(c1.r, 200);
    EXPECT_GT(c1.g, 150);
    EXPECT_LT(c1.b, 120);
    EXPECT_GT(c2.r, 200);
    EXPECT_GT(c2.g, 150);
}

}  // namespace

namespace {

// Art drawn on an earlier start comes back from the disk cache with the
// very same pixels; a damaged file is drawn again.
TEST_F(ArtTest, CachedArtEqualsFreshlyDrawnAndDamageIsRebuilt) {
    // A directory of its own makes the count of files below exact.
    testsupport::TempDir dir;
    DiskCache::SetDir(dir.path());
    const char* text = R"({"size": [23, 17], "shapes": [
        {"type": "circle", "center": [11, 8], "radius": 7, "fill": "olive", "outline": true}]})";
    auto fresh = Draw(text);
    ASSERT_TRUE(fresh);
    // Compares row by row over the width alone, since the two surfaces may have different pitches
    // and the bytes past a row's end mean nothing. A missing surface counts as different.
    auto same = [&](SDL_Surface* s) {
        if (!s || s->w != fresh->w || s->h != fresh->h) return false;
        for (int y = 0; y < s->h; ++y)
            if (std::memcmp(static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                            static_cast<uint8_t*>(fresh->pixels) + y * fresh->pitch, s->w * 4))
                return false;
        return true;
    };
    std::string error;
    EXPECT_TRUE(same(Art::RasterizeCached(json::parse(text), &error).get()));  // drawn and stored
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
    // One file for one description, so files[0] is the entry that gets damaged below.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(same(Art::RasterizeCached(json::parse(text), &error).get()));  // read back
    std::string bytes = *Files::Read(files[0]);
    // Flips seven bits of a byte near the end, which changes it whatever it held, and leaves the
    // length as it was.
    bytes[bytes.size() - 10] ^= 0x7f;
    ASSERT_FALSE(Files::WriteAtomic(files[0], bytes));
    EXPECT_TRUE(same(Art::RasterizeCached(json::parse(text), &error).get()));  // drawn again
    // The damaged entry must have been replaced and not just ignored. The next call then checks
    // the picture with the rewritten file in place.
    EXPECT_NE(*Files::Read(files[0]), bytes);
    EXPECT_TRUE(same(Art::RasterizeCached(json::parse(text), &error).get()));
    // Takes the cache off the temporary directory before that goes out of scope, so later tests do
    // not use it.
    DiskCache::SetDir({});
}

}  // namespace
