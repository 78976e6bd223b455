/*
 * Checks calendar dates, time spans, their text forms and conversion between UTC and local time.
 * Expected values are mostly written out by hand, and loops over long ranges then compare
 * operations with each other, such as writing against parsing. Tests that depend on a time zone
 * use a fixture which sets TZ for the process and puts it back afterwards, along with the real
 * clock. Equality ignores the kind of a date, so the kind has to be checked by its own assertions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/datetime.h"

using engine::DateTime;
using engine::DateTimeFormat;
using engine::DateTimeKind;
using engine::DayOfWeek;
using engine::TimeSpan;

namespace {
// Switches the C library's time zone for one test and restores it after.
class DateTimeZone : public ::testing::Test {
  protected:
    // Changing the variable alone is not enough: tzset makes the C library read TZ again, and some
    // conversion functions need not do that themselves.
    void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        if (old) saved_ = old;
    }
    // gtest runs this after a failed assertion as well, so neither the zone nor an injected clock
    // leaks into the next test. The clock used below refers to a local variable of its test and
    // must not outlive it for long.
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        DateTime::SetClockForTests(nullptr);
    }

  private:
    // Empty means TZ was not set at all, which is different from being set to an empty string.
    std::optional<std::string> saved_;
};

// POSIX rules count offsets westward, so EST5 is UTC-5. Summer time runs from the second Sunday in
// March to the first Sunday in November, changing at 02:00 by default. Spelling out the rule
// avoids any need for an installed zone database.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// Minus ten means UTC+10. Summer time here spans the new year, from the first Sunday in October to
// the first Sunday in April, ending at 03:00.
constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime(y, mo, d, h, mi, s, DateTimeKind::Utc);
}
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime(y, mo, d, h, mi, s, DateTimeKind::Local);
}
}  // namespace

TEST(DateTime, CalendarFieldsAndLimits) {
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // The constructor goes no finer than a millisecond, which is 10,000 ticks, so 9,999 more reach
    // the last tick of the calendar.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);

    DateTime dt(2024, 2, 29, 13, 45, 30, 250);
    EXPECT_EQ(dt.Year(), 2024);
    EXPECT_EQ(dt.Month(), 2);
    EXPECT_EQ(dt.Day(), 29);
    EXPECT_EQ(dt.Hour(), 13);
    EXPECT_EQ(dt.Minute(), 45);
    EXPECT_EQ(dt.Second(), 30);
    EXPECT_EQ(dt.Millisecond(), 250);
    EXPECT_EQ(dt.DayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January plus 29 of February.
    EXPECT_EQ(dt.DayOfYear(), 60);
    EXPECT_EQ(dt.Date(), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2023, 12, 31).DayOfYear(), 365);
    EXPECT_EQ(DateTime(2000, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime(2017, 1, 1).DayOfWeek(), DayOfWeek::Sunday);

    // Century years are leap years only when divisible by 400, hence 2000 but not 1900.
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 4), 30);
    // A month out of range gives 0 days and does not throw.
    EXPECT_EQ(DateTime::DaysInMonth(2024, 13), 0);

    // Invalid fields have two outcomes: TryCreate returns an empty result, while the constructor
    // throws.
    EXPECT_FALSE(DateTime::TryCreate(2023, 2, 29));
    EXPECT_FALSE(DateTime::TryCreate(0, 1, 1));
    EXPECT_FALSE(DateTime::TryCreate(2023, 1, 1, 24));
    EXPECT_THROW(DateTime(2023, 13, 1), std::out_of_range);

    // Walking every day across four centuries agrees with the fields.
    DateTime day(1899, 12, 25);
    // 146,400 steps are slightly more than the 146,097 days of a full Gregorian cycle, so the walk
    // from 1899 into 2300 meets each kind of century year.
    for (int i = 0; i < 400 * 366; ++i) {
        DateTime next = day.AddDays(1);
        bool newMonth = next.Day() == 1;
        // A new month must begin exactly when the previous day was the last of its month. ASSERT
        // stops at the first wrong day, where EXPECT could print thousands of failures.
        ASSERT_EQ(newMonth, day.Day() == DateTime::DaysInMonth(day.Year(), day.Month())) << day;
        ASSERT_EQ(next.DayOfWeek(),
                  static_cast<DayOfWeek>((static_cast<int>(day.DayOfWeek()) + 1) % 7));
        ASSERT_EQ(DateTime(next.Year(), next.Month(), next.Day()), next);
        day = next;
    }
}

TEST(DateTime, ArithmeticAndMonthEnds) {
    DateTime jan31(2023, 1, 31, 8, 0, 0);
    // A day that the target month lacks is clamped to its last day, so 31 January gives 28 or 29
    // February and does not spill into March.
    EXPECT_EQ(jan31.AddMonths(1), DateTime(2023, 2, 28, 8, 0, 0));
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2023, 12, 15).AddMonths(1), DateTime(2024, 1, 15));
    // Going back past a year boundary needs rounding down: counted from January 2023 as 0, month
    // -13 is two years back plus 11, which is December 2021.
    EXPECT_EQ(DateTime(2023, 1, 15).AddMonths(-13), DateTime(2021, 12, 15));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59).AddSeconds(1), DateTime(2024, 1, 1));
    EXPECT_EQ(DateTime(2023, 3, 1).AddDays(-1), DateTime(2023, 2, 28));
    EXPECT_EQ(DateTime(2023, 1, 1).AddHours(36), DateTime(2023, 1, 2, 12, 0, 0));
    EXPECT_EQ(DateTime(2023, 1, 1).AddMinutes(-1), DateTime(2022, 12, 31, 23, 59, 0));
    // Fractions round to the millisecond.
    EXPECT_EQ(DateTime(2023, 1, 1).AddSeconds(0.00049).Ticks(), DateTime(2023, 1, 1).Ticks());
    // A half rounds up to 2 ms, while the 0.49 ms above rounds down to nothing.
    EXPECT_EQ(DateTime(2023, 1, 1).AddMilliseconds(1.5).Millisecond(), 2);
    EXPECT_EQ(DateTime(2023, 1, 1, DateTimeKind::Utc).AddDays(1).Kind(), DateTimeKind::Utc);

    // Saturation instead of failure.
    EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime(9999, 6, 1).AddMonths(12), DateTime::MaxValue());
    // Adding these tick counts directly would overflow a signed 64-bit integer, so the limit has
    // to be detected before the sum is formed.
    EXPECT_EQ(DateTime::MaxValue().AddTicks(INT64_MAX), DateTime::MaxValue());

    TimeSpan diff = DateTime(2023, 3, 1) - DateTime(2023, 2, 27, 12, 0, 0);
    // 12 hours remain of 27 February, and the 28th adds 24.
    EXPECT_EQ(diff.TotalHours(), 36);
    EXPECT_EQ(DateTime(2023, 3, 1) - TimeSpan(1, 0, 0), DateTime(2023, 2, 28, 23, 0, 0));
    EXPECT_LT(DateTime(2023, 3, 1), DateTime(2023, 3, 2));
    // The kind plays no part in comparing.
    EXPECT_EQ(DateTime(2023, 3, 1, DateTimeKind::Utc), DateTime(2023, 3, 1, DateTimeKind::Local));
}

TEST(TimeSpan, ComponentsTotalsAndFactories) {
    // Five arguments are days, hours, minutes, seconds and milliseconds; three are hours, minutes
    // and seconds.
    TimeSpan s(1, 2, 3, 4, 5);
    EXPECT_EQ(s.Days(), 1);
    EXPECT_EQ(s.Hours(), 2);
    EXPECT_EQ(s.Minutes(), 3);
    EXPECT_EQ(s.Seconds(), 4);
    EXPECT_EQ(s.Milliseconds(), 5);
    EXPECT_DOUBLE_EQ(s.TotalHours(), 26 + 3 / 60.0 + 4.005 / 3600.0);
    // Surplus hours carry over: 26 hours read as 1 day and 2 hours.
    EXPECT_EQ(TimeSpan(26, 0, 0).Days(), 1);
    EXPECT_EQ(TimeSpan(26, 0, 0).Hours(), 2);

    TimeSpan neg = -TimeSpan(0, 1, 30);
    // Each part of a negative span carries the sign, so -90 seconds read as -1 minute and -30
    // seconds.
    EXPECT_EQ(neg.Minutes(), -1);
    EXPECT_EQ(neg.Seconds(), -30);
    EXPECT_EQ(neg.Duration(), TimeSpan(0, 1, 30));
    // Flipping the sign of the smallest span saturates at the largest one and does not overflow.
    EXPECT_EQ(TimeSpan::MinValue().Duration(), TimeSpan::MaxValue());

    EXPECT_EQ(TimeSpan::FromDays(1.5), TimeSpan(36, 0, 0));
    EXPECT_EQ(TimeSpan::FromHours(0.25), TimeSpan(0, 15, 0));
    EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
    // Negative parts are simply summed: -2 s and -500 ms make -2.5 s.
    EXPECT_EQ(TimeSpan::FromSeconds(-2.5), TimeSpan(0, 0, 0, -2, -500));
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.4), TimeSpan::Zero());
    // Converting a double that is out of range, or NaN, to an integer is undefined in C++, so both
    // need handling first: too large saturates and NaN becomes zero.
    EXPECT_EQ(TimeSpan::FromSeconds(1e30), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")), TimeSpan::Zero());
    EXPECT_EQ(TimeSpan::MaxValue() + TimeSpan(1), TimeSpan::MaxValue());
    EXPECT_GT(TimeSpan(0, 0, 2), TimeSpan(0, 0, 1));
    EXPECT_EQ(TimeSpan(0, 0, 1) - TimeSpan(0, 0, 3), -TimeSpan(0, 0, 2));
}

TEST(DateTime, InvariantTextIsExact) {
    DateTime dt(2020, 1, 5, 22, 7, 9);
    EXPECT_EQ(dt.ToString(), "01/05/2020 22:07:09");
    // This form pads neither month, day nor hour, while minutes and seconds keep two digits.
    EXPECT_EQ(dt.ToString(DateTimeFormat::AmPm), "1/5/2020 10:07:09 PM");
    // On the 12-hour clock hour 0 is written as 12 AM, and hour 12 stays 12 but with PM.
    EXPECT_EQ(DateTime(2020, 1, 5, 0, 30, 0).ToString(DateTimeFormat::AmPm),
              "1/5/2020 12:30:00 AM");
    EXPECT_EQ(DateTime(2020, 1, 5, 12, 0, 0).ToString(DateTimeFormat::AmPm),
              "1/5/2020 12:00:00 PM");
    EXPECT_EQ(DateTime(5, 11, 30).ToString(), "11/30/0005 00:00:00");

    EXPECT_EQ(DateTime::ParseExact("01/05/2020 10:00:00"), DateTime(2020, 1, 5, 10, 0, 0));
    // The text names no zone, so the parsed date claims none.
    EXPECT_EQ(DateTime::ParseExact("01/05/2020 10:00:00")->Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(DateTime::ParseExact("1/5/2020 10:00:00 PM", DateTimeFormat::AmPm),
              DateTime(2020, 1, 5, 22, 0, 0));
    EXPECT_EQ(DateTime::ParseExact("12/31/2020 12:00:00 AM", DateTimeFormat::AmPm),
              DateTime(2020, 12, 31));
    // Padded month and day are accepted here although ToString does not write them. 12 PM must
    // stay hour 12, where adding 12 as for other PM hours would give 24.
    EXPECT_EQ(DateTime::ParseExact("01/05/2020 12:59:59 PM", DateTimeFormat::AmPm),
              DateTime(2020, 1, 5, 12, 59, 59));

    // The default form has fixed widths and leaves no slack: no missing zeros, outer spaces, signs
    // or trailing text. Digits in the right places are not enough either, since 30 February and
    // year 0 are refused.
    const char* badInvariant[] = {"",
                                  "2020-01-05",
                                  "1/5/2020 10:00:00",
                                  " 01/05/2020 10:00:00",
                                  "01/05/2020 10:00:00 ",
                                  "01/05/2020 10:00",
                                  "01/05/2020T10:00:00",
                                  "13/05/2020 10:00:00",
                                  "02/30/2020 10:00:00",
                                  "01/05/2020 24:00:00",
                                  "01/05/2020 10:60:00",
                                  "01/05/0000 10:00:00",
                                  "01/05/20201 10:00:00",
                                  "+1/05/2020 10:00:00",
                                  "01/05/2020 10:00:00 PM"};
    for (const char* text : badInvariant) EXPECT_FALSE(DateTime::ParseExact(text)) << text;
    // Hours run from 1 to 12 here, so both 0 and 13 fail. The marker must be upper case, and month
    // and day take at most two digits.
    const char* badAmPm[] = {"1/5/2020 10:00:00",     "1/5/2020 0:00:00 AM",
                             "1/5/2020 13:00:00 PM",  "1/5/2020 10:00:00 pm",
                             "1/5/2020 10:0:00 AM",   "001/5/2020 1:00:00 AM",
                             "1/5/2020 10:00:00 PM ", "1/5/2020  10:00:00 PM"};
    for (const char* text : badAmPm)
        EXPECT_FALSE(DateTime::ParseExact(text, DateTimeFormat::AmPm)) << text;

    // Every form written reads back the same.
    for (DateTime d = DateTime(2019, 12, 30, 23, 0, 0); d < DateTime(2020, 1, 3);
         d = d.AddMinutes(37)) {
        // 37 shares no factor with 60, so the steps land on each minute of the hour in turn, and
        // the range crosses midnight, noon and the new year.
        EXPECT_EQ(DateTime::ParseExact(d.ToString()), d);
        EXPECT_EQ(DateTime::ParseExact(d.ToString(DateTimeFormat::AmPm), DateTimeFormat::AmPm), d);
    }
}

TEST_F(DateTimeZone, LocalTimeAcrossDaylightSavingChanges) {
    UseZone(kNewYork);
    // Spring forward, 14 March 2021: 02:00 EST becomes 03:00 EDT (07:00 UTC).
    EXPECT_EQ(Utc(2021, 3, 14, 6, 59, 59).ToLocalTime(), Local(2021, 3, 14, 1, 59, 59));
    EXPECT_EQ(Utc(2021, 3, 14, 7, 0, 0).ToLocalTime(), Local(2021, 3, 14, 3, 0, 0));
    // The comparison above would pass with any kind, so the kind is checked by itself.
    EXPECT_EQ(Utc(2021, 3, 14, 7, 0, 0).ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(Local(2021, 3, 14, 1, 30).ToUniversalTime(), Utc(2021, 3, 14, 6, 30));
    EXPECT_EQ(Local(2021, 3, 14, 3, 30).ToUniversalTime(), Utc(2021, 3, 14, 7, 30));
    // 02:30 does not exist on this day. It is read with the standard offset of five hours, giving
    // 07:30 UTC, which a clock in New York shows as 03:30.
    EXPECT_EQ(Local(2021, 3, 14, 2, 30).ToUniversalTime(), Utc(2021, 3, 14, 7, 30));  // skipped
    EXPECT_EQ(Local(2021, 7, 1, 12).ToUniversalTime(), Utc(2021, 7, 1, 16));
    EXPECT_EQ(Local(2021, 1, 1, 12).ToUniversalTime().Kind(), DateTimeKind::Utc);

    // Fall back, 7 November 2021: 02:00 EDT becomes 01:00 EST (06:00 UTC).
    EXPECT_EQ(Utc(2021, 11, 7, 5, 30).ToLocalTime(), Local(2021, 11, 7, 1, 30));
    // Two UTC times an hour apart give the same local time, so the way back has to choose one of
    // them.
    EXPECT_EQ(Utc(2021, 11, 7, 6, 30).ToLocalTime(), Local(2021, 11, 7, 1, 30));
    EXPECT_EQ(Local(2021, 11, 7, 1, 30).ToUniversalTime(),
              Utc(2021, 11, 7, 6, 30));  // twice: standard

    // Unspecified converts like Local one way and like Utc the other.
    DateTime plain(2021, 1, 1, 12, 0, 0);
    // 12:00 is taken as New York time and gains five hours; below, the same value is taken as UTC
    // and loses five.
    EXPECT_EQ(plain.ToUniversalTime(), Utc(2021, 1, 1, 17));
    EXPECT_EQ(plain.ToLocalTime(), Local(2021, 1, 1, 7));
    // Already converted: unchanged.
    EXPECT_EQ(Utc(2021, 1, 1).ToUniversalTime(), Utc(2021, 1, 1));
    EXPECT_EQ(Local(2021, 1, 1).ToLocalTime(), Local(2021, 1, 1));

    // Round trips every 10 minutes through both changes; only the repeated hour
    // of the autumn (read as standard time) comes back shifted.
    for (DateTime u : {Utc(2021, 3, 13), Utc(2021, 11, 6)}) {
        // The end is fixed from the starting value before u moves, so each walk covers two days
        // around its change.
        for (DateTime end = u.AddDays(2); u < end; u = u.AddMinutes(10)) {
            DateTime back = u.ToLocalTime().ToUniversalTime();
            // These are the UTC times of the first pass through 01:00 to 02:00. For example 05:30
            // shows as 01:30, which is read back as standard time and becomes 06:30.
            bool repeatedHour = u >= Utc(2021, 11, 7, 5) && u < Utc(2021, 11, 7, 6);
            if (repeatedHour)
                EXPECT_EQ(back, u.AddHours(1)) << u;
            else
                EXPECT_EQ(back, u) << u;
            DateTime local = u.ToLocalTime();
            // Local time survives its own round trip even in the repeated hour, because both UTC
            // candidates show the same local time.
            DateTime there = local.ToUniversalTime().ToLocalTime();
            EXPECT_EQ(there, local) << u;
        }
    }
}

TEST_F(DateTimeZone, LocalTimeCrossesMonthAndYearEnds) {
    UseZone(kSydney);  // UTC+11 in January (summer time)
    // 20:00 plus 11 hours is 31:00, or 07:00 on the next day, which is already February.
    EXPECT_EQ(Utc(2021, 1, 31, 20).ToLocalTime(), Local(2021, 2, 1, 7));
    EXPECT_EQ(Utc(2021, 12, 31, 13).ToLocalTime(), Local(2022, 1, 1));
    EXPECT_EQ(Local(2022, 1, 1).ToUniversalTime(), Utc(2021, 12, 31, 13));
    EXPECT_EQ(Local(2021, 3, 1, 5).ToUniversalTime(), Utc(2021, 2, 28, 18));
    // Autumn change, 4 April 2021: 03:00 AEDT becomes 02:00 AEST.
    EXPECT_EQ(Local(2021, 4, 4, 2, 30).ToUniversalTime(), Utc(2021, 4, 3, 16, 30));
    // Near the ends of the calendar the conversion saturates instead of wrapping.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime(), DateTime::MaxValue());
    // Sydney is ahead of UTC, so going to UTC subtracts hours and would take tick 0 below the
    // start, just as adding them above would pass the end.
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime(), DateTime::MinValue());
}

TEST_F(DateTimeZone, InjectedClockDrivesNowAndToday) {
    UseZone(kNewYork);
    int64_t ticks = Utc(2021, 3, 14, 4, 59, 59).Ticks();  // 23:59:59 local, 13 March
    // Captured by reference, so assigning to ticks moves the clock without installing it again.
    DateTime::SetClockForTests([&] { return ticks; });
    EXPECT_EQ(DateTime::UtcNow(), Utc(2021, 3, 14, 4, 59, 59));
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::Now(), Local(2021, 3, 13, 23, 59, 59));
    // Today comes from the local date: in UTC it is already 14 March at this moment.
    EXPECT_EQ(DateTime::Today(), Local(2021, 3, 13));
    EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);
    ticks += TimeSpan::TicksPerSecond;  // local midnight of the day clocks go forward
    EXPECT_EQ(DateTime::Today(), Local(2021, 3, 14));
    // 07:00 UTC is the instant of the spring change, so the local clock reads 03:00 and not 02:00.
    ticks = Utc(2021, 3, 14, 7).Ticks();
    EXPECT_EQ(DateTime::Now(), Local(2021, 3, 14, 3));

    // Changing the zone halfway also shows that conversions follow the current one. The next
    // second then crosses from 28 February to 1 March, as 2021 is no leap year.
    UseZone("UTC0");
    ticks = Utc(2021, 2, 28, 23, 59, 59).Ticks();
    EXPECT_EQ(DateTime::Today(), Local(2021, 2, 28));
    ticks += TimeSpan::TicksPerSecond;
    EXPECT_EQ(DateTime::Today(), Local(2021, 3, 1));

    // A null clock brings back the real one, so only wide bounds can be checked.
    DateTime::SetClockForTests(nullptr);
    DateTime now = DateTime::UtcNow();
    EXPECT_GT(now, Utc(2020, 1, 1));
    EXPECT_LT(now, Utc(2200, 1, 1));
}
