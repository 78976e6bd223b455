#include <gtest/gtest.h>

#include <vector>

#include "engine/object.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/tween/spline.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

using engine::Color;
using engine::Ease;
using engine::EaseParams;
using engine::Easing;
using engine::GameObject;
using engine::LoopType;
using engine::Spline;
using engine::Tween;
using engine::Vector3;

// Expected values come from the closed forms of the usual easing tables
// (written independently of Penner's (t, b, c, d) form the engine uses).
TEST(Easing, SamplePointsOfEveryCurve) {
    struct Case {
        Ease ease;
        float at[3];  // t = 0.25, 0.5, 0.75
    };
    const Case cases[] = {
        {Ease::linear, {0.250000f, 0.500000f, 0.750000f}},
        {Ease::easeInSine, {0.076120f, 0.292893f, 0.617317f}},
        {Ease::easeOutSine, {0.382683f, 0.707107f, 0.923880f}},
        {Ease::easeInOutSine, {0.146447f, 0.500000f, 0.853553f}},
        {Ease::easeInQuad, {0.062500f, 0.250000f, 0.562500f}},
        {Ease::easeOutQuad, {0.437500f, 0.750000f, 0.937500f}},
        {Ease::easeInOutQuad, {0.125000f, 0.500000f, 0.875000f}},
        {Ease::easeInCubic, {0.015625f, 0.125000f, 0.421875f}},
        {Ease::easeOutCubic, {0.578125f, 0.875000f, 0.984375f}},
        {Ease::easeInOutCubic, {0.062500f, 0.500000f, 0.937500f}},
        {Ease::easeInQuart, {0.003906f, 0.062500f, 0.316406f}},
        {Ease::easeOutQuart, {0.683594f, 0.937500f, 0.996094f}},
        {Ease::easeInOutQuart, {0.031250f, 0.500000f, 0.968750f}},
        {Ease::easeInExpo, {0.005524f, 0.031250f, 0.176777f}},
        {Ease::easeOutExpo, {0.823223f, 0.968750f, 0.994476f}},
        {Ease::easeInOutExpo, {0.015625f, 0.500000f, 0.984375f}},
        {Ease::easeInCirc, {0.031754f, 0.133975f, 0.338562f}},
        {Ease::easeOutCirc, {0.661438f, 0.866025f, 0.968246f}},
        {Ease::easeInOutCirc, {0.066987f, 0.500000f, 0.933013f}},
        {Ease::easeInBack, {-0.064137f, -0.087698f, 0.182590f}},
        {Ease::easeOutBack, {0.817410f, 1.087697f, 1.064137f}},
        {Ease::easeInOutBack, {-0.099682f, 0.500000f, 1.099682f}},
        {Ease::easeInElastic, {-0.005524f, -0.015625f, 0.088388f}},
        {Ease::easeOutElastic, {0.911612f, 1.015625f, 1.005524f}},
        {Ease::easeInOutElastic, {0.011969f, 0.500000f, 0.988031f}},
        {Ease::easeInBounce, {0.027344f, 0.234375f, 0.527344f}},
        {Ease::easeOutBounce, {0.472656f, 0.765625f, 0.972656f}},
        {Ease::easeInOutBounce, {0.117188f, 0.500000f, 0.882812f}},
    };
    for (const auto& c : cases) {
        auto name = std::string(Easing::Name(c.ease));
        EXPECT_EQ(Easing::Evaluate(c.ease, 0.0f), 0.0f) << name;
        EXPECT_EQ(Easing::Evaluate(c.ease, 1.0f), 1.0f) << name;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Easing::Evaluate(c.ease, 0.25f * (i + 1)), c.at[i], 2e-5f)
                << name << " at " << 0.25f * (i + 1);
        EXPECT_EQ(Easing::FromName(name), c.ease);
    }
    EXPECT_FALSE(Easing::FromName("EaseOutBack").has_value());
}

TEST(Easing, ParametersShapeBackAndElastic) {
    const EaseParams strongBack{2.0f, 0.3f};
    EXPECT_NEAR(Easing::Evaluate(Ease::easeInBack, 0.5f, strongBack), -0.300395f, 2e-5f);
    EXPECT_NEAR(Easing::Evaluate(Ease::easeInBack, 0.75f, strongBack), -0.056694f, 2e-5f);
    // The padlock's elastic ease-in: overshoot 1.2, period 0.3.
    const EaseParams padlock{1.2f, 0.3f};
    EXPECT_NEAR(Easing::Evaluate(Ease::easeInElastic, 0.5f, padlock), -0.033577f, 2e-5f);
    EXPECT_NEAR(Easing::Evaluate(Ease::easeInElastic, 0.75f, padlock), -0.013162f, 2e-5f);
    // Input outside [0, 1] is clamped.
    EXPECT_EQ(Easing::Evaluate(Ease::easeOutBack, 3.0f), 1.0f);
    EXPECT_EQ(Easing::Evaluate(Ease::easeInExpo, -1.0f), 0.0f);
}

TEST(Spline, CatmullRomWithDoubledEnds) {
    // s, s, a, b, t, t: three segments through s, a, b, t.
    const Vector3 s{0, 0}, a{2, 4}, b{6, 4}, t{8, 0};
    Spline path({s, s, a, b, t, t});
    EXPECT_EQ(path.segmentCount(), 3);
    EXPECT_EQ(path.Point(0), s);
    EXPECT_EQ(path.Point(1), t);
    EXPECT_NEAR(path.Point(1.0f / 3).x, a.x, 1e-5f);
    EXPECT_NEAR(path.Point(1.0f / 3).y, a.y, 1e-5f);
    EXPECT_NEAR(path.Point(2.0f / 3).x, b.x, 1e-5f);
    // Middle of the middle segment: 0.5 * (2a + (b - s) * 0.5 + ...) worked by hand.
    // p = 0.5 * (2a + (b-s)t + (2s - 5a + 4b - t)t^2 + (-s + 3a - 3b + t)t^3), t = 0.5.
    Vector3 mid = path.Point(0.5f);
    EXPECT_NEAR(mid.x, 4.0f, 1e-5f);
    EXPECT_NEAR(mid.y, 4.5f, 1e-5f);
    // Out-of-range fractions clamp; short lists are joined by straight lines.
    EXPECT_EQ(path.Point(-2), s);
    EXPECT_EQ(Spline({s, t}).Point(0.25f), Vector3(2, 0));
    EXPECT_EQ(Spline({a}).Point(0.7f), a);
    EXPECT_EQ(Spline().Point(0.5f), Vector3());
}

namespace {

// Anything with a colour, like an image or a sprite renderer.
class Tinted : public engine::Component {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

  private:
    Color color_ = Color::white();
};

// Anything with its own alpha, like a canvas group.
class Faded : public engine::Component {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

  private:
    float alpha_ = 1;
};

class TweenTest : public testsupport::EngineTest {
  protected:
    // Quarter-second frames make the sample points exact.
    void Quarter(int n = 1) { Frames(n, 0.25); }
    GameObject* obj_ = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        obj_ = GameObject::Create("target");
    }
};

}  // namespace

TEST_F(TweenTest, MovesAlongItsEaseAndLandsExactly) {
    obj_->transform().SetPosition({1, 0, 0});
    bool done = false;
    Tween::MoveTo(obj_->transform(), {5, 2, 0}, 1.0f).SetEase(Ease::easeInQuad).OnComplete([&] {
        done = true;
    });
    // The start value is read at the first step, not before.
    obj_->transform().SetPosition({0, 0, 0});
    Quarter();
    EXPECT_NEAR(obj_->transform().position().x, 5 * 0.0625f, 1e-5f);
    Quarter();
    EXPECT_NEAR(obj_->transform().position().y, 2 * 0.25f, 1e-5f);
    Quarter(2);
    EXPECT_EQ(obj_->transform().position(), Vector3(5, 2, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        LoopType type;
        int cycles;
        std::vector<float> expected;  // after each quarter second, 0.5 s passes
        bool completes;
    };
    const Case cases[] = {
        {LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, true},
        {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}, true},
        {LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f}, false},
        {LoopType::Yoyo, -1, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f}, false},
    };
    for (const auto& c : cases) {
        float value = -1;
        int completions = 0;
        auto h = Tween::Value(obj_, 0, 1, 0.5f, [&](float v) { value = v; })
                     .SetLoops(c.cycles, c.type)
                     .OnComplete([&] { ++completions; });
        for (size_t i = 0; i < c.expected.size(); ++i) {
            Quarter();
            EXPECT_NEAR(value, c.expected[i], 1e-5f) << int(c.type) << "/" << c.cycles << " #" << i;
        }
        EXPECT_EQ(completions, c.completes ? 1 : 0);
        EXPECT_EQ(h.IsActive(), !c.completes);
        h.Kill();
    }
    // A yoyo of three passes ends at its far end, and forever never completes.
    float v = 0;
    Tween::Value(nullptr, 0, 1, 0.5f, [&](float x) { v = x; }).SetLoops(3, LoopType::Yoyo);
    Quarter(8);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTest, DelaysAndDelayedCalls) {
    std::vector<int> order;
    Tween::DelayedCall(0.5f, [&] { order.push_back(1); });
    Tween::DelayedCall(0.25f, [&] { order.push_back(0); });
    float x = -1;
    // 0.3 s delay: the first step carries the 0.2 s left over past the delay.
    Tween::Value(nullptr, 0, 1, 1.0f, [&](float v) { x = v; }).SetDelay(0.3f);
    Quarter();
    EXPECT_EQ(order, std::vector<int>({0}));
    EXPECT_EQ(x, -1);
    Quarter();
    EXPECT_EQ(order, std::vector<int>({0, 1}));
    EXPECT_NEAR(x, 0.2f, 1e-5f);
    // A delayed call bound to an object is cancelled by its destruction.
    bool fired = false;
    Tween::DelayedCall(obj_, 0.25f, [&] { fired = true; });
    GameObject::Destroy(obj_);
    Frames(1, 0.0);  // the destruction lands at the end of this frame
    Quarter(2);
    EXPECT_FALSE(fired);
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweens) {
    auto* tint = obj_->AddComponent<Tinted>();
    auto* other = GameObject::Create("other");
    Tween::ScaleTo(obj_->transform(), {2, 2, 2}, 1.0f);
    Tween::ColorTo(tint, Color(0, 0, 0, 0), 1.0f);
    Tween::MoveTo(other->transform(), {4, 0, 0}, 1.0f);
    Quarter();
    EXPECT_TRUE(Tween::IsTweening(obj_));
    EXPECT_TRUE(Tween::IsTweening(tint));
    // Killing the object ends the transform's and its components' tweens.
    EXPECT_EQ(Tween::Kill(obj_), 2);
    Vector3 scale = obj_->transform().localScale();
    Color colour = tint->color();
    Quarter(4);
    EXPECT_EQ(obj_->transform().localScale(), scale);
    EXPECT_EQ(tint->color(), colour);
    EXPECT_EQ(other->transform().position(), Vector3(4, 0, 0));

    // Kill with completion jumps to the end and runs OnComplete.
    bool done = false;
    Tween::AlphaTo(tint, 0.25f, 1.0f).OnComplete([&] { done = true; });
    Quarter();
    Tween::Kill(tint, true);
    EXPECT_EQ(tint->color().a, 0.25f);
    EXPECT_TRUE(done);
    // Kill of a component ends only the component's tweens.
    Tween::ScaleTo(obj_->transform(), {3, 3, 3}, 1.0f);
    Tween::ColorTo(tint, Color::black(), 1.0f);
    EXPECT_EQ(Tween::Kill(tint), 1);
    EXPECT_TRUE(Tween::IsTweening(obj_));
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenSilently) {
    bool done = false;
    int updates = 0;
    Tween::MoveTo(obj_->transform(), {1, 1, 0}, 1.0f)
        .OnUpdate([&](float) { ++updates; })
        .OnComplete([&] { done = true; });
    Quarter();
    GameObject::Destroy(obj_);
    Frames(1, 0.0);  // the object lives until the end of this frame
    const int before = updates;
    Quarter(5);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, GameTimeStandsStillAtTimeScaleZeroRealTimeRuns) {
    auto* group = obj_->AddComponent<Faded>();
    float game = 0, real = 0;
    Tween::Value(nullptr, 0, 1, 1.0f, [&](float v) { game = v; });
    Tween::Value(nullptr, 0, 1, 1.0f, [&](float v) { real = v; }).SetUseUnscaledTime();
    Tween::AlphaTo(group, 0.0f, 1.0f).SetUseUnscaledTime();
    bool gameCall = false, realCall = false;
    Tween::DelayedCall(0.5f, [&] { gameCall = true; });
    Tween::DelayedCall(0.5f, [&] { realCall = true; }).SetUseUnscaledTime();
    engine::Time::SetTimeScale(0);
    Quarter(2);
    EXPECT_EQ(game, 0);
    EXPECT_NEAR(real, 0.5f, 1e-5f);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-5f);
    EXPECT_FALSE(gameCall);
    EXPECT_TRUE(realCall);
    engine::Time::SetTimeScale(0.5f);
    Quarter(2);
    EXPECT_NEAR(game, 0.25f, 1e-5f);
    EXPECT_FALSE(gameCall);
    Quarter(2);
    EXPECT_TRUE(gameCall);
}

TEST_F(TweenTest, CallbacksMayStartKillAndKillAll) {
    int chained = 0;
    // A tween started from OnComplete runs from the next frame.
    Tween::DelayedCall(0.25f, [&] { Tween::DelayedCall(0.25f, [&] { ++chained; }); });
    Quarter();
    EXPECT_EQ(chained, 0);
    Quarter();
    EXPECT_EQ(chained, 1);
    // KillAll from inside a callback ends the rest of the pass safely.
    float v = 0;
    Tween::DelayedCall(0.25f, [] { Tween::KillAll(); });
    Tween::Value(nullptr, 0, 1, 1.0f, [&](float x) { v = x; });
    Quarter(3);
    EXPECT_EQ(Tween::Count(), 0);
    EXPECT_EQ(v, 0.0f);  // killed in the same pass, before its first step
    // A path tween follows the spline by fraction.
    Spline path({{0, 0}, {0, 0}, {4, 0}, {4, 0}});
    Tween::MoveAlong(obj_->transform(), path, 1.0f);
    Quarter(2);
    EXPECT_NEAR(obj_->transform().position().x, 2.0f, 1e-5f);
}
