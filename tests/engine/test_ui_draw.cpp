// UI drawing into an offscreen software surface: images, fills, groups,
// sorting, clipping and text, checked at pixels where the picture differs.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_builder.h"
#include "render_fixture.h"

using namespace engine;
using testsupport::Near;
using testsupport::Rgba;

namespace {

// 160 x 90 pixels, one canvas unit per pixel, black where nothing is drawn.
class UiDrawTest : public testsupport::RenderTest {
  protected:
    UiNode Canvas(int order = 0) { return UiNode::CreateCanvas("C", order).Activate(); }
    // A square of colour with its lower-left corner at (x, y).
    UiNode Square(UiNode parent, Color c, float x, float y, float size = 20) {
        return parent.AddImage("sq")
            .Anchor(anchor::BottomLeft)
            .Pivot({0, 0})
            .Pos(x, y)
            .Size(size, size)
            .Color(c);
    }
    static constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};
};

}  // namespace

TEST_F(UiDrawTest, ImagesFillsAndGroups) {
    UiNode c = Canvas();
    Square(c, Color::red(), 10, 10);
    // Half a horizontal fill from the left: only the left half shows.
    Square(c, Color::green(), 40, 10).Fill(Image::FillMethod::Horizontal, 0.5f);
    // A quarter sweep clockwise from the top: only the upper-right quarter.
    Square(c, Color::green(), 70, 10).Fill(Image::FillMethod::Radial360, 0.25f, 2);
    // A group at half alpha over black.
    Square(c, Color::red(), 100, 10).Group(0.5f);
    Frames(1);
    EXPECT_TRUE(Near(Pixel(20, 20), kRed));
    EXPECT_TRUE(Near(Pixel(5, 5), kBlack));
    EXPECT_TRUE(Near(Pixel(45, 20), kGreen));
    EXPECT_TRUE(Near(Pixel(55, 20), kBlack));
    EXPECT_TRUE(Near(Pixel(85, 25), kGreen));
    EXPECT_TRUE(Near(Pixel(75, 25), kBlack));
    EXPECT_TRUE(Near(Pixel(85, 15), kBlack));
    EXPECT_TRUE(Near(Pixel(110, 20), {128, 0, 0, 255}, 8));
}

TEST_F(UiDrawTest, SortingOrderAndClipping) {
    UiNode low = Canvas(3);
    UiNode high = Canvas(1);
    Square(low, Color::red(), 10, 10, 30);
    Square(high, Color::green(), 10, 10, 30);
    // A masked panel cuts off its child at its edge.
    UiNode panel = high.AddPanel("Mask")
                       .Anchor(anchor::BottomLeft)
                       .Pivot({0, 0})
                       .Pos(60, 10)
                       .Size(20, 20)
                       .Mask();
    Square(panel, Color::green(), 0, 0, 60);
    Frames(1);
    EXPECT_TRUE(Near(Pixel(20, 20), kRed));  // order 3 is drawn over order 1
    EXPECT_TRUE(Near(Pixel(70, 20), kGreen));
    EXPECT_TRUE(Near(Pixel(90, 20), kBlack));
    EXPECT_TRUE(Near(Pixel(70, 40), kBlack));
    low.Get<engine::Canvas>()->SetSortingOrder(0);
    Frames(1);
    EXPECT_TRUE(Near(Pixel(20, 20), kGreen));
}

TEST_F(UiDrawTest, TextIsDrawnWithItsGradientAndKeptUntilItChanges) {
    UiNode c = Canvas();
    UiNode label = c.AddText("Label", "MMMM", 40).Stretch().Align(TextAnchor::MiddleCenter).Bold();
    label.Gradient(Color::red(), Color::red(), Color::green(), Color::green());
    auto* text = label.Get<Label>();
    Frames(3);
    EXPECT_EQ(text->renderCount(), 1);
    // Glyphs near the top are red, near the bottom green.
    int redTop = 0, greenBottom = 0, lit = 0;
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) {
            Rgba p = Pixel(x, y);
            if (p.r + p.g < 100) continue;
            ++lit;
            if (y > 50 && p.r > p.g) ++redTop;
            if (y < 40 && p.g > p.r) ++greenBottom;
        }
    EXPECT_GT(lit, 100);
    EXPECT_GT(redTop, 10);
    EXPECT_GT(greenBottom, 10);
    // A new text is set again once; colour changes need no new rendering.
    text->SetText("WW");
    text->SetColor(Color::white());
    Frames(2);
    EXPECT_EQ(text->renderCount(), 2);
}

TEST_F(UiDrawTest, BestFitShrinksToTheRectangle) {
    UiNode c = Canvas();
    UiNode box =
        c.AddText("Fit", "A long line of words that wraps", 60).Size(120, 40).BestFit(6, 60);
    auto* text = box.Get<Label>();
    Frames(1);
    EXPECT_LT(text->fontSizeUsed(), 60);
    EXPECT_GE(text->fontSizeUsed(), 6);
    int fitted = text->fontSizeUsed();
    // More room, larger text; the same room again, the same size without a search.
    box.Size(160, 90);
    Frames(1);
    EXPECT_GT(text->fontSizeUsed(), fitted);
    int renders = text->renderCount();
    Frames(3);
    EXPECT_EQ(text->renderCount(), renders);
    // Markup is shown as it is written.
    text->SetText("<b>bold</b>");
    EXPECT_EQ(text->text(), "<b>bold</b>");
}

TEST_F(UiDrawTest, BestFitNeverSplitsAWord) {
    UiNode c = Canvas();
    // Two lines of room: at a large size the long word would be cut in two
    // to fill them; best fit picks a size at which it stays whole.
    UiNode box = c.AddText("Fit", "NEW RECORDBREAKER", 60).Size(200, 120).BestFit(4, 60);
    auto* text = box.Get<Label>();
    Frames(1);
    const int px = text->fontSizeUsed();  // one canvas unit per pixel here
    EXPECT_LE(Text::WidestWord("RECORDBREAKER", px), 200.5f) << px;
    EXPECT_GT(Text::WidestWord("RECORDBREAKER", px + 2), 200.0f) << "not the largest size";
    // Chinese breaks between any two characters, so its text may fill the lines.
    EXPECT_EQ(Text::WidestWord("\u4e2d\u6587 ab", 20), Text::Measure("ab", 20).x);
}
