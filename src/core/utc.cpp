/*
 * Converts between dates and Unix seconds by tick arithmetic around UnixEpoch, and numbers the
 * weeks of a year.
 */
#include "core/utc.h"

namespace game {

using engine::DateTime;
using engine::TimeSpan;

int64_t Utc::Timestamp(DateTime dateTimeUtc) {
    return (dateTimeUtc.Ticks() - UnixEpoch.Ticks()) / TimeSpan::TicksPerSecond;
}

int64_t Utc::TimestampNow() {
    return Timestamp(DateTime::UtcNow());
}

int64_t Utc::TimestampToday() {
    return Timestamp(DateTime::UtcNow().Date());
}

DateTime Utc::ToDateTime(int64_t timestamp) {
    constexpr int64_t kLimit = DateTime::MaxTicks / TimeSpan::TicksPerSecond;
    if (timestamp > kLimit) timestamp = kLimit;
    // Clamping both ways before the multiplication keeps the product within MaxTicks in size, so
    // it cannot overflow int64_t.
    if (timestamp < -kLimit) timestamp = -kLimit;
    return UnixEpoch.AddTicks(timestamp * TimeSpan::TicksPerSecond);
}

int64_t Utc::DiffSeconds(DateTime first, DateTime second) {
    return (first - second).Ticks() / TimeSpan::TicksPerSecond;
}

int64_t Utc::SecondsFromNow(DateTime dt) {
    return DiffSeconds(DateTime::UtcNow(), dt);
}

int Utc::GetWeekInvariant(DateTime dt, engine::DayOfWeek firstDayOfWeek) {
    int dayOfYear = dt.DayOfYear() - 1;
    int january1 = static_cast<int>(DateTime(dt.Year(), 1, 1).DayOfWeek());
    // Days by which 1 January follows the last firstDayOfWeek; the + 7 keeps the remainder from
    // going negative. With an offset of 2, 5 January gives (4 + 2) / 7 + 1 = 1 and 6 January gives
    // (5 + 2) / 7 + 1 = 2.
    int offset = (january1 - static_cast<int>(firstDayOfWeek) + 7) % 7;
    return (dayOfYear + offset) / 7 + 1;
}

}  // namespace game
