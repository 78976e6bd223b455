// Drawing: sorting, cameras, tint and culling, checked on the pixels that must
// differ between the cases.
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/files.h"
#include "engine/frame_pacer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/detail/soft_raster.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/trail_renderer.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/window.h"
#include "render_fixture.h"

using namespace engine;
using testsupport::Near;
using testsupport::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class RenderSorting : public testsupport::RenderTest {};

struct SortCase {
    const char* name;
    const char* redLayer;
    int redOrder;
    float redZ;
    const char* blueLayer;
    int blueOrder;
    float blueZ;
    bool redOnTop;
};

TEST_F(RenderSorting, LayerThenOrderThenDepthDecideWhatIsOnTop) {
    const SortCase cases[] = {
        {"layer beats order", "Foreground", -5, 0, "Default", 50, 0, true},
        {"back layer loses", "Background", 99, 0, "Default", 0, 0, false},
        {"higher order on top", "Default", 3, 0, "Default", 2, 0, true},
        {"lower order below", "Default", -1, 0, "Default", 0, 0, false},
        {"same order: nearer z on top", "Default", 0, -1, "Default", 0, 0, true},
        {"same order: farther z below", "Default", 0, 2, "Default", 0, 0, false},
        {"unknown layer sorts as Default", "NoSuchLayer", 1, 0, "Default", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* red = AddSprite(Color::red(), {0, 0, c.redZ});
        auto* blue = AddSprite(Color::blue(), {0.5f, 0, c.blueZ});
        red->SetSortingLayerName(c.redLayer);
        red->SetSortingOrder(c.redOrder);
        blue->SetSortingLayerName(c.blueLayer);
        blue->SetSortingOrder(c.blueOrder);
        Frames(1);
        // Where they overlap, the one on top shows; each alone shows itself.
        EXPECT_TRUE(Near(WorldPixel(0.2f, 0), c.redOnTop ? kRed : kBlue));
        EXPECT_TRUE(Near(WorldPixel(-0.4f, 0), kRed));
        EXPECT_TRUE(Near(WorldPixel(0.9f, 0), kBlue));
        GameObject::Destroy(red->gameObject());
        GameObject::Destroy(blue->gameObject());
        Frames(1);
    }
}

TEST_F(RenderSorting, ANewLayerListReordersWhatAlreadyDrew) {
    const auto saved = SortingLayer::layers();
    auto* red = AddSprite(Color::red(), {0, 0, 0});
    auto* blue = AddSprite(Color::blue(), {0.5f, 0, 0});
    red->SetSortingLayerName("Scrap");
    auto* group = blue->gameObject()->AddComponent<SortingGroup>();
    group->SetSortingLayerName("Trail");
    blue->SetSortingLayerName("Scrap");
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), kBlue));
    // The group's layer now sorts behind the sprite's.
    SortingLayer::SetLayers({"Default", "Trail", "Scrap"});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), kRed));
    // Renamed: the sprite sorts behind the group again.
    red->SetSortingLayerName("Default");
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), kBlue));
    SortingLayer::SetLayers(saved);
}

TEST_F(RenderSorting, SortingGroupDrawsItsChildrenAsOneUnitAtItsOrder) {
    // A tank: body (order 0) and turret (order 1) under a group of order 100.
    auto* tank = GameObject::Create("tank");
    auto* group = tank->AddComponent<SortingGroup>();
    group->SetSortingOrder(100);
    auto* body = GameObject::Create("body", tank);
    body->AddComponent<SpriteRenderer>(testsupport::SolidSprite(Color::red()));
    auto* turret = GameObject::Create("turret", tank);
    turret->transform().SetLocalPosition({0.5f, 0, 0});
    turret->AddComponent<SpriteRenderer>(testsupport::SolidSprite(Color::green()))
        ->SetSortingOrder(1);
    // A lone sprite (2 units wide, over the body and half the turret) whose
    // own order (50) beats the children's but not the group's.
    auto* other = AddSprite(Color::blue(), {-0.5f, 0, 0}, 20, 10);
    other->SetSortingOrder(50);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(-0.2f, 0), kRed));                 // group above the lone sprite
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), Rgba{0, 255, 0, 255}));  // inside: turret over body

    group->SetSortingOrder(10);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(-0.2f, 0), kBlue));  // the whole group went below
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), kBlue));
    EXPECT_TRUE(Near(WorldPixel(0.9f, 0), Rgba{0, 255, 0, 255}));

    // Without the group the children sort on their own: the turret (1) rises
    // above the lone sprite (0), the body (0, older) stays below it.
    group->SetEnabled(false);
    other->SetSortingOrder(0);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0.2f, 0), Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(Near(WorldPixel(-0.2f, 0), kBlue));
}

TEST_F(RenderSorting, APartLeavingOrJoiningAGroupSortsByItsNewUnit) {
    // A part under a group of order 100, over a lone sprite of order 50.
    auto* tank = GameObject::Create("tank");
    auto* group = tank->AddComponent<SortingGroup>();
    group->SetSortingOrder(100);
    auto* part = GameObject::Create("part", tank);
    part->AddComponent<SpriteRenderer>(testsupport::SolidSprite(Color::red()));
    AddSprite(Color::blue(), {0, 0, 0})->SetSortingOrder(50);
    auto redOnTop = [&] {
        Frames(1);
        return Near(WorldPixel(0, 0), kRed);
    };
    EXPECT_TRUE(redOnTop());
    EXPECT_TRUE(redOnTop());
    // Knocked off (a scrap): its own order 0 now.
    part->transform().SetParent(nullptr);
    EXPECT_FALSE(redOnTop());
    part->transform().SetParent(&tank->transform());
    EXPECT_TRUE(redOnTop());
    // Under a plain object in between.
    auto* mount = GameObject::Create("mount", tank);
    part->transform().SetParent(&mount->transform());
    EXPECT_TRUE(redOnTop());
    group->SetEnabled(false);
    EXPECT_FALSE(redOnTop());
    mount->AddComponent<SortingGroup>()->SetSortingOrder(60);
    EXPECT_TRUE(redOnTop());
    GameObject::Destroy(mount->GetComponent<SortingGroup>());
    Frames(1);  // a destroyed component goes at the end of the frame
    EXPECT_FALSE(redOnTop());
}

class RenderCamera : public testsupport::RenderTest {};

TEST_F(RenderCamera, PositionAndSizeMoveAndScaleThePicture) {
    AddSprite(Color::red(), {2, 1, 0});  // 1 x 1 unit square
    Frames(1);
    // 10 px per unit, origin at the centre (80, 45).
    EXPECT_TRUE(Near(Pixel(100, 55), kRed));
    EXPECT_TRUE(Near(Pixel(80, 45), kBlack));
    EXPECT_TRUE(Near(Pixel(107, 55), kBlack));

    cameraObject->transform().SetPosition({2, 1, -10});
    Frames(1);
    EXPECT_TRUE(Near(Pixel(80, 45), kRed));
    EXPECT_TRUE(Near(Pixel(100, 55), kBlack));

    camera->SetOrthographicSize(2.25f);  // zoom in twice: the square is 20 px wide
    Frames(1);
    EXPECT_TRUE(Near(Pixel(71, 36), kRed));
    EXPECT_TRUE(Near(Pixel(88, 53), kRed));
    EXPECT_TRUE(Near(Pixel(93, 45), kBlack));
}

TEST_F(RenderCamera, PointConversionsRoundTrip) {
    cameraObject->transform().SetPosition({3, -2, -10});
    camera->SetOrthographicSize(3);
    const Vector3 worlds[] = {{3, -2, 0}, {0, 0, 5}, {-7.5f, 4.25f, 1}};
    for (auto w : worlds) {
        Vector3 v = camera->WorldToViewportPoint(w);
        Vector3 back = camera->ViewportToWorldPoint(v);
        EXPECT_NEAR(back.x, w.x, 1e-4);
        EXPECT_NEAR(back.y, w.y, 1e-4);
        EXPECT_NEAR(v.z, w.z + 10, 1e-4);
        Vector3 s = camera->WorldToScreenPoint(w);
        Vector3 back2 = camera->ScreenToWorldPoint(s);
        EXPECT_NEAR(back2.x, w.x, 1e-3);
        EXPECT_NEAR(back2.y, w.y, 1e-3);
    }
    Vector3 centre = camera->WorldToViewportPoint({3, -2, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5);
    // The top edge is orthographicSize above the centre.
    EXPECT_NEAR(camera->WorldToViewportPoint({3, 1, 0}).y, 1.0f, 1e-5);
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(RenderCamera, CullingMaskAndDepthOrderDecideWhatEachCameraShows) {
    auto* onLayer8 = AddSprite(Color::red(), {0, 0, 0});
    onLayer8->gameObject()->SetLayer(8);
    camera->SetCullingMask(~(1u << 8));
    // A second camera drawn after the first, showing only layer 8, in the
    // right half of the screen, without clearing.
    auto* second = GameObject::Create("overlay camera")->AddComponent<Camera>();
    second->SetDepth(1);
    second->SetCullingMask(1u << 8);
    second->SetClearFlags(CameraClearFlags::Nothing);
    second->SetOrthographicSize(4.5f);
    second->SetRect({0.5f, 0, 0.5f, 1});
    second->transform().SetPosition({4, 0, 0});  // half the width: same scale
    Frames(1);
    EXPECT_TRUE(Near(Pixel(76, 45), kBlack));  // the main camera skips layer 8
    // The second camera's centre (120, 45) shows its world point (4, 0);
    // the sprite at 0 is at the left edge of its viewport, clipped there.
    EXPECT_TRUE(Near(Pixel(82, 45), kRed));
    EXPECT_TRUE(Near(Pixel(78, 45), kBlack));
}

class RenderTint : public testsupport::RenderTest {};

TEST_F(RenderTint, TintMultipliesAndAlphaBlendsOverWhatIsBelow) {
    camera->SetBackgroundColor(Color::blue());
    auto* s = AddSprite(Color::white(), {0, 0, 0});
    s->SetColor({1, 1, 0, 1});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), Rgba{255, 255, 0, 255}));
    s->SetColor({1, 0, 0, 0.5f});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), Rgba{128, 0, 127, 255}, 8));
    s->SetColor({1, 0, 0, 0});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), kBlue));
    s->SetColor(Color::white());
    s->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), kBlue));
}

TEST_F(RenderTint, FlipAndNegativeScaleMirrorAboutTheOrigin) {
    // A 2 x 1 sprite pivoted at its left edge.
    auto tex = testsupport::SolidSprite(Color::red(), 20, 10)->texture();
    auto* o = GameObject::Create("arm");
    auto* r = o->AddComponent<SpriteRenderer>(Sprite::Create(tex, {0, 0.5f}, 10));
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(1.5f, 0), kRed));
    EXPECT_TRUE(Near(WorldPixel(-1.5f, 0), kBlack));
    r->SetFlipX(true);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(-1.5f, 0), kRed));
    EXPECT_TRUE(Near(WorldPixel(1.5f, 0), kBlack));
    r->SetFlipX(false);
    o->transform().SetLocalScale({-1, 1, 1});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(-1.5f, 0), kRed));
    o->transform().SetLocalScale({1, 1, 1});
    o->transform().SetRotation(90);
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 1.5f), kRed));
    EXPECT_TRUE(Near(WorldPixel(1.5f, 0), kBlack));
}

TEST_F(RenderTint, ASpriteDrawnAgainShowsItsNewSpriteAndPixels) {
    auto* r = AddSprite(Color::red(), {0, 0, 0});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), kRed));
    // Another sprite, then the same texture painted over, then the camera moved.
    r->SetSprite(testsupport::SolidSprite(Color::blue(), 40, 10));
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(1.5f, 0), kBlue));
    SDL_Surface* pixels = r->sprite()->texture()->surface();
    SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 0, 255, 0, 255));
    r->sprite()->texture()->MarkDirty();
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(1.5f, 0), Rgba{0, 255, 0, 255}));
    cameraObject->transform().SetPosition({3, 0, -10});
    Frames(1);
    // 3 units (30 px) to the right: its right end leaves pixel 95, its left reaches 35.
    EXPECT_TRUE(Near(Pixel(kW / 2 + 15, kH / 2), kBlack));
    EXPECT_TRUE(Near(Pixel(kW / 2 - 45, kH / 2), Rgba{0, 255, 0, 255}));
}

class RenderCapture : public testsupport::EngineTest {};

TEST_F(RenderCapture, HeadlessScreenshotDrawsThatFrameOffscreen) {
    GameObject::Create("cam")->AddComponent<Camera>()->SetBackgroundColor(Color::green());
    auto path = dataDir() / "shot.png";
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(path));
    ScreenCapture::CaptureScreenshot(path);
    Frames(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    SDL_Surface* img = IMG_Load(path.string().c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, Screen::width());
    EXPECT_EQ(img->h, Screen::height());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<Uint32*>(rgba->pixels)[10], rgba->format, &r, &g, &b);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(r, 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
}

TEST_F(RenderCapture, UnwritablePathIsReportedAndLeavesNothing) {
    GameObject::Create("cam")->AddComponent<Camera>();
    LogCapture log;
    auto path = dataDir() / "missing-folder" / "shot.png";
    ScreenCapture::CaptureScreenshot(path);
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.Contains("screenshot: cannot write"));
}

TEST_F(RenderCapture, WindowUnderTheDummyDriverDrawsWithTheSoftwareRenderer) {
    auto& window = eng().GetSystem<Window>();
    std::string error;
    ASSERT_TRUE(window.Open("test", 320, 180, &error)) << error;
    ASSERT_NE(window.renderTarget(), nullptr);
    EXPECT_EQ(Screen::width(), 320);
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetBackgroundColor(Color::red());
    auto& rs = eng().GetSystem<RenderSystem>();
    rs.KeepLastFrame(true);
    Frames(1);
    ASSERT_NE(rs.lastFrame(), nullptr);
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<Uint32*>(rs.lastFrame()->pixels)[0], rs.lastFrame()->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(b, 0);
}

// A Mesa CPU rasteriser behind SDL's "accelerated" renderer is no GPU; the
// setting picks a backend and anything unknown falls back to choosing.
TEST(RenderBackendChoice, CpuRasterisersAreToldFromRealGpus) {
    for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa softpipe",
                             "Software Rasterizer swrast", "LLVMPIPE"})
        EXPECT_TRUE(IsSoftwareGlRenderer(soft)) << soft;
    for (const char* gpu : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
                            "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""})
        EXPECT_FALSE(IsSoftwareGlRenderer(gpu)) << gpu;
    EXPECT_EQ(ParseRenderBackend("gpu"), RenderBackend::Gpu);
    EXPECT_EQ(ParseRenderBackend("software"), RenderBackend::Software);
    EXPECT_EQ(ParseRenderBackend("auto"), RenderBackend::Auto);
    EXPECT_EQ(ParseRenderBackend("vulkan"), RenderBackend::Auto);
}

TEST_F(RenderCapture, SoftwareBackendSettingDrawsTheWindowOurselves) {
    ASSERT_TRUE(Settings::Set("render.backend", "software"));
    LogCapture log;
    auto& window = eng().GetSystem<Window>();
    std::string error;
    ASSERT_TRUE(window.Open("test", 320, 180, &error)) << error;
    ASSERT_NE(window.renderTarget(), nullptr);
    EXPECT_NE(window.renderTarget()->canvas(), nullptr);
    EXPECT_FALSE(window.renderTarget()->hasVsync());
    EXPECT_TRUE(log.Contains("render: drawing with software"));
    Settings::Set("render.backend", "auto");
}

class RenderOverlay : public testsupport::RenderTest {};

TEST_F(RenderOverlay, OverlaysDrawInOrderOverTheCamerasAndHonourClipRects) {
    AddSprite(Color::red(), {0, 0, 0}, 160, 90);
    std::vector<int> calls;
    render().AddOverlay(5, [&] {
        calls.push_back(5);
        Graphics::FillRect({10, 10, 20, 20}, Color::green());
    });
    int id = render().AddOverlay(1, [&] {
        calls.push_back(1);
        Graphics::FillRect({0, 0, 40, 40}, Color::blue());
        Graphics::PushClipRect({100, 0, 10, 90});
        Graphics::FillRect({90, 40, 30, 10}, Color::white());
        Graphics::PopClipRect();
    });
    Frames(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 5}));
    EXPECT_TRUE(Near(Pixel(15, 15), Rgba{0, 255, 0, 255}));  // later overlay on top
    EXPECT_TRUE(Near(Pixel(35, 35), kBlue));
    EXPECT_TRUE(Near(Pixel(60, 60), kRed));
    EXPECT_TRUE(Near(Pixel(105, 45), Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(95, 45), kRed));  // clipped away
    EXPECT_TRUE(Near(Pixel(115, 45), kRed));
    render().RemoveOverlay(id);
    calls.clear();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<int>{5}));
    EXPECT_TRUE(Near(Pixel(35, 35), kRed));
}

}  // namespace

namespace {

TEST(TextureDecode, PicturesFromOutsideAreCheckedBeforeDecoding) {
    testsupport::TempDir dir;
    auto tex = testsupport::SolidSprite(Color::red(), 8, 4)->texture();
    auto path = dir.path() / "photo.png";
    std::string error;
    ASSERT_TRUE(SavePng(tex->surface(), path, &error)) << error;
    std::string bytes = *Files::Read(path);
    auto decoded = Texture::Decode(bytes, 64, "photo");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 8);
    EXPECT_EQ(decoded->height(), 4);

    LogCapture log;
    EXPECT_EQ(Texture::Decode(bytes, 6, "photo"), nullptr);  // wider than allowed
    std::string huge = bytes;
    huge[16] = 0x7f;  // the header now claims a picture two billion pixels wide
    EXPECT_EQ(Texture::Decode(huge, 2048, "bomb"), nullptr);
    EXPECT_EQ(Texture::Decode("GIF89a not really", 2048, "gif"), nullptr);
    EXPECT_EQ(Texture::Decode("", 2048, "empty"), nullptr);
    EXPECT_TRUE(log.Contains("not a PNG or JPEG"));
}

}  // namespace

namespace {

// Frames start one period apart; a late frame starts at once, and a loop
// far behind starts afresh rather than rushing frames to catch up.
TEST(FramePacerTiming, BooksEachFrameOnePeriodAfterTheLast) {
    FramePacer pacer(50);  // 20 ms
    EXPECT_DOUBLE_EQ(pacer.period(), 0.02);
    struct Step {
        double now, wait;
    };
    const Step steps[] = {
        {1.000, 0.020},  // the first frame books the next at 1.020
        {1.005, 0.035},  // a quick frame waits for its slot at 1.040
        {1.050, 0.010},  // a bit late: the slot at 1.060 holds
        {1.075, 0.005},  // slot 1.080
        {1.200, 0.000},  // far behind: start afresh from now
        {1.210, 0.010},  // slot 1.220
    };
    for (const auto& s : steps) EXPECT_NEAR(pacer.Next(s.now), s.wait, 1e-9) << s.now;
    EXPECT_DOUBLE_EQ(FramePacer(0).period(), 1.0 / 60);
}

// A window drawn in software presents a frame only when its picture differs
// from the one on screen: anything that moves or changes is drawn, a still
// screen is not.
TEST_F(RenderCapture, StillWindowIsNotRedrawnUntilSomethingChanges) {
    ASSERT_TRUE(Settings::Set("render.backend", "software"));
    auto& window = eng().GetSystem<Window>();
    std::string error;
    ASSERT_TRUE(window.Open("test", 320, 180, &error)) << error;
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetOrthographicSize(4.5f);
    cam->SetBackgroundColor(Color::black());
    auto* sprite = GameObject::Create("s")->AddComponent<SpriteRenderer>(
        testsupport::SolidSprite(Color::red()));
    auto& rs = eng().GetSystem<RenderSystem>();
    auto presented = [&] {
        Frames(1);
        return rs.lastFramePresented();
    };
    auto pixel = [&](int x, int y) {
        SDL_Surface* c = window.renderTarget()->canvas();
        return static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x] & 0xFFFFFFu;
    };
    EXPECT_TRUE(presented());
    EXPECT_FALSE(presented());
    EXPECT_FALSE(presented());
    EXPECT_EQ(pixel(160, 90), 0xFF0000u);

    sprite->transform().SetPosition({3, 0, 0});
    EXPECT_TRUE(presented());
    EXPECT_EQ(pixel(160, 90), 0u);
    EXPECT_FALSE(presented());

    sprite->SetColor({0.5f, 1, 1, 1});
    EXPECT_TRUE(presented());
    EXPECT_NEAR(static_cast<int>(pixel(220, 90) >> 16), 128, 1);

    // New pixels in the same texture.
    sprite->SetColor(Color::white());
    Texture& tex = *sprite->sprite()->texture();
    SDL_FillRect(tex.surface(), nullptr, SDL_MapRGBA(tex.surface()->format, 0, 0, 255, 255));
    tex.MarkDirty();
    EXPECT_TRUE(presented());
    EXPECT_EQ(pixel(220, 90), 0x0000FFu);
    EXPECT_FALSE(presented());

    // The background's colour, then the viewport (a clip and a fill).
    cam->SetBackgroundColor(Color::green());
    EXPECT_TRUE(presented());
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
    EXPECT_FALSE(presented());
    cam->SetRect({0.5f, 0, 0.5f, 1});
    EXPECT_TRUE(presented());
    EXPECT_FALSE(presented());

    rs.RequestRedraw();
    EXPECT_TRUE(presented());
    rs.RequestCapture(dataDir() / "shot.png");
    EXPECT_TRUE(presented());
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "shot.png"));
}

}  // namespace

namespace {

// The fast paths (four pixels at a time, nothing drawn under a later opaque
// layer) must give the very same picture as drawing every pixel one at a
// time: opaque, clear and half-clear texels, tints, gradients, odd widths
// that leave one to three pixels at the end of a row, layers that hide
// others wholly or in part.
class RenderFastPaths : public testsupport::RenderTest {
  protected:
    // The scene drawn the fast way and the portable way, on one thread and
    // on all, must match pixel for pixel. Each is drawn over a scribbled
    // canvas, so a layer left out where it shows cannot hide behind the
    // picture the frame before left.
    void ExpectSameAsPortable() {
        auto frame = [&](bool fast) {
            detail::SoftRaster::SetFastPaths(fast);
            if (RenderTarget* target = render().target(); target && target->canvas())
                SDL_FillRect(target->canvas(), nullptr, 0xFFFF00FFu);
            render().RequestRedraw();
            render().DrawFrame();
            detail::SoftRaster::SetFastPaths(true);
            return SurfacePtr(
                SDL_ConvertSurfaceFormat(render().lastFrame(), SDL_PIXELFORMAT_ARGB8888, 0));
        };
        Frames(1);
        for (int threads : {1, 0}) {
            detail::SoftRaster::SetThreadLimit(threads);
            SurfacePtr fast = frame(true), portable = frame(false);
            detail::SoftRaster::SetThreadLimit(0);
            ASSERT_TRUE(fast && portable);
            int differ = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    auto at = [&](SDL_Surface* f) {
                        return static_cast<Uint32*>(f->pixels)[y * (f->pitch / 4) + x];
                    };
                    differ += at(fast.get()) != at(portable.get());
                }
            EXPECT_EQ(differ, 0) << "threads " << threads;
        }
    }
};

TEST_F(RenderFastPaths, GiveTheSamePixelsAsThePortablePath) {
    Random::InitState(5);
    camera->SetBackgroundColor({0.3f, 0.5f, 0.9f, 1});
    // A texture with every kind of texel: opaque, clear and in between.
    auto tex = Texture::Create(13, 7, "mixed");
    SDL_Surface* s = tex->surface();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            Uint8 a = static_cast<Uint8>((x * 37 + y * 91) % 5 == 0 ? 0
                                         : (x + y) % 3 == 0         ? 255
                                                                    : x * 19);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(
                s->format, static_cast<Uint8>(x * 20), static_cast<Uint8>(y * 30), 200, a);
        }
    tex->MarkDirty();
    auto mixed = Sprite::Create(tex, {0.5f, 0.5f}, 3);
    for (int i = 0; i < 40; ++i) {
        auto* o = GameObject::Create("part");
        o->transform().SetPosition({Random::Range(-8.0f, 8.0f), Random::Range(-4.5f, 4.5f), 0});
        o->transform().SetRotation(Random::Range(0.0f, 360.0f));
        float k = Random::Range(0.3f, 2.5f);
        o->transform().SetLocalScale({k, k * Random::Range(0.5f, 1.5f), 1});
        auto* r = o->AddComponent<SpriteRenderer>(
            i % 4 == 0 ? testsupport::SolidSprite({0.9f, 0.2f, 0.1f, 1}, 7, 5) : mixed);
        r->SetSortingOrder(i);
        if (i % 3 == 0)
            r->SetColor({Random::Range(0.0f, 1.0f), 0.7f, 0.4f, Random::Range(0.2f, 1.0f)});
        if (i % 7 == 0) r->SetColor({0.5f, 0.9f, 1, 1});  // tinted but opaque: hides what is below
    }
    auto* trail = GameObject::Create("trail")->AddComponent<TrailRenderer>();
    trail->SetTime(100);
    trail->SetWidth(0.6f, 0.1f);
    trail->SetColors(Color{1, 1, 0.8f, 0.9f}, Color{1, 0, 1, 0});
    trail->SetMinVertexDistance(0);
    for (int k = 0; k < 12; ++k) {
        trail->transform().SetPosition({-7 + k * 1.1f, std::sin(k * 0.7f) * 3, 0});
        trail->LateUpdate();
    }
    // A ground-like mesh of thin columns (drawn row by row as one run), its
    // texture repeating, half hidden by an opaque sprite, and its mirror
    // image; and a batch of overlapping quads, as particles are.
    auto* ground = GameObject::Create("ground")->AddComponent<MeshRenderer>();
    ground->SetTexture(tex);
    ground->SetColor({1, 0.8f, 0.6f, 0.9f});
    std::vector<Vector3> gv;
    std::vector<Vector2> guv;
    std::vector<int> gt;
    for (int i = 0; i <= 60; ++i) {
        float x = -8 + i * 16.0f / 60;
        gv.push_back({x, -1 + std::sin(x * 1.7f) * 1.5f, 0});
        gv.push_back({x, -4.5f, 0});
        guv.push_back({x * 0.7f, 1});
        guv.push_back({x * 0.7f, 0});
        if (i > 0) gt.insert(gt.end(), {2 * i - 2, 2 * i - 1, 2 * i, 2 * i - 1, 2 * i + 1, 2 * i});
    }
    ground->mesh().SetVertices(gv);
    ground->mesh().SetUVs(guv);
    ground->mesh().SetTriangles(gt);
    ground->SetSortingOrder(20);
    // The same mesh mirrored, higher up: its columns run right to left.
    auto* mirrored = GameObject::Create("mirrored")->AddComponent<MeshRenderer>();
    mirrored->SetTexture(tex);
    mirrored->SetColor({0.7f, 1, 0.9f, 1});
    mirrored->mesh().SetVertices(gv);
    mirrored->mesh().SetUVs(guv);
    mirrored->mesh().SetTriangles(gt);
    mirrored->transform().SetPosition({0.5f, 3, 0});
    mirrored->transform().SetLocalScale({-1, 0.6f, 1});
    mirrored->SetSortingOrder(19);
    auto* cover = AddSprite({0.2f, 0.6f, 0.3f, 1}, {3, -3, 0}, 30, 20);
    cover->SetSortingOrder(21);
    auto* sparks = GameObject::Create("sparks")->AddComponent<ParticleSystem>();
    sparks->main().maxParticles = 60;
    sparks->main().startLifetime = 100;
    sparks->main().startSize = ParticleRange(0.3f, 1.5f);
    sparks->main().startColor = Color{1, 0.6f, 0.2f, 0.7f};
    sparks->main().startSpeed = 0;
    sparks->emission().rateOverTime = 0;
    sparks->shape().radius = 3;
    sparks->SetSortingOrder(22);
    sparks->Emit(60);
    sparks->Simulate(0);
    ExpectSameAsPortable();
}

// Opaque meshes hide what is under them: a ground of steep columns running
// past the canvas's sides, its mirror image, and a scatter of triangles whose
// pieces on a row lie apart, over sprites of every kind. Nothing they do not
// cover may go missing.
TEST_F(RenderFastPaths, OpaqueMeshesGiveTheSamePixelsAsThePortablePath) {
    Random::InitState(9);
    camera->SetBackgroundColor({0.3f, 0.5f, 0.9f, 1});
    auto tex = Texture::Create(11, 5, "opaque");
    SDL_Surface* s = tex->surface();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 23), static_cast<Uint8>(y * 50),
                            static_cast<Uint8>(90 + x * 7), 255);
    tex->MarkDirty();
    for (int i = 0; i < 30; ++i) {
        auto* o = AddSprite({Random::Range(0.0f, 1.0f), 0.4f, 0.7f, i % 3 ? 0.6f : 1.0f},
                            {Random::Range(-8.0f, 8.0f), Random::Range(-4.5f, 4.5f), 0}, 12, 9);
        o->transform().SetRotation(Random::Range(0.0f, 360.0f));
        o->SetSortingOrder(i);
    }
    auto mesh = [&](const char* name, const std::vector<Vector3>& v, const std::vector<int>& t,
                    int order) {
        auto* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        r->SetTexture(tex);
        std::vector<Vector2> uv;
        for (const Vector3& p : v) uv.push_back({p.x * 0.3f, p.y * 0.2f});
        r->mesh().SetVertices(v);
        r->mesh().SetUVs(uv);
        r->mesh().SetTriangles(t);
        r->SetSortingOrder(order);
        return r;
    };
    std::vector<Vector3> gv;
    std::vector<int> gt;
    for (int i = 0; i <= 50; ++i) {
        float x = -10 + i * 20.0f / 50;
        gv.push_back({x, -1 + std::sin(x * 2.3f) * 2.5f, 0});
        gv.push_back({x, -5, 0});
        if (i > 0) gt.insert(gt.end(), {2 * i - 2, 2 * i - 1, 2 * i, 2 * i - 1, 2 * i + 1, 2 * i});
    }
    gt.insert(gt.begin() + 30, {4, 4, 5});  // no area
    gt.insert(gt.begin() + 60, {0, 2, 4});  // a sliver along the bottom
    mesh("ground", gv, gt, 40);
    auto* mirrored = mesh("mirrored", gv, gt, 41);
    mirrored->transform().SetPosition({0.3f, 4, 0});
    mirrored->transform().SetLocalScale({-1, 0.3f, 1});
    std::vector<Vector3> sv;
    std::vector<int> st;
    for (int i = 0; i < 24; ++i) {
        Vector3 c{Random::Range(-9.0f, 9.0f), Random::Range(-5.0f, 5.0f), 0};
        for (int k = 0; k < 3; ++k) {
            st.push_back(static_cast<int>(sv.size()));
            sv.push_back({c.x + Random::Range(-0.8f, 0.8f), c.y + Random::Range(-1.2f, 1.2f), 0});
        }
    }
    mesh("scatter", sv, st, 42);
    AddSprite({1, 0.9f, 0.2f, 0.5f}, {1, 0, 0}, 40, 30)->SetSortingOrder(50);
    ExpectSameAsPortable();
}

}  // namespace

namespace {

// Large upright sprites skip their clear stretches and draw a texel that
// spans many pixels as one colour: the pixels must still be those of the
// portable path, mirrored or not, tinted or not, filtered or not, cut by the
// canvas's sides and by an opaque layer above.
TEST_F(RenderFastPaths, UprightLargeSpritesGiveTheSamePixelsAsThePortablePath) {
    struct Case {
        const char* name;
        int tw, th;
        FilterMode filter;
        float pixelsPerUnit;  // 10 px a unit on screen: 1 gives 10 px a texel
        float flipX;
        Color tint;
        Vector3 at;
    };
    const Color white = Color::white(), tint = {0.5f, 0.8f, 1, 0.7f};
    const Case cases[] = {
        {"crisp, 10 px a texel", 15, 8, FilterMode::Point, 1.0f, 1, white, {0, 0, 0}},
        {"crisp, mirrored", 15, 8, FilterMode::Point, 1.0f, -1, white, {0.37f, 0.21f, 0}},
        {"crisp, tinted", 15, 8, FilterMode::Point, 1.0f, 1, tint, {0.1f, 0, 0}},
        {"crisp, 5 px a texel", 30, 16, FilterMode::Point, 2.0f, -1, white, {-0.3f, 0, 0}},
        {"crisp, past the sides", 15, 8, FilterMode::Point, 0.8f, 1, white, {3.3f, 1.7f, 0}},
        {"smooth, 10 px a texel", 15, 8, FilterMode::Bilinear, 1.0f, 1, white, {0.2f, 0, 0}},
        {"smooth, mirrored, tinted",
         30,
         16,
         FilterMode::Bilinear,
         1.3f,
         -1,
         tint,
         {-0.45f, 0.3f, 0}},
        {"smooth, its own size", 150, 80, FilterMode::Bilinear, 10.0f, 1, white, {0, 0, 0}},
    };
    camera->SetBackgroundColor({0.3f, 0.5f, 0.9f, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear stretches of several lengths on every row, opaque and
        // half-clear texels between, a clear row and an opaque one.
        auto tex = Texture::Create(c.tw, c.th, "stretches");
        SDL_Surface* s = tex->surface();
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x) {
                Uint8 a = y == 2                     ? 0
                          : y == 5                   ? 255
                          : (x * 7 + y * 3) % 11 < 4 ? 0
                          : (x + y) % 4 == 0         ? 120
                                                     : 255;
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(
                    s->format, static_cast<Uint8>(x * 17), static_cast<Uint8>(200 - y * 10), 90, a);
            }
        tex->MarkDirty();
        tex->SetFilterMode(c.filter);
        auto* o = GameObject::Create("backdrop");
        o->transform().SetPosition(c.at);
        o->transform().SetLocalScale({c.flipX, 1, 1});
        auto* r =
            o->AddComponent<SpriteRenderer>(Sprite::Create(tex, {0.5f, 0.5f}, c.pixelsPerUnit));
        r->SetColor(c.tint);
        auto* cover = AddSprite({0.2f, 0.6f, 0.3f, 1}, {-5.5f, -2.5f, 0}, 30, 20);
        cover->SetSortingOrder(1);
        ExpectSameAsPortable();
        GameObject::Destroy(o);
        GameObject::Destroy(cover->gameObject());
        Frames(1);
    }
}

}  // namespace

namespace {

// Rows are blended in groups of pixels, the last short group cut to the
// row's end and, near the canvas's right side, drawn in smaller groups: rows
// of every length ending at every pixel, untinted, tinted and untextured,
// their texels clamped at the texture's sides, over a canvas of every alpha,
// must give the pixels of the portable path, whether drawn as a mesh (many
// columns) or triangle by triangle (few).
TEST_F(RenderFastPaths, RowsOfEveryLengthGiveTheSamePixelsAsThePortablePath) {
    struct Case {
        const char* name;
        bool textured;
        SDL_Color tint;
        float left;   // the mesh's left side; the right one lies past the canvas
        int columns;  // two triangles each
    };
    const Case cases[] = {
        {"untinted", true, {255, 255, 255, 255}, 3.3f, 12},
        {"tinted, half clear", true, {255, 200, 150, 230}, 40.6f, 12},
        {"tinted, opaque", true, {130, 230, 255, 255}, 17.45f, 12},
        {"untextured, half clear", false, {90, 200, 40, 140}, 9.8f, 12},
        {"few triangles, untinted", true, {255, 255, 255, 255}, 6.1f, 2},
        {"few triangles, tinted", true, {255, 200, 150, 230}, 21.7f, 3},
        {"few triangles, untextured", false, {90, 200, 40, 140}, 0.35f, 2},
    };
    constexpr int w = 160, h = 72;
    using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
    auto make = [](int sw, int sh) {
        return Surface(SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888),
                       SDL_FreeSurface);
    };
    auto at = [](SDL_Surface* s, int x, int y) -> Uint32& {
        return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    // Opaque, clear and in-between texels.
    std::shared_ptr<SDL_Surface> tex(make(13, 7).release(), SDL_FreeSurface);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            Uint32 a = (x * 37 + y * 91) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 255 : x * 19;
            at(tex.get(), x, y) = (a << 24) | (x * 20u << 16) | (y * 30u << 8) | 200u;
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Columns whose lower side rises to the right: each row ends a pixel
        // or two further right than the one below, past the canvas's side at
        // the top.
        const float right = w + 12.5f, top = 1.5f, bottom = h - 0.5f;
        std::vector<SDL_Vertex> v;
        std::vector<int> tri;
        for (int i = 0; i <= c.columns; ++i) {
            // Texture coordinates past 1: clamped to the texture's last column.
            const float x = c.left + (right - c.left) * i / c.columns, u = x / 9.0f;
            v.push_back({{x, top}, c.tint, {u, 0}});
            v.push_back({{x, bottom - (bottom - top - 4) * i / c.columns}, c.tint, {u, 1}});
            if (i > 0)
                tri.insert(tri.end(), {2 * i - 2, 2 * i - 1, 2 * i, 2 * i - 1, 2 * i + 1, 2 * i});
        }
        auto draw = [&](bool fast, int threads) {
            Surface canvas = make(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    at(canvas.get(), x, y) = (static_cast<Uint32>(x * 7 + y * 3) % 256 << 24) |
                                             (x * 5u % 256 << 16) | (y * 11u % 256 << 8) | 77u;
            detail::SoftRaster::SetFastPaths(fast);
            detail::SoftRaster::SetThreadLimit(threads);
            detail::SoftRaster raster;
            raster.Begin(canvas.get());
            raster.Triangles(c.textured ? tex : nullptr, 1, v.data(), static_cast<int>(v.size()),
                             tri.data(), static_cast<int>(tri.size()));
            raster.Finish();
            detail::SoftRaster::SetFastPaths(true);
            detail::SoftRaster::SetThreadLimit(0);
            return canvas;
        };
        Surface portable = draw(false, 1);
        for (int threads : {1, 0}) {
            Surface fast = draw(true, threads);
            int differ = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differ += at(fast.get(), x, y) != at(portable.get(), x, y);
            EXPECT_EQ(differ, 0) << "threads " << threads;
        }
    }
}

}  // namespace

namespace {

// Under a frame budget the rasteriser calls in threads while frames run over
// it and lets them go once frames fit easily; without one it uses them all.
// The picture is the same whichever number draws it.
TEST_F(RenderFastPaths, FrameBudgetDecidesHowManyThreadsDraw) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
    camera->SetBackgroundColor({0.3f, 0.5f, 0.9f, 1});
    for (int i = 0; i < 12; ++i)
        AddSprite({0.1f * i, 0.5f, 0.9f, 0.6f}, {-7.0f + i * 1.3f, std::sin(i * 0.9f) * 3, 0}, 30,
                  20);
    std::string error;
    ASSERT_TRUE(render().UseOffscreenTarget(320, 180, &error)) << error;
    auto frame = [&] {
        render().DrawFrame();
        return SurfacePtr(
            SDL_ConvertSurfaceFormat(render().lastFrame(), SDL_PIXELFORMAT_ARGB8888, 0));
    };
    // The same frame again and again, drawn whole each time; the defaults
    // come back however the test ends.
    struct Defaults {
        ~Defaults() {
            detail::SoftRaster::SetFrameBudget(0);
            detail::SoftRaster::SetPartialRedraw(true);
        }
    } defaults;
    detail::SoftRaster::SetPartialRedraw(false);
    SurfacePtr all = frame();
    const int most = detail::SoftRaster::LastThreads();
    EXPECT_GT(most, 1);

    detail::SoftRaster::SetFrameBudget(1e-9);  // every frame runs over
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(detail::SoftRaster::LastThreads(), most);

    detail::SoftRaster::SetFrameBudget(10.0);  // every frame fits
    int fewest = most;
    SurfacePtr one;
    for (int i = 0; i < 40 * most; ++i) {
        one = frame();
        fewest = std::min(fewest, detail::SoftRaster::LastThreads());
    }
    detail::SoftRaster::SetFrameBudget(0);
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(detail::SoftRaster::LastThreads(), 1);
    ASSERT_TRUE(all && one);
    EXPECT_EQ(std::memcmp(all->pixels, one->pixels, static_cast<size_t>(all->pitch) * all->h), 0);

    frame();
    EXPECT_EQ(detail::SoftRaster::LastThreads(), most);
}

}  // namespace

namespace {

// A smooth texture drawn larger than its texels filters its edges (as SDL's
// own renderer does), so shapes drawn into it keep smooth outlines; inside a
// shape, a crisp (Point) texture, or one drawn at its own size, every pixel
// is still one texel.
class RenderSmoothEdges : public testsupport::RenderTest {};

TEST_F(RenderSmoothEdges, MagnifiedSmoothTexturesBlendAcrossEdgesOnly) {
    struct Case {
        const char* name;
        FilterMode filter;
        float pixelsPerUnit;  // 10 px a unit on screen
        bool smooth;
    };
    const Case cases[] = {
        {"smooth, ten times its size", FilterMode::Bilinear, 1, true},
        {"crisp, ten times its size", FilterMode::Point, 1, false},
        {"smooth, at its own size", FilterMode::Bilinear, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left half opaque red, right half clear (of another colour, which
        // must not bleed in).
        auto tex = Texture::Create(8, 8, "edge");
        SDL_Surface* s = tex->surface();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    x < 4 ? SDL_MapRGBA(s->format, 255, 0, 0, 255)
                          : SDL_MapRGBA(s->format, 0, 255, 0, 0);
        tex->MarkDirty();
        tex->SetFilterMode(c.filter);
        auto* o = GameObject::Create("edge");
        o->AddComponent<SpriteRenderer>(Sprite::Create(tex, {0.5f, 0.5f}, c.pixelsPerUnit));
        Frames(1);
        const int half = static_cast<int>(40 / c.pixelsPerUnit);  // half the sprite's width
        std::set<int> between;
        int last = 256;
        for (int x = 80 - half; x < 80 + half; ++x) {
            Rgba p = Pixel(x, 45);
            EXPECT_EQ(p.g, 0) << x;
            EXPECT_LE(p.r, last) << x;
            last = p.r;
            if (p.r > 0 && p.r < 255) between.insert(p.r);
        }
        EXPECT_EQ(Pixel(80 - half + 1, 45).r, 255);
        EXPECT_EQ(Pixel(80 + half - 2, 45).r, 0);
        if (c.smooth)
            EXPECT_GE(between.size(), 4u);
        else
            EXPECT_TRUE(between.empty());
        GameObject::Destroy(o);
        Frames(1);
    }
}

}  // namespace
