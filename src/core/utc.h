#pragma once
// Unix time on the device's clock (engine::DateTime::UtcNow).
#include <cstdint>

#include "engine/datetime.h"

namespace game {

class Utc {
  public:
    static constexpr engine::DateTime UnixEpoch =
        engine::DateTime(engine::DateTime::UnixEpochTicks, engine::DateTimeKind::Utc);

    // Whole seconds from UnixEpoch to the date, truncated toward zero; the
    // date's kind is not looked at.
    static int64_t Timestamp(engine::DateTime dateTimeUtc);
    static int64_t ToTimestamp(engine::DateTime dt) { return Timestamp(dt); }
    static int64_t TimestampNow();
    // Of today's midnight in UTC.
    static int64_t TimestampToday();
    // UnixEpoch plus `timestamp` seconds (kind Utc), saturating at the calendar's ends.
    static engine::DateTime ToDateTime(int64_t timestamp);
    // Whole seconds of first - second, signed, truncated toward zero.
    static int64_t DiffSeconds(engine::DateTime first, engine::DateTime second);
    // DiffSeconds(now in UTC, dt): positive when dt lies in the past.
    static int64_t SecondsFromNow(engine::DateTime dt);
    // Week of the year with week 1 starting on 1 January and each later week
    // on `firstDayOfWeek`.
    static int GetWeekInvariant(engine::DateTime dt, engine::DayOfWeek firstDayOfWeek);
};

}  // namespace game
