#pragma once
// Calendar dates and durations in 100 ns ticks, counted from 0001-01-01 00:00
// on the proleptic Gregorian calendar. Save files, timers and the event week
// all rely on these exact rules, so they follow the runtime the game was
// first written for:
//   - a DateTime carries a kind (Unspecified, Utc, Local) that only the time
//     zone conversions look at; comparison and subtraction use the ticks alone;
//   - arithmetic saturates at MinValue / MaxValue instead of failing;
//   - Add*(double) rounds to the nearest millisecond, as TimeSpan::From* does;
//   - the local time zone is the C library's (TZ, /etc/localtime).
// Now(), UtcNow() and Today() read one clock that tests can replace.
#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DateTimeKind { Unspecified, Utc, Local };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// The two text forms of dates the game reads and writes (both culture-free).
enum class DateTimeFormat {
    Invariant,  // "MM/dd/yyyy HH:mm:ss", e.g. "01/05/2020 22:00:00" (what saves hold)
    AmPm,       // "M/d/yyyy h:mm:ss tt", e.g. "1/5/2020 10:00:00 PM"
};

class TimeSpan {
  public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    constexpr int64_t Ticks() const { return ticks_; }
    // Components; all carry the span's sign.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const {
        return static_cast<int>(ticks_ / TicksPerMillisecond % 1000);
    }
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const {
        return static_cast<double>(ticks_) / TicksPerMillisecond;
    }

    // Rounded to the nearest millisecond; saturates at MinValue/MaxValue; NaN gives Zero.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }

    // The absolute value (MinValue gives MaxValue).
    TimeSpan Duration() const;

    // Saturating arithmetic.
    TimeSpan operator+(TimeSpan o) const;
    TimeSpan operator-(TimeSpan o) const;
    TimeSpan operator-() const;
    TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

  private:
    int64_t ticks_ = 0;
};

class DateTime {
  public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // MinValue, Unspecified.
    constexpr DateTime() = default;
    // Ticks outside [0, MaxTicks] are clamped.
    constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks)), kind_(kind) {}
    // Throw std::out_of_range for a date that does not exist (month 13, 30 February, ...):
    // a programming error. Use TryCreate for values from outside.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(int64_t{0}); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
    static constexpr DateTime SpecifyKind(DateTime dt, DateTimeKind kind) {
        return DateTime(dt.ticks_, kind);
    }

    static bool IsLeapYear(int year);
    // 28 to 31; 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);

    // The current time: UTC, local, and the local date at midnight (kind Local).
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today();
    // Replaces the clock behind Now/UtcNow/Today; it answers UTC ticks.
    // An empty function restores the system clock.
    static void SetClockForTests(std::function<int64_t()> utcTicks);

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    constexpr int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    constexpr int Minute() const {
        return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60);
    }
    constexpr int Second() const {
        return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60);
    }
    constexpr int Millisecond() const {
        return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000);
    }
    engine::DayOfWeek DayOfWeek() const;
    // 1 for 1 January.
    int DayOfYear() const;
    // Midnight of the same day, same kind.
    constexpr DateTime Date() const {
        return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_);
    }
    constexpr TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    // All saturate at MinValue / MaxValue and keep the kind.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddDays(double days) const;
    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMilliseconds(double milliseconds) const;
    // Keeps the time of day; the day is clamped to the target month's length
    // (31 January + 1 month = 28 or 29 February).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // Utc stays as it is; Local and Unspecified are read as local time. A local
    // time that occurs twice (clocks going back) or never (clocks going
    // forward) is read with the zone's standard offset.
    DateTime ToUniversalTime() const;
    // Local stays as it is; Utc and Unspecified are read as UTC.
    DateTime ToLocalTime() const;

    std::string ToString(DateTimeFormat format = DateTimeFormat::Invariant) const;
    // The exact form only: no blanks around, every field in range; kind Unspecified.
    static std::optional<DateTime> ParseExact(std::string_view text,
                                              DateTimeFormat format = DateTimeFormat::Invariant);

    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Add(-b); }
    DateTime& operator+=(TimeSpan s) { return *this = Add(s); }
    DateTime& operator-=(TimeSpan s) { return *this = Add(-s); }
    // The kind takes no part in comparisons.
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

  private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// For test failure messages and logs: the invariant form plus the kind.
std::ostream& operator<<(std::ostream& out, DateTime dt);
std::ostream& operator<<(std::ostream& out, TimeSpan span);

}  // namespace engine
