// Small widgets: the three-state button, the gliding fill and the colour cycle.
#include <gtest/gtest.h>

#include "core/variables.h"
#include "engine/render/art.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "support/engine_fixture.h"
#include "ui/display_effects.h"
#include "ui/fill_target.h"
#include "ui/toggle_button.h"
#include "ui/ui_helpers.h"

namespace {

// Lends its own variables to the widgets by pointer, so tests need no configuration from disk and
// know which sprites to expect.
class WidgetTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The default set repeats one sprite while the rounded set has three different ones, so a
        // sprite shown later tells both the set and the state. The first entry serves the default
        // state and the third the toggled one.
        vars.defaultButtonSprites = {"white_square", "white_square", "white_square"};
        vars.roundedButtonSprites = {"white_circle", "crate", "coin"};
        game::Variables::SetInstance(&vars);
    }
    // The pointer has to be cleared because vars dies with the fixture. This comes after the base
    // teardown, so that code running there still finds the variables.
    void TearDown() override {
        EngineTest::TearDown();
        game::Variables::SetInstance(nullptr);
    }
    game::Variables vars;
};

TEST_F(WidgetTest, ToggleButtonStates) {
    engine::UiNode canvas = engine::UiNode::CreateCanvas("C", 0);
    engine::UiNode b = canvas.AddButton("B");
    engine::UiNode onDefault = canvas.AddPanel("D"), onToggled = canvas.AddPanel("T"),
                   onDisabled = canvas.AddPanel("X");
    auto* tb = b.object()->AddComponent<game::ToggleButton>();
    tb->rounded = true;
    tb->setActiveWhenDefault = {onDefault.object()};
    tb->setActiveWhenToggled = {onToggled.object()};
    // The empty entry checks that a gap in the list is passed over when the state changes.
    tb->setActiveWhenDisabled = {onDisabled.object(), nullptr};
    int defaults = 0, toggles = 0;
    tb->SetOnClick(game::ToggleButton::ButtonState::Default, [&] { ++defaults; });
    tb->SetOnClick(game::ToggleButton::ButtonState::Toggled, [&] { ++toggles; });
    // Adds 100 rather than 1, so that a disabled handler run by mistake would turn the final count
    // of 1 into 101 or more.
    tb->SetOnClick(game::ToggleButton::ButtonState::Disabled, [&] { defaults += 100; });
    canvas.Activate();
    Frames(1);
    // No set of its own and rounded: the shared rounded sprites.
    EXPECT_EQ(tb->buttonSprites.defaultState, engine::Art::GetSprite("white_circle"));
    auto* button = b.Get<engine::Button>();

    // Sets the default state explicitly; a press then runs the handler of the state the button is
    // in at that moment.
    tb->SetToggled(false);
    button->Press();
    EXPECT_EQ(defaults, 1);
    tb->SetToggled(true);
    EXPECT_TRUE(onToggled.object()->activeSelf());
    EXPECT_FALSE(onDefault.object()->activeSelf());
    EXPECT_EQ(b.Get<engine::Image>()->sprite(), engine::Art::GetSprite("coin"));
    button->Press();
    EXPECT_EQ(toggles, 1);

    tb->SetDisabled();
    EXPECT_TRUE(onDisabled.object()->activeSelf());
    EXPECT_FALSE(onToggled.object()->activeSelf());
    // Both ways in are tried, the direct call and the press on the button underneath; neither may
    // reach a handler while disabled.
    tb->OnClick();
    button->Press();
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(toggles, 1);
}

TEST_F(WidgetTest, FillTargetGlidesOnGameTime) {
    engine::UiNode canvas = engine::UiNode::CreateCanvas("C", 0);
    engine::UiNode bar = canvas.AddImage("Bar").Size(200, 20);
    bar.Fill(engine::Image::FillMethod::Horizontal, 0);
    // Anchored to the left edge, so its x is the distance from there: 200 times the fill, or 50 at
    // a fill of 0.25.
    engine::UiNode rider = bar.AddImage("Rider").Anchor(engine::anchor::Left);
    auto* ft = bar.object()->AddComponent<game::FillTarget>();
    ft->moveImages = {rider.Get<engine::Image>()};
    canvas.Activate();
    // The quarter second below is almost four times this value, enough to bring the fill within
    // 0.01 of its target.
    ft->smoothTime = 0.066f;
    ft->fillTarget = 1;
    Frames(15);  // a quarter second
    EXPECT_NEAR(bar.Get<engine::Image>()->fillAmount(), 1, 0.01);
    // Compared with the fill actually reached, not with 1, because the rider must follow the bar
    // while it is still gliding.
    EXPECT_NEAR(rider.rect()->anchoredPosition().x, 200 * bar.Get<engine::Image>()->fillAmount(),
                0.01);
    // Reset jumps at once, with no frame in between, and gives the frozen clock below a known
    // value to hold.
    ft->Reset(0.25f);
    EXPECT_FLOAT_EQ(bar.Get<engine::Image>()->fillAmount(), 0.25f);
    ft->fillTarget = 1;
    engine::Time::SetTimeScale(0);
    Frames(30);
    EXPECT_FLOAT_EQ(bar.Get<engine::Image>()->fillAmount(), 0.25f);
}

TEST_F(WidgetTest, AnimateColorCyclesEveryTwoAndThreeQuarterSeconds) {
    engine::UiNode canvas = engine::UiNode::CreateCanvas("C", 0);
    engine::UiNode img = canvas.AddImage("I");
    auto* ac = img.object()->AddComponent<game::AnimateColor>();
    ac->duration = 1;
    // Red runs from 1 to 0 between the two colours, so that one channel is enough to tell where
    // the cycle stands.
    ac->from = {1, 0, 0, 1};
    ac->to = {0, 0, 1, 1};
    canvas.Activate();
    auto red = [&] { return img.Get<engine::Image>()->color().r; };
    Frames(70, 0.02);  // 1.4 s: holding the target colour
    EXPECT_NEAR(red(), 0, 1e-4);
    Frames(65, 0.02);  // 2.7 s: back at the start colour, holding
    EXPECT_NEAR(red(), 1, 1e-4);
    Frames(10, 0.02);  // 2.9 s: the next cycle has begun
    // Only 0.15 s into the new cycle, so the check asks for any departure from full red and leaves
    // the shape of the curve open.
    EXPECT_LT(red(), 1);
}

}  // namespace

namespace {

TEST(SafeArea, WideScreenWithoutInsetUsesTheNormalizedArea) {
    game::UISafeAreaHandler h;
    // 2960 / 1440 is about 2.06, over 2:1, and the reported area fills the screen, so the built-in
    // margins apply: 132 on the left and 2960 - 2828 = 132 on the right.
    engine::Rect r = h.SafeAreaFor({0, 0, 2960, 1440}, 2960, 1440);
    EXPECT_NEAR(r.x, 132, 0.01);
    EXPECT_NEAR(r.y, 63, 0.01);
    EXPECT_NEAR(r.x + r.width, 2828, 0.05);
    EXPECT_NEAR(r.y + r.height, 1441, 0.05);
    // A reported inset, or a screen under 2:1, is taken as it is.
    engine::Rect inset{80, 0, 2800, 1440};
    EXPECT_FLOAT_EQ(h.SafeAreaFor(inset, 2960, 1440).x, 80);
    EXPECT_FLOAT_EQ(h.SafeAreaFor({0, 0, 1920, 1080}, 1920, 1080).width, 1920);
}

}  // namespace
