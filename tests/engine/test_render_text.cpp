// Text: fonts through fontconfig, layout, the kept texture and labels drawn
// on screen.
#include <SDL2/SDL_ttf.h>

#include "engine/render/graphics.h"
#include "engine/render/text.h"
#include "render_fixture.h"

using namespace engine;
using testsupport::Rgba;

namespace {

class TextTest : public testsupport::RenderTest {
  protected:
    // Counts pixels in a screen rectangle brighter than the background.
    int Ink(int x0, int y0, int x1, int y1, bool redOnly = false) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba p = Pixel(x, y);
                if (redOnly ? (p.r > 120 && p.g < 60 && p.b < 60) : (p.r + p.g + p.b > 200)) ++n;
            }
        return n;
    }
};

TEST_F(TextTest, FontsComeFromFontconfig) {
    int index = -1;
    std::string latin = Fonts::FindFile("DejaVu Sans", &index);
    EXPECT_NE(latin.find("DejaVuSans"), std::string::npos) << latin;
    std::string chinese = Fonts::FindFile("WenQuanYi Micro Hei");
    EXPECT_NE(chinese.find("wqy"), std::string::npos) << chinese;
    ASSERT_TRUE(Fonts::Available());
    // Chinese characters come from the fallback, the rest from the main font.
    EXPECT_EQ(Fonts::For(U'A', 20, FontStyle::Normal), Fonts::Main(20));
    EXPECT_EQ(Fonts::For(U'Ж', 20, FontStyle::Normal), Fonts::Main(20));
    EXPECT_EQ(Fonts::For(U'坦', 20, FontStyle::Normal), Fonts::Fallback(20));
}

TEST_F(TextTest, LayoutWrapsAtTheWidthAndKeepsMarkupAsText) {
    Vector2 one = Text::Measure("Treadfire tanks roll on", 16);
    Vector2 wrapped = Text::Measure("Treadfire tanks roll on", 16, FontStyle::Normal, one.x / 2);
    EXPECT_GT(wrapped.y, one.y * 1.5f);
    EXPECT_LE(wrapped.x, one.x / 2 + 1);
    EXPECT_NEAR(Text::Measure("a\nb\nc", 16).y, 3 * one.y, 1);
    // Chinese has no spaces and still wraps.
    Vector2 zh = Text::Measure("坦克大战坦克大战坦克大战", 16);
    EXPECT_GT(zh.x, 0);
    EXPECT_GT(Text::Measure("坦克大战坦克大战坦克大战", 16, FontStyle::Normal, zh.x / 3).y,
              zh.y * 2.5f);
    // A name like "<b>x</b>" is shown as written, not made bold.
    EXPECT_GT(Text::Measure("<b>x</b>", 16).x, Text::Measure("x", 16).x * 4);
    EXPECT_EQ(Text::Measure("", 16), (Vector2{0, 0}));
    // Broken UTF-8 lays out (as replacement characters) instead of failing.
    EXPECT_GT(Text::Measure("ok\xff\xfe", 16).x, Text::Measure("ok", 16).x);
}

TEST_F(TextTest, KeptTextIsRebuiltOnlyWhenItChanges) {
    TextTexture t;
    t.Set("Score 10", 20);
    ASSERT_TRUE(t.texture());
    t.texture();
    t.Set("Score 10", 20);
    t.texture();
    EXPECT_EQ(t.builds(), 1);
    t.Set("Score 11", 20);
    t.texture();
    EXPECT_EQ(t.builds(), 2);
    t.Set("Score 11", 24);
    EXPECT_GT(t.size().y, 0);
    EXPECT_EQ(t.builds(), 3);
    t.Set("", 24);
    EXPECT_EQ(t.texture(), nullptr);
}

TEST_F(TextTest, LabelIsDrawnTintedAndAlignedInItsRect) {
    TextStyle style;
    style.fontSize = 20;
    style.color = Color::red();
    style.alignment = TextAnchor::MiddleLeft;
    bool right = false;
    render().AddOverlay(0, [&] {
        TextStyle s = style;
        if (right) s.alignment = TextAnchor::MiddleRight;
        Text::Draw("Hi", {10, 10, 140, 70}, s);
        TextStyle zh;
        zh.fontSize = 16;
        zh.alignment = TextAnchor::LowerCenter;
        Text::Draw("坦克", {0, 0, 160, 10}, zh);
    });
    Frames(1);
    EXPECT_GT(Ink(10, 30, 50, 60, true), 20);   // red ink at the left
    EXPECT_EQ(Ink(110, 30, 150, 60, true), 0);  // none at the right
    EXPECT_EQ(Ink(0, 80, 160, 90), 0);          // nothing above the rect
    EXPECT_GT(Ink(60, 0, 100, 12), 15);         // the Chinese label at the bottom centre
    right = true;
    Frames(1);
    EXPECT_EQ(Ink(10, 30, 50, 60, true), 0);
    EXPECT_GT(Ink(110, 30, 150, 60, true), 20);
    EXPECT_GE(Text::cacheSize(), 2);
}

TEST_F(TextTest, ClipRectCutsText) {
    render().AddOverlay(0, [&] {
        TextStyle s;
        s.fontSize = 30;
        s.alignment = TextAnchor::MiddleCenter;
        Graphics::PushClipRect({0, 0, 80, 90});
        Text::Draw("WWWWWW", {0, 0, 160, 90}, s);
        Graphics::PopClipRect();
    });
    Frames(1);
    EXPECT_GT(Ink(20, 30, 80, 60), 30);
    EXPECT_EQ(Ink(80, 0, 160, 90), 0);
}

}  // namespace

namespace {

TEST_F(TextTest, TextsNotDrawnForAFewSecondsLeaveTheCache) {
    Text::ClearCache();
    int shown = 70;
    render().AddOverlay(0, [&] {
        TextStyle s;
        s.fontSize = 10;
        for (int i = 0; i < shown; ++i)
            Text::Draw("label number " + std::to_string(i), {0, 0, 160, 90}, s);
    });
    Frames(1);
    EXPECT_EQ(Text::cacheSize(), 70);
    shown = 1;
    Frames(170);
    EXPECT_EQ(Text::cacheSize(), 70);  // drawn a moment ago: kept
    Frames(20);
    EXPECT_EQ(Text::cacheSize(), 1);
}

}  // namespace
