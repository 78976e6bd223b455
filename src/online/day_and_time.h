#pragma once
// A moment of the week: day, hour and minute. The weekly maintenance window
// of the server is given in these.
#include "engine/datetime.h"

namespace game {

struct DayAndTime {
    engine::DayOfWeek day = engine::DayOfWeek::Sunday;
    int hour = 0;
    int minute = 0;

    constexpr DayAndTime() = default;
    constexpr DayAndTime(engine::DayOfWeek d, int h, int m) : day(d), hour(h), minute(m) {}
    // Its day of the week, hour and minute.
    explicit DayAndTime(engine::DateTime dt)
        : day(dt.DayOfWeek()), hour(dt.Hour()), minute(dt.Minute()) {}

    // Earlier in the week (Sunday first), or the same day at the same time
    // or earlier: the bound itself counts.
    constexpr bool IsBefore(const DayAndTime& other) const {
        if (day != other.day) return static_cast<int>(day) < static_cast<int>(other.day);
        return MinuteOfDay() <= other.MinuteOfDay();
    }
    // Later in the week, or the same day at the same time or later.
    constexpr bool IsAfter(const DayAndTime& other) const {
        if (day != other.day) return static_cast<int>(day) > static_cast<int>(other.day);
        return MinuteOfDay() >= other.MinuteOfDay();
    }

    friend constexpr bool operator<(const DayAndTime& a, const DayAndTime& b) {
        return a.IsBefore(b);
    }
    friend constexpr bool operator>(const DayAndTime& a, const DayAndTime& b) {
        return a.IsAfter(b);
    }

  private:
    constexpr int MinuteOfDay() const { return hour * 60 + minute; }
};

}  // namespace game
