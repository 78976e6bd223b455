/*
 * Checks the stateless helpers for text, dates, vectors, containers, random picks, ranges and
 * percentages, and the globals that are filled from settings. Most tests compare exact results,
 * often from a table of inputs; the random ones draw many times and accept a wide band around the
 * expected count. Several depend on process-wide state: the language, the random seed, the device
 * clock, the screen size and the loaded settings. They set that state before using it, and the
 * clock test and the globals fixture also reset theirs at the end, so that later tests do not
 * inherit it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/extensions.h"
#include "core/globals.h"
#include "core/min_max.h"
#include "core/utc.h"
#include "core/utilities.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

using engine::DateTime;
using engine::DateTimeKind;
using engine::DayOfWeek;
using engine::TimeSpan;
using engine::Vector2;
using engine::Vector3;
using game::Extensions;
using game::Utc;
using game::Utilities;

TEST(Extensions, Base64) {
    struct Case {
        std::string text, encoded;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foobar", "Zm9vYmFy"},
                          {"h\xC3\xA9llo \xF0\x9F\x98\x80", "aMOpbGxvIPCfmIA="}};
    // Each row is checked in both directions. The last text is 11 bytes in UTF-8, which leaves two
    // bytes in the final group of three and so gives a single padding sign.
    for (const auto& c : cases) {
        EXPECT_EQ(Extensions::ToBase64(c.text), c.encoded) << c.text;
        EXPECT_EQ(Extensions::FromBase64(c.encoded), c.text) << c.encoded;
    }
    EXPECT_EQ(Extensions::FromBase64(" Zm9v\r\nYmFy\t"), "foobar");  // blanks are skipped
    // Undecodable bytes become U+FFFD rather than ill-formed text.
    EXPECT_EQ(Extensions::FromBase64("/w=="), "\xEF\xBF\xBD");

    // Rejected here are lengths that are not a multiple of four, too much padding, a character
    // outside the alphabet, and padding anywhere but at the very end. Failure is an empty result,
    // distinct from the empty text that decoding "" gives.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zm9", "Zm=v", "===="})
        EXPECT_FALSE(Extensions::FromBase64(bad)) << bad;
}

TEST(Extensions, DateTexts) {
    DateTime dt;
    // The month comes first, so this is 5 January and not 1 May.
    EXPECT_TRUE(Extensions::DateTimeTryParse("01/05/2020 10:00:00", dt));
    EXPECT_EQ(dt, DateTime(2020, 1, 5, 10, 0, 0));
    // The format is strict: two-digit month and day, slashes, a time part and no leading blank. A
    // failed parse overwrites the output with MaxValue, so a caller cannot count on its earlier
    // value surviving.
    for (const char* bad : {"", "2020-01-05", "1/5/2020 10:00:00", " 01/05/2020 10:00:00"}) {
        EXPECT_FALSE(Extensions::DateTimeTryParse(bad, dt)) << bad;
        EXPECT_EQ(dt, DateTime::MaxValue()) << bad;
    }
    DateTime fallback(2001, 2, 3);
    EXPECT_EQ(Extensions::DateTimeParse("nonsense", fallback), fallback);
    EXPECT_EQ(Extensions::ToInvariantDateTime("02/03/2001 04:05:06", fallback),
              DateTime(2001, 2, 3, 4, 5, 6));
    EXPECT_EQ(Extensions::DateTimeToString(DateTime(2001, 2, 3, 4, 5, 6)), "02/03/2001 04:05:06");
    EXPECT_EQ(Extensions::ToInvariantString(DateTime(2001, 12, 31)), "12/31/2001 00:00:00");
    EXPECT_EQ(Extensions::ToString(DateTime(2001, 12, 31, 23, 0, 0)), "12/31/2001 23:00:00");
    // The result is the second date minus the first and keeps fractions. Utc::DiffSeconds
    // subtracts the other way round and drops them.
    EXPECT_DOUBLE_EQ(
        Extensions::DiffSeconds(DateTime(2020, 1, 1), DateTime(2020, 1, 1).AddSeconds(90.5)), 90.5);
}

TEST(Extensions, ToShortString) {
    // The expected unit letters are the English ones, so the test stops here if that language
    // cannot be set.
    ASSERT_TRUE(engine::Localization::SetLanguage("English"));
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // Three arguments are hours, minutes, seconds; four put days in front; five add milliseconds
    // at the end. At most two units are shown, and a zero unit between them is skipped: one day
    // and five minutes gives "1d 5m". Less than a whole second, zero and negative spans give an
    // empty text.
    const Case cases[] = {
        {TimeSpan(26, 0, 0), "1d 2h"},  // days and hours, no minutes
        {TimeSpan(1, 2, 30, 0), "1d 2h"},
        {TimeSpan(0, 1, 30), "1m 30s"},  // exactly one minute shows seconds
        {TimeSpan(0, 1, 0), "1m 0s"},
        {TimeSpan(0, 2, 30), "2m"},
        {TimeSpan(0, 0, 45), " 45s"},  // seconds alone keep a leading blank
        {TimeSpan(13, 5, 0), "13h"},   // from 12 hours on, no minutes
        {TimeSpan(11, 5, 0), "11h 5m"},
        {TimeSpan(3, 0, 0), "3h 0m"},
        {TimeSpan(1, 0, 5, 0, 0), "1d 5m"},
        {TimeSpan(0, 0, 0, 0, 999), ""},
        {TimeSpan::Zero(), ""},
        {-TimeSpan(5, 0, 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Extensions::ToShortString(c.span), c.text) << c.span.TotalSeconds();
}

TEST(Extensions, WeekOfYear) {
    // 1 January is week 1 whatever the first day.
    for (int year = 2015; year <= 2028; ++year)
        for (int first = 0; first < 7; ++first)
            EXPECT_EQ(Utc::GetWeekInvariant(DateTime(year, 1, 1), static_cast<DayOfWeek>(first)),
                      1);
    // 2017 began on a Sunday.
    EXPECT_EQ(Utc::GetWeekInvariant(DateTime(2017, 1, 2), DayOfWeek::Monday), 2);
    // With Sunday first, 1 to 7 January 2017 is one full week, so the number changes on the 8th.
    EXPECT_EQ(Utc::GetWeekInvariant(DateTime(2017, 1, 7), DayOfWeek::Sunday), 1);
    EXPECT_EQ(Utc::GetWeekInvariant(DateTime(2017, 1, 8), DayOfWeek::Sunday), 2);
    // Week 1 is Sunday 1 January alone and week 2 starts on the 2nd. 31 December is 363 days after
    // that, which is 51 full weeks and 6 days, hence 2 + 51 = 53.
    EXPECT_EQ(Utc::GetWeekInvariant(DateTime(2017, 12, 31), DayOfWeek::Monday), 53);
    // 2021 began on a Friday: with Monday first, week 2 starts on 4 January.
    EXPECT_EQ(Utc::GetWeekInvariant(DateTime(2021, 1, 3), DayOfWeek::Monday), 1);
    EXPECT_EQ(Extensions::GetWeekInvariant(DateTime(2021, 1, 4), DayOfWeek::Monday), 2);
}

TEST(Utc, TimestampsTruncateTowardZero) {
    // Half a second before the epoch is -0.5, which truncates to 0; rounding down would give -1.
    // The next line does the same with -1.5, giving -1.
    EXPECT_EQ(Utc::Timestamp(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc)), 0);
    EXPECT_EQ(Utc::Timestamp(DateTime(1969, 12, 31, 23, 59, 58, 500, DateTimeKind::Utc)), -1);
    EXPECT_EQ(Utc::Timestamp(DateTime(1970, 1, 1, 0, 0, 1, 999, DateTimeKind::Utc)), 1);
    // The kind is not looked at.
    EXPECT_EQ(Utc::ToTimestamp(DateTime(2020, 1, 1, DateTimeKind::Local)), 1577836800);
    EXPECT_EQ(Utc::ToDateTime(1577836800), DateTime(2020, 1, 1));
    EXPECT_EQ(Utc::ToDateTime(0).Kind(), DateTimeKind::Utc);
    // A timestamp beyond the date range is capped at MaxValue instead of overflowing.
    EXPECT_EQ(Utc::ToDateTime(std::numeric_limits<int64_t>::max()), DateTime::MaxValue());
    // First minus second is -1.9 seconds, truncated to -1.
    EXPECT_EQ(Utc::DiffSeconds(DateTime(2020, 1, 1), DateTime(2020, 1, 1, 0, 0, 1, 900)), -1);
    EXPECT_EQ(Utc::DiffSeconds(DateTime(2020, 1, 2), DateTime(2020, 1, 1)), 86400);
    EXPECT_EQ(Utc::UnixEpoch, DateTime(1970, 1, 1));
}

TEST(Utc, ReadsTheDeviceClock) {
    DateTime now(2021, 3, 31, 23, 59, 30, DateTimeKind::Utc);
    // The lambda captures `now` by reference, so assigning to `now` below moves the clock without
    // installing it again.
    DateTime::SetClockForTests([&] { return now.Ticks(); });
    // The sign is the clock minus the argument: a moment in the past is positive, one in the
    // future negative.
    EXPECT_EQ(Utc::SecondsFromNow(now.AddMinutes(-1)), 60);
    EXPECT_EQ(Utc::SecondsFromNow(now.AddMinutes(1)), -60);
    EXPECT_EQ(Utc::TimestampNow(), Utc::Timestamp(now));
    EXPECT_EQ(Utc::TimestampToday(), Utc::Timestamp(DateTime(2021, 3, 31)));
    now = now.AddSeconds(30);  // midnight, into April
    EXPECT_EQ(Utc::TimestampToday(), Utc::Timestamp(DateTime(2021, 4, 1)));
    // The installed lambda refers to a local variable, so it must be removed before the test
    // returns or a later clock read would use a dead reference.
    DateTime::SetClockForTests(nullptr);
}

TEST(Extensions, Vectors) {
    // Angles are in degrees and turn counterclockwise, taking the x axis to the y axis. The
    // comparison is approximate because the float sine and cosine are not exact at these angles.
    Vector2 r = Extensions::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    r = Extensions::Rotate({2, 1}, -180);
    EXPECT_NEAR(r.x, -2, 1e-5);
    EXPECT_NEAR(r.y, -1, 1e-5);

    EXPECT_EQ(Extensions::Clamp({5, -5}, {0, 0}, {1, 1}), Vector2(1, 0));
    // The two flags choose whether x and y are clamped; left out, both are.
    EXPECT_EQ(Extensions::Clamp({5, -5}, {0, 0}, {1, 1}, true, false), Vector2(1, -5));
    EXPECT_EQ(Extensions::Clamp({5, -5}, {0, 0}, {1, 1}, false, true), Vector2(5, 0));
    // An empty optional keeps that component as it was.
    EXPECT_EQ(Extensions::Replace(Vector2(1, 2), std::nullopt, 7), Vector2(1, 7));
    EXPECT_EQ(Extensions::Replace(Vector3(1, 2, 3), 9, std::nullopt, 8), Vector3(9, 2, 8));
    EXPECT_EQ(Extensions::ToVector2List({{1, 2, 3}, {4, 5, 6}}),
              (std::vector<Vector2>{{1, 2}, {4, 5}}));

    const float inf = std::numeric_limits<float>::infinity();
    // One infinite component of the right sign is enough; the other may be finite.
    EXPECT_TRUE(Extensions::IsPositiveInfinity({1, inf}));
    EXPECT_FALSE(Extensions::IsPositiveInfinity({-inf, 1}));
    EXPECT_TRUE(Extensions::IsNegativeInfinity({-inf, 1}));
    EXPECT_FALSE(Extensions::IsNegativeInfinity({inf, inf}));
}

TEST(Extensions, Shift) {
    std::array<int, 5> slots = {10, 11, 12, 13, 14};
    // Shifting works in place and returns the same container. Elements move toward the front, so
    // index 2 lands at 0, and the freed places at the end get the default value.
    EXPECT_EQ(&Extensions::Shift(slots, 2), &slots);
    EXPECT_EQ(slots, (std::array<int, 5>{12, 13, 14, 0, 0}));

    std::vector<std::string> names = {"a", "b", "c"};
    // A shift by the full length leaves nothing to move, so every element becomes the default.
    Extensions::Shift(names, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"", "", ""}));

    engine::LogCapture log;
    std::vector<int> same = {1, 2, 3};
    // Zero and negative amounts change nothing and log the message once per call, which makes the
    // two counted below.
    Extensions::Shift(same, 0);
    Extensions::Shift(same, -1);
    EXPECT_EQ(same, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Count("Implement Array.UnShift() and use that instead."), 2);
}

TEST(Extensions, RandomPicksAndShuffles) {
    // A fixed seed makes the draws repeat from run to run, so the checks on what was seen do not
    // fail by chance.
    engine::Random::InitState(7);
    const std::vector<int> list = {4, 5, 6};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Extensions::Random(list));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    int plain[] = {9};
    EXPECT_EQ(Extensions::Random(plain), 9);

    std::unordered_set<int> set = {1, 2, 3, 4};
    // The loop ends only because each call takes out the element it returns; the collected set
    // then shows that all four came out.
    std::set<int> removed;
    while (!set.empty()) removed.insert(Extensions::RemoveRandom(set));
    EXPECT_EQ(removed, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(Extensions::RemoveRandom(set), 0);  // empty: default value, nothing removed

    // Two elements: each order about half the time.
    engine::Rng rng(42);
    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<int> pair = {1, 2};
        Extensions::Shuffle(pair, rng);
        swapped += pair[0] == 2;
    }
    // The standard deviation for 2000 even choices is about 22, so a margin of 120 leaves a fair
    // shuffle plenty of room while a biased one falls outside.
    EXPECT_NEAR(swapped, 1000, 120);

    // A shuffle keeps every element and, over many runs, puts each anywhere.
    std::map<std::pair<int, int>, int> placed;
    for (int i = 0; i < 3000; ++i) {
        std::vector<int> v = {0, 1, 2, 3, 4};
        Extensions::Shuffle(v);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // Sorting a copy shows that no value was lost or doubled, and leaves `v` in its shuffled
        // order for the position count.
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        for (int p = 0; p < 5; ++p) ++placed[{v[p], p}];
    }
    // Each of the five values should land in each place a fifth of the time: 3000 / 5 = 600.
    for (const auto& [where, count] : placed) EXPECT_NEAR(count, 600, 150);
    // The map holds only pairs that occurred, so the loop above would pass over a value that never
    // reached some place. The size check catches that: 5 values times 5 places is 25.
    EXPECT_EQ(placed.size(), 25u);

    std::vector<int> one = {3};
    Extensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{3});

    EXPECT_TRUE(Extensions::Contains(list, 5));
    EXPECT_FALSE(Extensions::Contains(list, 7));
    EXPECT_EQ(Extensions::ToList(std::array<int, 2>{1, 2}), (std::vector<int>{1, 2}));
}

TEST(MinMax, RangesAndEnds) {
    engine::Random::InitState(11);
    game::MinMaxInt ints(3, 7);
    std::set<int> drawn;
    for (int i = 0; i < 500; ++i) drawn.insert(ints.Random());
    EXPECT_EQ(drawn, (std::set<int>{3, 4, 5, 6}));  // never 7
    // Equal ends would be an empty range with the upper end left out, so that one value is
    // returned instead.
    EXPECT_EQ(game::MinMaxInt(5, 5).Random(), 5);
    // Exclusive refers to the upper end only: 7 is out but 3 is still in. Plain Contains agrees
    // with the inclusive form at 7.
    EXPECT_FALSE(ints.ContainsExclusive(7));
    EXPECT_TRUE(ints.ContainsInclusive(7));
    EXPECT_TRUE(ints.ContainsExclusive(3));
    EXPECT_TRUE(ints.Contains(7));
    // Clamping can return the upper end, although Random on the same range does not.
    EXPECT_EQ(ints.ClampInside(9), 7);
    EXPECT_EQ(ints.ClampInside(-1), 3);

    // For floats the upper end is accepted as a possible draw, unlike the integer range.
    game::MinMaxFloat floats(3, 7);
    for (int i = 0; i < 500; ++i) {
        float f = floats.Random();
        ASSERT_GE(f, 3.0f);
        ASSERT_LE(f, 7.0f);
    }
    EXPECT_EQ(floats.ClampInside(7.5f), 7.0f);
}

TEST(Utilities, SanitizeInput) {
    using engine::UnicodeCategory;
    // By default letters, digits and the characters '-', '.' and '_' are kept, while blanks and
    // other punctuation go. The accented letter counts as a letter.
    EXPECT_EQ(Utilities::SanitizeInput("Ab c-9!\xC3\xA9"), "Abc-9\xC3\xA9");
    EXPECT_EQ(Utilities::SanitizeInput("a.b_c-d e\tf"), "a.b_c-def");
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 4 and 2 would become part of the last escape.
    EXPECT_EQ(Utilities::SanitizeInput("\xE4\xB8\xAD\xE6\x96\x87"
                                       "42"),
              "\xE4\xB8\xAD\xE6\x96\x87"
              "42");
    EXPECT_EQ(Utilities::SanitizeInput("e\xCC\x81"), "e");             // a combining mark goes
    EXPECT_EQ(Utilities::SanitizeInput("x\xCA\xB0y"), "xy");           // a modifier letter goes
    EXPECT_EQ(Utilities::SanitizeInput("go\xF0\x9F\x98\x80!"), "go");  // so does an emoji
    // Listing the emoji keeps both of its units, so it survives whole.
    EXPECT_EQ(Utilities::SanitizeInput("go\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80"),
              "go\xF0\x9F\x98\x80");
    // A supplementary letter is two surrogate units, not a letter, so it goes.
    EXPECT_EQ(Utilities::SanitizeInput("a\xF0\x90\x90\x80"), "a");
    // A given character list replaces the default one, so the blank now stays and the dot goes.
    // The letters remain because they are allowed by category.
    EXPECT_EQ(Utilities::SanitizeInput("a b.c", " "), "a bc");
    // Here the categories are replaced and the default characters kept: letters and the digit go,
    // the blank passes by category and the dot by the character list.
    EXPECT_EQ(
        Utilities::SanitizeInput("a b.1", std::nullopt,
                                 std::vector<UnicodeCategory>{UnicodeCategory::SpaceSeparator}),
        " .");
    // With both lists empty nothing is allowed, which differs from leaving them out and getting
    // the defaults.
    EXPECT_EQ(Utilities::SanitizeInput("ab", "", std::vector<UnicodeCategory>{}), "");
    EXPECT_EQ(Utilities::SanitizeInput(""), "");
}

TEST(Utilities, GetPercentageRoundsHalvesToEven) {
    struct Case {
        int numerator, denominator, decimals;
        float expected;
    };
    // A half goes to the even neighbour: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38. The
    // same holds at one decimal, where 1/400 is 0.25 and gives 0.2. Negative decimals act as none,
    // so 1/3 to -2 gives 33.
    const Case cases[] = {
        {1, 3, 2, 33.33f},  {2, 3, 0, 67.0f},   {1, 8, 1, 12.5f},    {1, 8, 0, 12.0f},
        {3, 8, 0, 38.0f},   {1, 400, 1, 0.2f},  {3, 400, 1, 0.8f},   {-1, 8, 0, -12.0f},
        {1, -8, 0, -12.0f}, {-3, -8, 0, 38.0f}, {7, 7, 3, 100.0f},   {1, 3, 6, 33.333333f},
        {1, 16, 3, 6.25f},  {5, 1000, 0, 0.0f}, {15, 1000, 0, 2.0f}, {1, 3, -2, 33.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utilities::GetPercentage(c.numerator, c.denominator, c.decimals), c.expected)
            << c.numerator << "/" << c.denominator << " to " << c.decimals;

    engine::LogCapture log;
    // A zero denominator gives 0 and one log line instead of a division.
    EXPECT_EQ(Utilities::GetPercentage(1, 0, 2), 0.0f);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Utilities, ScreenDeviceAndPoints) {
    engine::Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(Utilities::AspectRatio(), 2.0f);
    engine::Screen::SetSize(1280, 720);
    EXPECT_FALSE(Utilities::IsIPhonePlus());

    engine::Random::InitState(3);
    int trues = 0;
    for (int i = 0; i < 1000; ++i) trues += Utilities::GetRandomBool();
    // The standard deviation for 1000 even choices is about 16, so 80 is five times that.
    EXPECT_NEAR(trues, 500, 80);

    // From the origin (1, 1) and (-1, -1) are equally far, so the order of the list decides.
    std::vector<Vector2> points = {{5, 5}, {1, 1}, {-1, -1}, {1, 1}};
    EXPECT_EQ(Utilities::GetClosestToVectorFromList({0, 0}, points),
              Vector2(1, 1));  // first of the ties
    EXPECT_EQ(Utilities::GetClosestToVectorFromList({4, 6}, points), Vector2(5, 5));
    // An empty list has no closest point; the infinite vector marks that, and callers can test for
    // it with IsPositiveInfinity.
    EXPECT_EQ(Utilities::GetClosestToVectorFromList({0, 0}, {}), Vector2::positiveInfinity());
}

namespace {
// Settings read from the real defaults, with a private data folder so no
// player's overrides take part.
class GlobalsTest : public ::testing::Test {
  protected:
    // The folder has to be set before loading, or the load would still read overrides from the
    // previous one.
    void SetUp() override {
        engine::Paths::SetDataDir(dataDir_.path());
        engine::Settings::Load();
    }
    // Globals takes its values from Settings when it loads, so Settings is reloaded first; the
    // other order would copy the values this test had set.
    void TearDown() override {
        engine::Settings::Load();
        game::Globals::Load();
    }
    // As a member it outlives TearDown, so the folder is still there for the last reload.
    testsupport::TempDir dataDir_;
};
}  // namespace

TEST_F(GlobalsTest, SettingsWithBuiltInFallbacks) {
    using game::Globals;
    // Both texts are read before anything is overridden and serve below as the reference for the
    // fallback.
    const std::string key = engine::Settings::GetString("save.xorKey");
    const std::string salt = engine::Settings::GetString("save.xorSalt");
    Globals::Load();
    EXPECT_EQ(Globals::LocalSaveXORKey().size(), 36u);
    EXPECT_EQ(Globals::LocalSaveXORSalt().size(), 37u);
    EXPECT_EQ(Globals::LocalSaveXORKey(), key);
    EXPECT_EQ(Globals::LocalSaveXORSalt(), salt);
    EXPECT_EQ(Globals::ServerAddress(), "");  // no backend unless configured
    EXPECT_EQ(Globals::AppsFlyerKey(), "");
    EXPECT_EQ(Globals::Android::AdsGameId(), "");
    EXPECT_EQ(Globals::IOS::AppsFlyerAppId(), "");
    EXPECT_FALSE(Globals::AppId().empty());

    {
        engine::LogCapture log;
        ASSERT_TRUE(engine::Settings::Set("save.xorKey", "too short"));
        // This is 37 characters but 38 bytes, so it has the right length by character count and
        // must still be refused.
        ASSERT_TRUE(engine::Settings::Set("save.xorSalt", std::string(36, 'x') + "\xC3\xA9"));
        Globals::Load();
        EXPECT_EQ(Globals::LocalSaveXORKey(), key);  // the built-in text
        EXPECT_EQ(Globals::LocalSaveXORSalt(), salt);
        EXPECT_EQ(log.Count("save.xorKey"), 1);
        EXPECT_EQ(log.Count("save.xorSalt"), 1);
        EXPECT_FALSE(log.Contains("too short"));  // the value is never logged
    }
    // Exactly 36 characters, the length required of the key, so this override is accepted.
    const std::string otherKey(36, 'k');
    engine::Settings::Set("save.xorKey", otherKey);
    // A bare host, a trailing slash and the full path all end as the same base address, so the
    // path is added when absent and not doubled when present.
    for (const char* server : {"https://game.example.org", "https://game.example.org/",
                               "https://game.example.org/api/krv/"}) {
        engine::Settings::Set("backend.serverAddress", server);
        Globals::Load();
        EXPECT_EQ(Globals::ServerAddress(), "https://game.example.org/api/krv/") << server;
    }
    // The accepted key is still in force after the three further loads in the loop.
    EXPECT_EQ(Globals::LocalSaveXORKey(), otherKey);
}
