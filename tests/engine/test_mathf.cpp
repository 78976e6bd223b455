/*
 * Pins the numeric behaviour of Mathf, Vector2 and AnimationCurve against values worked out by
 * hand. The Mathf and Vector2 tests call static functions and compare results, so they share no
 * state; only the smoothing calls carry a velocity that the caller keeps between calls. The curve
 * tests build keys directly, through the factories or from JSON, then sample them with Evaluate.
 * Many cases sit on an edge: ties, negative input, empty ranges, zero time and duplicate keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation_curve.h"
#include "engine/mathf.h"

using engine::AnimationCurve;
using engine::Keyframe;
using engine::Mathf;
using engine::Vector2;

TEST(Mathf, RoundSendsHalvesToEven) {
    struct Case {
        float in;
        float out;
    };
    // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. The
    // last case guards large floats: at 10000001 neighbouring floats are 1 apart, so adding 0.5
    // before a floor would give 10000002.
    const Case cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},   {3.5f, 4},
                          {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2},
                          {2.6f, 3},  {-2.6f, -3}, {7.0f, 7},   {1e7f + 1, 1e7f + 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
    // Floor goes toward negative infinity; a plain cast to int would give 0 here.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
}

TEST(Mathf, LerpsAndClamps) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    // The factor is clamped to 1 and gives 4, while the unclamped form below reaches 2 + 2 * 2 =
    // 6.
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 2), 4);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 2), 6);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1);
    // An empty range has no width to divide by, so the answer is fixed at 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 9), 0);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Sign(0.0f), 1);
    // Negative zero counts as positive, so the sign bit alone must not decide.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, WrappingAndAngles) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    // The result stays within the length for negative input too, where std::fmod would give -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    // The wave repeats every 4, so 5 acts like 1; in the case above, 3 is already on the way back
    // down, 1 below the peak of 2.
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080, 90), 90);
    // Exactly half a turn stays positive, while 190 takes the shorter way round as -170.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 190), -170);
    // The result is not wrapped: the short way from 350 to 10 is +20, and half of it gives 360,
    // not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 3), 370);
    EXPECT_NEAR(Mathf::Deg2Rad * 180, 3.14159265f, 1e-6f);
}

TEST(Mathf, SmoothDampMatchesTheClosedForm) {
    float v = 0;
    // The exact exponential would give about 0.17523, well outside this tolerance, so the expected
    // value pins the approximated decay: 10 - 12 * 0.818947.
    EXPECT_NEAR(Mathf::SmoothDamp(0, 10, v, 1, Mathf::Infinity, 0.1f), 0.172634f, 1e-5f);
    EXPECT_NEAR(v, 3.275789f, 1e-5f);

    v = 0;  // the speed cap limits how far the target may pull
    // A speed of 1 over a smooth time of 1 limits the pull to 1 unit instead of 10, so both
    // results are a tenth of those above.
    EXPECT_NEAR(Mathf::SmoothDamp(0, 10, v, 1, 1, 0.1f), 0.0172634f, 1e-6f);
    EXPECT_NEAR(v, 0.3275789f, 1e-6f);

    float c = 0;
    v = 0;
    // The velocity is passed by reference and must survive from call to call; resetting it would
    // restart the easing each frame.
    for (int i = 0; i < 100; ++i) c = Mathf::SmoothDamp(c, 10, v, 0.3f, Mathf::Infinity, 1 / 60.0f);
    EXPECT_NEAR(c, 9.998164f, 1e-4f);
    EXPECT_LE(c, 10.0f);  // never overshoots

    // No time passed: nothing moves, and the velocity stays a number.
    v = 0;
    EXPECT_EQ(Mathf::SmoothDamp(10, 10, v, 0.3f, Mathf::Infinity, 0), 10);
    EXPECT_EQ(v, 0);
}

TEST(Mathf, SmoothDampVectorAndAngle) {
    Vector2 v;
    Vector2 out = Mathf::SmoothDamp(Vector2(0, 0), Vector2(10, 0), v, 1, Mathf::Infinity, 0.1f);
    EXPECT_NEAR(out.x, 0.172634f, 1e-5f);
    EXPECT_EQ(out.y, 0);
    // The cap applies to the vector's length, not per axis.
    v = {};
    // The distance is 50 and the cap 5, giving 5 * 0.0172634. Capping each axis alone would allow
    // a pull of (5, 5), which is longer.
    out = Mathf::SmoothDamp(Vector2(0, 0), Vector2(30, 40), v, 1, 5, 0.1f);
    EXPECT_NEAR(out.Magnitude(), 0.0863170f, 1e-5f);

    float av = 0;
    float a = Mathf::SmoothDampAngle(350, 10, av, 0.5f, Mathf::Infinity, 0.1f);
    EXPECT_GT(a, 350);  // goes up through 360, not down through 180
    EXPECT_GT(av, 0);
}

TEST(Mathf, Vector2Helpers) {
    EXPECT_FLOAT_EQ(Vector2::Angle({1, 0}, {0, 1}), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, -1}), -90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {-1, 1}), 135);
    // A zero vector has no direction, so the angle is defined as 0 rather than NaN.
    EXPECT_EQ(Vector2::Angle({0, 0}, {1, 0}), 0);
    Vector2 m = Vector2::MoveTowards({0, 0}, {3, 4}, 1);
    EXPECT_FLOAT_EQ(m.x, 0.6f);
    EXPECT_FLOAT_EQ(m.y, 0.8f);
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 9), Vector2(3, 4));
}

TEST(Mathf, PerlinNoiseIsSmoothDeterministicAndBounded) {
    // The bounds start inverted so that the first sample replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 50; ++j) {
            float x = i * 0.137f - 10, y = j * 0.291f - 3;
            float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, 1);
            EXPECT_EQ(n, Mathf::PerlinNoise(x, y));
            EXPECT_NEAR(n, Mathf::PerlinNoise(x + 0.001f, y), 0.01f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
    }
    EXPECT_GT(hi - lo, 0.4f);  // real variation, not a flat field
    // Whole-number coordinates land on the noise lattice, where the value is the middle of the
    // range, also for negative and large input.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, 7), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(-300, 1e5f), 0.5f);
}

TEST(AnimationCurve, HermiteSegmentsAndClampedEnds) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0);

    AnimationCurve single({Keyframe(1, 4)});
    EXPECT_EQ(single.Evaluate(-5), 4);
    EXPECT_EQ(single.Evaluate(5), 4);

    auto linear = AnimationCurve::Linear(0, 0, 1, 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 10);

    auto ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // With flat tangents the curve is 3t² - 2t³, so 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);

    // Keys given out of order are sorted; the tangents shape the middle.
    AnimationCurve shaped({Keyframe(2, 1, 0, 0), Keyframe(0, 0, 0, 2)});
    EXPECT_FLOAT_EQ(shaped.Evaluate(1), 1.0f);
    // A quarter of the way along a 2-second segment, the out tangent adds 0.140625 * 2 * 2 =
    // 0.5625 and the end value adds 0.15625.
    EXPECT_FLOAT_EQ(shaped.Evaluate(0.5f), 0.71875f);

    // An infinite tangent turns the segment into a step that holds the left value until the next
    // key's time.
    AnimationCurve step({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5)});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 5);

    EXPECT_EQ(AnimationCurve::Constant(0, 3, 7).Evaluate(1.5f), 7);
    // Both ends share time 1, and a curve holds one key per time.
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 9).length(), 1);
}

TEST(AnimationCurve, AddKeyKeepsOrderAndRefusesDuplicates) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 1), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 0), 2);
    // A refused key returns -1 and leaves the stored value alone; the other calls return the index
    // where the key landed.
    EXPECT_EQ(c.AddKey(1, 9), -1);
    EXPECT_EQ(c[1].value, 1);
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, JsonRoundTripAndBadInput) {
    // JSON has no infinity literal, so it travels as a string. The second key shows that tangents
    // may be left out.
    auto json = nlohmann::json::parse(R"({"keys":[
        {"time":0,"value":1,"inTangent":0,"outTangent":"Infinity"},
        {"time":1,"value":3}]})");
    auto curve = AnimationCurve::FromJson(json);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->length(), 2);
    EXPECT_TRUE(std::isinf((*curve)[0].outTangent));
    EXPECT_EQ(AnimationCurve::FromJson(curve->ToJson()), curve);
    EXPECT_EQ(json.get<AnimationCurve>(), *curve);

    // Wrong root type, wrong keys type, missing time, and fields of the wrong type; the last time
    // is a valid double but too large for a float.
    const char* bad[] = {R"([])",
                         R"({"keys":3})",
                         R"({"keys":[{"value":1}]})",
                         R"({"keys":[{"time":"x","value":1}]})",
                         R"({"keys":[{"time":0,"value":1,"inTangent":true}]})",
                         R"({"keys":[{"time":1e300,"value":1}]})"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(text), &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The same input fails in two ways: FromJson reports through its error string, while the
        // library's get throws.
        EXPECT_THROW(nlohmann::json::parse(text).get<AnimationCurve>(), nlohmann::json::exception);
    }
}
