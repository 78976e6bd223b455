// Flying currency: how a request splits into icons, departures and landings
// on real time, cancelling; and the number label the icons tick.
#include <gtest/gtest.h>

#include <vector>

#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_builder.h"
#include "support/engine_fixture.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"

namespace {

using game::AnimatedCurrencyController;

// Each test builds one controller with a pool of icons, then sends flights through static calls
// that find that controller by themselves. Icons move from the free pool to the flight list and
// back, and the arrival callback receives the value each one carries.
class FlightTest : public testsupport::EngineTest {
  protected:
    AnimatedCurrencyController* Make(int images) {
        engine::UiNode canvas = engine::UiNode::CreateCanvas("Fly", 0);
        auto* acc = canvas.object()->AddComponent<AnimatedCurrencyController>();
        for (int i = 0; i < images; ++i) {
            engine::UiNode img = canvas.AddImage("Icon").Anchor(engine::anchor::BottomLeft);
            acc->animatedCurrencyImages.push_back(img.Get<engine::Image>());
        }
        // The canvas is activated last, so the controller wakes with its whole pool in place.
        canvas.Activate();
        return acc;
    }
    std::vector<int> Values(AnimatedCurrencyController* acc) {
        std::vector<int> v;
        // The flight list runs from the newest icon to the oldest, so inserting at the front turns
        // it back into launch order.
        for (auto* a : acc->inFlight()) v.insert(v.begin(), a->value);  // launch order
        return v;
    }
};

struct SplitCase {
    int pool, count, perSprite;
    std::vector<int> values;
};

// The number of icons is count / perSprite in whole numbers, but at most the pool. Each carries
// perSprite and the last also takes what is left. So 12 by 5 gives two icons, 5 and 7, and 10 by 1
// with a pool of 3 gives 1, 1 and 8. A count below perSprite, such as 4 by 5, sends nothing.
TEST_F(FlightTest, SplitTable) {
    const SplitCase cases[] = {
        {16, 12, 5, {5, 7}},        {16, 4, 5, {}}, {3, 10, 1, {1, 1, 8}},
        {16, 30, 10, {10, 10, 10}}, {1, 7, 2, {7}}, {16, 0, 1, {}},
    };
    for (const auto& c : cases) {
        auto* acc = Make(c.pool);
        int arrived = 0;
        AnimatedCurrencyController::AnimateGems(c.count, {0.5f, 0.5f, 0}, {0.9f, 0.9f, 0},
                                                c.perSprite, nullptr, [&](int v) { arrived += v; });
        EXPECT_EQ(Values(acc), c.values) << c.count << "/" << c.perSprite << " pool " << c.pool;
        // Two seconds, longer than a flight of 1.25 s plus the gaps between departures, so every
        // icon has landed.
        Frames(100, 0.02);
        int sum = 0;
        for (int v : c.values) sum += v;
        // What arrives is the sum of the icons' values, so for a request too small to fly nothing
        // arrives.
        EXPECT_EQ(arrived, sum);
        EXPECT_EQ(acc->inFlightCount(), 0);
        EXPECT_EQ(acc->freeCount(), c.pool);
        engine::GameObject::Destroy(acc->gameObject());
        // The controller must really be gone before the next case builds its own, as the static
        // calls are not told which one to use.
        Frames(1);
    }
}

TEST_F(FlightTest, IconsDepartOneHundredthApartAndLandOnRealTime) {
    auto* acc = Make(8);
    engine::Time::SetTimeScale(0);  // paused game: flights go on
    std::vector<int> landedAt;
    int frame = 0;
    AnimatedCurrencyController::AnimateCoins(
        3, {0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, 1, nullptr, [&](int) { landedAt.push_back(frame); },
        false);
    ASSERT_EQ(acc->inFlightCount(), 3);
    // The loop counts in the outer variable because the arrival callback captured it by reference.
    // A counter declared in the loop would leave the recorded frames at zero.
    for (frame = 1; frame <= 200; ++frame) Frames(1, 0.01);
    ASSERT_EQ(landedAt.size(), 3u);
    // 1.25 s of flight, each icon one hundredth after the one before.
    EXPECT_NEAR(landedAt[0] * 0.01, 1.25, 0.025);
    // A frame here is 0.01 s, the same as the gap between departures, so landings fall on
    // successive frames.
    EXPECT_EQ(landedAt[1] - landedAt[0], 1);
    EXPECT_EQ(landedAt[2] - landedAt[1], 1);
}

TEST_F(FlightTest, CancelHidesEveryIconWithoutArrivals) {
    auto* acc = Make(8);
    int arrived = 0;
    AnimatedCurrencyController::AnimateGems(5, {0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, 1, nullptr,
                                            [&](int v) { arrived += v; });
    // At 0.6 s all five icons have departed, the last at about 0.04 s, and none has reached its
    // 1.25 s landing.
    Frames(30, 0.02);
    AnimatedCurrencyController::CancelAllAnimations();
    EXPECT_EQ(acc->inFlightCount(), 0);
    for (const auto& img : acc->animatedCurrencyImages)
        EXPECT_FALSE(img->gameObject()->activeSelf());
    // Runs well past the moment when the cancelled flights would have landed, to catch a late
    // callback.
    Frames(100, 0.02);
    EXPECT_EQ(arrived, 0);
}

TEST_F(FlightTest, FlightsRunAgainAfterTheControllerIsReactivated) {
    auto* acc = Make(4);
    AnimatedCurrencyController::AnimateGems(2, {0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, 1, nullptr,
                                            nullptr);
    Frames(5, 0.02);
    acc->gameObject()->SetActive(false);
    acc->gameObject()->SetActive(true);
    // Switching the object off in mid-flight returns both icons to the pool. Without that they
    // would be lost to later requests, because the coroutine that moved them has stopped.
    EXPECT_EQ(acc->freeCount(), 4);
    int arrived = 0;
    AnimatedCurrencyController::AnimateGems(2, {0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, 1, nullptr,
                                            [&](int v) { arrived += v; });
    Frames(100, 0.02);
    EXPECT_EQ(arrived, 2);
}

TEST_F(FlightTest, CountTextFormatsAndTicks) {
    engine::UiNode canvas = engine::UiNode::CreateCanvas("C", 0);
    engine::UiNode t = canvas.AddText("T", "");
    auto* ct = t.object()->AddComponent<game::CountText>("{0}/{1}");
    canvas.Activate();
    // A tick adds to the current number, and both numbers are 0 until Init sets them.
    ct->Tick(2);  // before any Init: from 0
    EXPECT_EQ(t.Get<engine::Label>()->text(), "2/0");
    ct->Init(3, 10);
    EXPECT_EQ(t.Get<engine::Label>()->text(), "3/10");
    ct->Tick(2);
    EXPECT_EQ(t.Get<engine::Label>()->text(), "5/10");
    ct->Tick(-6);
    // The number is not held at zero: 5 - 6 shows as -1.
    EXPECT_EQ(t.Get<engine::Label>()->text(), "-1/10");
    // Text that is not a known placeholder is copied as it stands, such as the lone brace here and
    // the {2} below.
    EXPECT_EQ(game::CountText::Format("x{0}{", 4, 0), "x4{");
    EXPECT_EQ(game::CountText::Format("{2}{1}", 4, 9), "{2}9");
}

}  // namespace
