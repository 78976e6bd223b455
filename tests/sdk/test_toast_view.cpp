// The toasts on screen: a dark rounded panel with the text over everything,
// drawn for as long as the toast runs and gone after it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "sdk/toast_gui.h"
#include "sdk/toast_mgr.h"
#include "support/engine_fixture.h"

using namespace game;

namespace {

struct Rgb {
    int r, g, b;
};

// An 800 x 450 offscreen picture over a mid-grey world, so the dark panel
// and the white text both stand out.
class ToastViewTest : public testsupport::EngineTest {
  protected:
    static constexpr int kW = 800, kH = 450;
    void SetUp() override {
        EngineTest::SetUp();
        auto& render = eng().GetSystem<engine::RenderSystem>();
        std::string error;
        ASSERT_TRUE(render.UseOffscreenTarget(kW, kH, &error)) << error;
        render.KeepLastFrame(true);
        engine::Screen::SetSize(kW, kH);
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>()->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
    }
    // A pixel of the last frame, y up from the bottom.
    Rgb Pixel(int x, int yUp) {
        SDL_Surface* s = eng().GetSystem<engine::RenderSystem>().lastFrame();
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        Uint32 p = static_cast<Uint32*>(s->pixels)[(s->h - 1 - yUp) * (s->pitch / 4) + x];
        Uint8 r, g, b;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return {r, g, b};
    }
    static bool IsGrey(Rgb c) { return std::abs(c.r - 128) < 6 && c.r == c.g && c.g == c.b; }
    static bool IsDark(Rgb c) { return c.r < 60 && c.g < 60 && c.b < 60; }
    // The brightest channel sum inside a rectangle (the text is white).
    int Brightest(engine::Rect r) {
        int best = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x) {
                Rgb c = Pixel(x, y);
                best = std::max(best, c.r + c.g + c.b);
            }
        return best;
    }
};

}  // namespace

TEST_F(ToastViewTest, TheSdkToastDrawsItsPanelAndTextUntilItsTimeIsUp) {
    ToastGUI* t = ToastGUI::Instance();
    t->ShowToast("Saved to the cloud", 0.5f);
    Frames(1);
    const engine::Rect bg = t->RectBg;
    ASSERT_GT(bg.width, 0);
    const int midY = int(bg.y + bg.height / 2);
    EXPECT_TRUE(IsDark(Pixel(int(bg.x) + 4, midY)));           // inside, left of the text
    EXPECT_TRUE(IsGrey(Pixel(int(bg.x) + 1, int(bg.y) + 1)));  // a rounded corner
    EXPECT_TRUE(IsGrey(Pixel(int(bg.x) - 2, midY)));           // outside
    EXPECT_GT(Brightest(t->RectLabel), 600);                   // white text drawn
    EXPECT_EQ(t->view()->label()->text(), "Saved to the cloud");
    EXPECT_EQ(t->view()->label()->fontSize(), t->FontSize);

    Frames(31);  // past half a second of real time
    EXPECT_FALSE(t->IsPlaying);
    EXPECT_FALSE(t->view()->visible());
    Frames(1);
    EXPECT_TRUE(IsGrey(Pixel(int(bg.x) + 4, midY)));
}

TEST_F(ToastViewTest, TheSecondSdkToastShowsItsTextLowOnTheScreenForTwoSeconds) {
    ToastMgr* m = ToastMgr::Instance();
    m->Show("暂时没有广告！", nullptr);
    Frames(1);
    Frames(1);  // drawn with the text set on the main thread's pass
    ASSERT_NE(m->view(), nullptr);
    EXPECT_TRUE(m->view()->visible());
    EXPECT_EQ(m->view()->label()->text(), "暂时没有广告！");
    engine::Vector2 corners[4];
    m->view()->panel()->rectTransform()->GetWorldCorners(corners);
    const float cx = (corners[0].x + corners[2].x) / 2, cy = (corners[0].y + corners[2].y) / 2;
    EXPECT_NEAR(cx, kW / 2.0f, 1);
    EXPECT_NEAR(cy, kH / 5.0f, 1);
    EXPECT_TRUE(IsDark(Pixel(int(corners[0].x) + 6, int(cy))));

    Frames(2 * 60 + 2);
    EXPECT_FALSE(m->isShowing());
    EXPECT_FALSE(m->view()->visible());
}
