// Redrawing only what changed: the picture after a partial redraw equals a
// full redraw of the same frame, pixel for pixel, and a window shows it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/detail/damage.h"
#include "engine/render/detail/soft_raster.h"
#include "engine/render/graphics.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

namespace {

using engine::detail::SoftRaster;

// Checks that redrawing the changed parts of a frame leaves the same picture as drawing it whole.
// Record plays a Scene into a rasteriser between Begin and Finish; a second frame on the same
// canvas gives the damaged rectangles, and a new canvas drawn from nothing gives the picture to
// compare with. The rasteriser has to be the same object for both frames, since it compares with
// what it recorded before. Later tests do the same through windows and through the whole renderer.
// These sizes are shared by the canvases and windows.
constexpr int kW = 96, kH = 72;

// The pixels depend on position and seed alone, so two textures made with the same arguments are
// equal. The returned pointer frees the surface.
std::shared_ptr<SDL_Surface> MakeTexture(int w, int h, uint32_t seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic, so the product wraps in a defined way and scatters neighbouring
            // texels. The upper 24 bits become the colour.
            uint32_t v = (x * 37u + y * 91u + seed * 13u) * 2654435761u;
            // Some texels see-through, the rest opaque, with sharp edges to filter.
            uint32_t a = ((x / 3 + y / 2 + seed) % 4 == 0) ? 0x60u : 0xFFu;
            px[y * (s->pitch / 4) + x] = (a << 24) | (v >> 8 & 0xFFFFFFu);
        }
    return {s, SDL_FreeSurface};
}

// Starts as opaque black, and the caller has to free it.
SDL_Surface* MakeCanvas(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF000000u);
    return s;
}

// What a little scene draws; each case changes some of it between frames.
struct Scene {
    SDL_Color clear{20, 30, 40, 255};
    bool clearFirst = true;
    // Fractions of a pixel, so the sprite's edges fall between pixels and the damaged area has to
    // be rounded outwards to hold them.
    float spriteX = 30.3f, spriteY = 20.6f;
    SDL_Color tint{255, 255, 255, 255};
    SDL_Rect clip{10, 8, 70, 50};
    bool extra = false;   // one more translucent triangle in the middle
    bool overlay = true;  // a last plain rectangle
    // Has to change along with the pixels, because the surface pointer stays the same and cannot
    // show that they did.
    uint64_t stamp = 1;   // of the sprite's texture
};

// A new instance holds new surfaces with the same pixels, which gives back the first frame's
// textures after a case has altered its own.
struct Textures {
    std::shared_ptr<SDL_Surface> ground = MakeTexture(12, 9, 1);
    std::shared_ptr<SDL_Surface> sprite = MakeTexture(16, 16, 2);
};

void Quad(SoftRaster& r, std::shared_ptr<SDL_Surface> tex, uint64_t stamp, float x, float y,
          float w, float h, SDL_Color c, bool smooth) {
    SDL_Vertex v[4] = {{{x, y}, c, {0, 0}},
                       {{x + w, y}, c, {1, 0}},
                       {{x + w, y + h}, c, {1, 1}},
                       {{x, y + h}, c, {0, 1}}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, with the whole texture
    // stretched over them.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    r.Triangles(std::move(tex), stamp, v, 4, idx, 6, smooth);
}

// Translucent shapes lie over one another, so the order of the commands is part of the picture.
// Both the partial and the full redraw go through here and differ in nothing but the scene.
void Record(SoftRaster& r, const Scene& s, const Textures& t) {
    if (s.clearFirst) r.Clear(s.clear);
    // A magnified smooth ground (filtered along its edges) as a mesh of columns.
    std::vector<SDL_Vertex> mesh;
    std::vector<int> idx;
    // 25 pairs of points from x = -3.5 to 99.7 and down to y = 75, so the mesh runs off the canvas
    // on the left, right and bottom. The top edge goes up and down in steps of 1.7.
    for (int i = 0; i <= 24; ++i) {
        float x = -3.5f + i * 4.3f, u = i / 24.0f;
        mesh.push_back({{x, 40.25f + (i % 3) * 1.7f}, {255, 255, 255, 255}, {u, 0}});
        mesh.push_back({{x, 75.0f}, {255, 255, 255, 255}, {u, 1}});
        if (i > 0) {
            // The first of the four points that make this column: for i = 1 it is 0, giving the
            // triangles 0, 2, 1 and 1, 2, 3.
            int a = 2 * i - 2;
            for (int k : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) idx.push_back(k);
        }
    }
    r.Triangles(t.ground, 1, mesh.data(), static_cast<int>(mesh.size()), idx.data(),
                static_cast<int>(idx.size()), true);
    // Colours varying over a triangle, stepped along each row.
    SDL_Vertex tri[3] = {{{2.2f, 3.1f}, {255, 0, 0, 200}, {0, 0}},
                         {{60.7f, 12.4f}, {0, 255, 0, 120}, {0, 0}},
                         {{14.9f, 66.3f}, {0, 0, 255, 255}, {0, 0}}};
    const int three[3] = {0, 1, 2};
    r.Triangles(nullptr, 0, tri, 3, three, 3);
    // Holds for the sprite and the extra triangle.
    r.SetClip(&s.clip);
    Quad(r, t.sprite, s.stamp, s.spriteX, s.spriteY, 23.5f, 19.25f, s.tint, false);
    if (s.extra) {
        SDL_Vertex e[3] = {{{50, 5}, {200, 200, 0, 128}, {0, 0}},
                           {{90, 30}, {200, 200, 0, 128}, {0, 0}},
                           {{55, 45}, {200, 200, 0, 128}, {0, 0}}};
        r.Triangles(nullptr, 0, e, 3, three, 3);
    }
    // The overlay starts at y = 60, below the clip's bottom at 58, so it would vanish if the clip
    // were still set.
    r.SetClip(nullptr);
    if (s.overlay) r.FillOpaque({70, 60, 20, 8}, {250, 240, 10, 255});
}

uint32_t& At(SDL_Surface* s, int x, int y) {
    return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// Counts pixels, not channels, and takes the size from the first surface. A mask of 0xFFFFFF
// leaves alpha out, for surfaces that may not keep it.
int DifferentPixels(SDL_Surface* a, SDL_Surface* b, uint32_t mask = 0xFFFFFFFFu) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) n += ((At(a, x, y) ^ At(b, x, y)) & mask) != 0;
    return n;
}

// Overlapping parts count twice, so the sum can be larger than the area really covered but not
// smaller.
int64_t Area(const std::vector<SDL_Rect>& rects) {
    int64_t a = 0;
    for (const SDL_Rect& r : rects) a += static_cast<int64_t>(r.w) * r.h;
    return a;
}

// The change is made between the two frames, and expect tells how much of the canvas the second
// one may draw again.
struct Case {
    const char* name;
    std::function<void(Scene&, Textures&)> change;
    enum { Partial, Whole, Nothing } expect;
};

class DamageTest : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(DamageTest, PartialRedrawEqualsFullRedraw) {
    auto [threads, fast] = GetParam();
    // Both settings are static and outlive the rasterisers here, so they are put back at the end
    // of the test.
    SoftRaster::SetThreadLimit(threads);
    SoftRaster::SetFastPaths(fast);
    const std::vector<Case> cases = {
        {"sprite moves", [](Scene& s, Textures&) { s.spriteX += 7.37f, s.spriteY -= 2.1f; },
         Case::Partial},
        {"sprite moves under the clip's edge", [](Scene& s, Textures&) { s.spriteX = 2.6f; },
         Case::Partial},
        {"tint changes",
         [](Scene& s, Textures&) {
             s.tint = {255, 128, 90, 180};
         },
         Case::Partial},
        {"command added", [](Scene& s, Textures&) { s.extra = true; }, Case::Partial},
        {"command removed", [](Scene& s, Textures&) { s.overlay = false; }, Case::Partial},
        {"texture pixels change under the same pointer",
         [](Scene& s, Textures& t) {
             auto* px = static_cast<uint32_t*>(t.sprite->pixels);
             // The top four rows of the 16 wide sprite. The new stamp is what tells the rasteriser
             // of it.
             for (int i = 0; i < 16 * 4; ++i) px[i] = 0xFF00FF00u;
             s.stamp = 2;
         },
         Case::Partial},
        {"clip changes",
         [](Scene& s, Textures&) {
             // Moves the clip's right edge from 80 to 50. The sprite reaches 53.8, so a strip of
             // it has to disappear and show what lies beneath.
             s.clip = {10, 8, 40, 50};
         },
         Case::Partial},
        {"clear colour changes",
         [](Scene& s, Textures&) {
             s.clear = {200, 0, 0, 255};
         },
         Case::Whole},
        {"the frame draws over the last", [](Scene& s, Textures&) { s.clearFirst = false; },
         Case::Whole},
        {"nothing changes", [](Scene&, Textures&) {}, Case::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Textures tex;
        Scene scene;
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> kept(MakeCanvas(kW, kH),
                                                                  SDL_FreeSurface);
        SoftRaster partial;
        // The same canvas with the same id in both frames says that the canvas still holds what
        // this rasteriser drew last.
        partial.Begin(kept.get(), 7);
        Record(partial, scene, tex);
        partial.Finish();
        c.change(scene, tex);
        partial.Begin(kept.get(), 7);
        Record(partial, scene, tex);
        partial.Finish();
        const auto& damage = partial.damage();
        if (c.expect == Case::Nothing) {
            EXPECT_TRUE(damage.empty());
        }
        if (c.expect == Case::Partial) {
            EXPECT_FALSE(damage.empty());
            // Less than half of the 96 x 72 canvas, 3456 of 6912 pixels, so quietly drawing
            // everything again does not pass as a partial redraw.
            EXPECT_LT(Area(damage), kW * kH / 2);
        }
        if (c.expect == Case::Whole) {
            ASSERT_EQ(damage.size(), 1u);
            EXPECT_EQ(Area(damage), kW * kH);
        }

        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> fresh(MakeCanvas(kW, kH),
                                                                   SDL_FreeSurface);
        if (!scene.clearFirst) {
            // Drawn over what the frame before left, as on the kept canvas.
            SoftRaster before;
            // Untouched defaults, because the case has already changed scene and tex and they no
            // longer describe the first frame.
            Scene first;
            Textures t0;
            before.Begin(fresh.get());
            Record(before, first, t0);
            before.Finish();
        }
        SoftRaster whole;
        whole.Begin(fresh.get());
        Record(whole, scene, tex);
        whole.Finish();
        // Alpha is compared as well, and no difference is allowed, not even one of rounding.
        EXPECT_EQ(DifferentPixels(kept.get(), fresh.get()), 0);
    }
    SoftRaster::SetThreadLimit(0);
    SoftRaster::SetFastPaths(true);
}

// Four runs: two thread limits, each with the fast paths off and on.
INSTANTIATE_TEST_SUITE_P(ThreadsAndPaths, DamageTest,
                         ::testing::Combine(::testing::Values(1, 0), ::testing::Bool()));

// What is drawn again depends on the canvas as the last frame left it.
TEST(Damage, AnotherOrResizedCanvasIsDrawnWhole) {
    Textures tex;
    Scene scene;
    auto a = MakeCanvas(kW, kH), b = MakeCanvas(kW + 8, kH);
    SoftRaster r;
    r.Begin(a, 1);
    Record(r, scene, tex);
    r.Finish();
    // Each round differs from the frame before it in id or canvas: a goes from id 1 to 2, then to
    // 0, and then b takes over. The scene stays the same, so the full redraw can come from nothing
    // else.
    for (auto [canvas, id] : {std::pair{a, uint64_t{2}}, {a, uint64_t{0}}, {b, uint64_t{2}}}) {
        r.Begin(canvas, id);
        Record(r, scene, tex);
        r.Finish();
        ASSERT_EQ(r.damage().size(), 1u);
        EXPECT_EQ(Area(r.damage()), int64_t{canvas->w} * canvas->h);
    }
    // The same canvas and id again, the same frame: nothing to draw.
    r.Begin(b, 2);
    Record(r, scene, tex);
    r.Finish();
    EXPECT_TRUE(r.damage().empty());
    // Recorded and forgotten: the canvas still holds the frame before.
    scene.spriteX += 5;
    r.Begin(b, 2);
    Record(r, scene, tex);
    // Had the discarded frame been remembered, the next one would differ from it in the sprite's
    // place and report damage.
    r.Discard();
    scene.spriteX -= 5;
    r.Begin(b, 2);
    Record(r, scene, tex);
    r.Finish();
    EXPECT_TRUE(r.damage().empty());
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(Damage, MergedRectanglesCoverTheirParts) {
    std::vector<SDL_Rect> rects = {{0, 0, 4, 4},   {4, 0, 4, 4},   {50, 50, 2, 2},
                                   {60, 50, 2, 2}, {0, 90, 10, 1}, {100, 0, 3, 3}};
    // A copy, since merging changes the list in place.
    const auto parts = rects;
    // Six rectangles have to become three at most. The first two touch and join without extra
    // area, but the others lie apart, so merging them takes in the gaps as well.
    engine::detail::MergeRects(rects, 3);
    EXPECT_LE(rects.size(), 3u);
    for (const SDL_Rect& p : parts) {
        bool inside = false;
        // One merged rectangle has to hold the whole part. A part covered by two of them together
        // would not count.
        for (const SDL_Rect& r : rects)
            inside = inside ||
                     (p.x >= r.x && p.y >= r.y && p.x + p.w <= r.x + r.w && p.y + p.h <= r.y + r.h);
        EXPECT_TRUE(inside) << p.x << "," << p.y;
    }
}

// A software window drawing into a canvas of its own shows after each frame
// what the canvas holds, though only the changed parts are copied and sent.
TEST(Damage, WindowShowsEveryPartialFrame) {
    // Has to be set before the video subsystem starts, and lets the test run without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("damage", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        // Makes the target keep a canvas apart from the window, so that copying between them is
        // put to the test. The switch is static and matters while the target is made, so it goes
        // back on right afterwards.
        engine::RenderTarget::SetDrawIntoWindowSurface(false);
        auto target =
            engine::RenderTarget::ForWindow(window, false, &error, engine::RenderBackend::Software);
        engine::RenderTarget::SetDrawIntoWindowSurface(true);
        ASSERT_NE(target, nullptr) << error;
        ASSERT_NE(target->canvas(), SDL_GetWindowSurface(window));
        auto tex = engine::Texture::Create(8, 8, "damage");
        SDL_FillRect(tex->surface(), nullptr, 0xFF3060F0u);
        // The fill wrote to the surface directly, so the texture has to be told that its pixels
        // changed.
        tex->MarkDirty();
        for (int frame = 0; frame < 6; ++frame) {
            SCOPED_TRACE(frame);
            engine::Graphics::Begin(*target);
            engine::Graphics::ClearDevice(engine::Color{0.1f, 0.2f, 0.3f, 1});
            // Moves a little over the last frame's place, so the damage takes in both what is
            // uncovered and what is newly drawn.
            engine::Graphics::DrawTexture(*tex, {10.0f + frame * 9.5f, 20.0f + frame, 12, 10});
            engine::Graphics::FillRect({5, 50, 20.0f + frame * 3, 6}, engine::Color{1, 1, 0, 1});
            ASSERT_TRUE(engine::Graphics::End(true));
            target->Present();
            SDL_Surface* screen = SDL_GetWindowSurface(window);
            ASSERT_NE(screen, nullptr);
            // Converted to the canvas's format, so that pixels can be compared as whole numbers.
            engine::SurfacePtr shown(SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_ARGB8888, 0));
            // A pixel nothing draws on, marked after the first frame: later
            // frames leave it as it is, since they do not send it again.
            EXPECT_EQ(DifferentPixels(shown.get(), target->canvas(), 0xFFFFFFu), frame > 0 ? 1 : 0);
            if (frame == 0) {
                // Neither drawing gets here: the texture ends at x = 69.5 and the bar at 40 in the
                // last frame. If the whole window were sent again, the mark would be overwritten
                // and the count would fall to 0.
                SDL_Rect corner{kW - 1, kH - 1, 1, 1};
                SDL_FillRect(screen, &corner, SDL_MapRGB(screen->format, 255, 0, 255));
            }
        }
    }
    // The block above has ended, so the target and the texture are gone before their window.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Where the window's surface is laid out as a canvas, frames are drawn
// straight into it; when the window's size changes, SDL makes it a new
// surface and the canvas follows it, the frame then drawn whole.
TEST(Damage, WindowDrawsIntoItsOwnSurfaceAndFollowsItsSize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("direct", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        auto target =
            engine::RenderTarget::ForWindow(window, false, &error, engine::RenderBackend::Software);
        ASSERT_NE(target, nullptr) << error;
        // The two are one surface here, so drawing needs no copy into the window.
        EXPECT_EQ(target->canvas(), SDL_GetWindowSurface(window));
        auto tex = engine::Texture::Create(8, 8, "direct");
        SDL_FillRect(tex->surface(), nullptr, 0xFF3060F0u);
        tex->MarkDirty();
        // Draws the same commands into the window's target and into the fresh one, so a difference
        // can come only from what the targets kept.
        auto draw = [&](engine::RenderTarget& t, int frame) {
            engine::Graphics::Begin(t);
            engine::Graphics::ClearDevice(engine::Color{0.1f, 0.2f, 0.3f, 1});
            engine::Graphics::DrawTexture(*tex, {10.0f + frame * 9.5f, 20.0f + frame, 12, 10});
            engine::Graphics::FillRect({5, 50, 20.0f + frame * 3, 6}, engine::Color{1, 1, 0, 1});
            return engine::Graphics::End(true);
        };
        for (int frame = 0; frame < 6; ++frame) {
            SCOPED_TRACE(frame);
            // Grows to 120 x 62 for two frames and then goes back, so the canvas is both widened
            // and narrowed while the rasteriser remembers a frame of another size.
            if (frame == 2) SDL_SetWindowSize(window, kW + 24, kH - 10);
            if (frame == 4) SDL_SetWindowSize(window, kW, kH);
            // Comes after a change of size and before drawing, so that the frame goes into the
            // surface the window has now.
            target->PrepareFrame();
            ASSERT_TRUE(draw(*target, frame));
            target->Present();
            // Fetched anew for each frame, because a pointer from before a change of size is no
            // longer valid.
            SDL_Surface* screen = SDL_GetWindowSurface(window);
            ASSERT_NE(screen, nullptr);
            ASSERT_EQ(target->canvas(), screen);
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            ASSERT_EQ(screen->w, w);
            ASSERT_EQ(screen->h, h);
            // What the window shows is what a fresh target of its size draws.
            auto fresh = engine::RenderTarget::Offscreen(w, h, &error);
            ASSERT_NE(fresh, nullptr) << error;
            ASSERT_TRUE(draw(*fresh, frame));
            engine::SurfacePtr shown(SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_ARGB8888, 0));
            EXPECT_EQ(DifferentPixels(shown.get(), fresh->canvas(), 0xFFFFFFu), 0);
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A whole scene through the renderer: a frame drawn after others on the
// same target equals that frame drawn on a fresh one.
class DamageSceneTest : public testsupport::RenderTest {};

// The first pass draws six frames in a row on one target and keeps copies. The second draws each
// on a target of its own and compares the two.
TEST_F(DamageSceneTest, FramesAfterOthersEqualFreshFrames) {
    // Partly see-through, as is the toggled sprite, so a wrong redraw beneath them would show in
    // the blended colour.
    auto* moving = AddSprite({0.9f, 0.3f, 0.2f, 0.8f}, {-3, 1, 0}, 14, 9);
    auto* tinted = AddSprite({0.2f, 0.7f, 0.9f, 1}, {4, -2, 0}, 20, 20);
    auto* toggled = AddSprite({1, 1, 0.3f, 0.6f}, {1, 0, 0}, 30, 12);
    auto* back = AddSprite({0.3f, 0.3f, 0.3f, 1}, {0, -3, 0}, 160, 20);
    back->SetSortingOrder(-1);
    moving->SetSortingOrder(3);
    // Sets everything from k alone, without adding to the state before, so the second pass can
    // bring back each frame exactly.
    auto pose = [&](int k) {
        moving->transform().SetPosition({-6.0f + k * 1.37f, 1.0f + 0.3f * k, 0});
        moving->transform().SetRotation(k * 11.0f);
        tinted->SetColor({1, 1.0f - 0.15f * k, 1, 1});
        // Off in frames 1 and 4, so the sprite both disappears and comes back while frames follow
        // one another.
        toggled->SetEnabled(k % 3 != 1);
    };
    constexpr int kFrames = 6;
    std::vector<engine::SurfacePtr> kept;
    for (int k = 0; k < kFrames; ++k) {
        pose(k);
        render().DrawFrame();
        // A copy, since the next frame draws over the one before.
        kept.emplace_back(
            SDL_ConvertSurfaceFormat(render().lastFrame(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        std::string error;
        // A new target has no earlier frame to build on, so this frame is drawn whole.
        ASSERT_TRUE(render().UseOffscreenTarget(kW, kH, &error)) << error;
        pose(k);
        render().DrawFrame();
        engine::SurfacePtr fresh(
            SDL_ConvertSurfaceFormat(render().lastFrame(), SDL_PIXELFORMAT_ARGB8888, 0));
        EXPECT_EQ(DifferentPixels(kept[k].get(), fresh.get()), 0);
        if (k > 0) {
            // Neighbouring frames must differ, or a picture that never changed would pass the
            // comparison above.
            EXPECT_GT(DifferentPixels(kept[k].get(), kept[k - 1].get()), 0);
        }
    }
}

}  // namespace
