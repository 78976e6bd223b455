/*
 * Converts between tick counts and calendar fields, and builds saturating arithmetic, time zone
 * conversion and two text forms on top of that. Calendar fields become ticks through TryCreate and
 * DaysFromCivil; CivilFromDays does the reverse each time a date field is asked for, as only ticks
 * and kind are stored. Fractional amounts pass through MillisecondTicks, and shifted dates are
 * clamped to the range a DateTime can hold. The current time comes from one shared clock function,
 * with the system clock used while that function is empty.
 */
#include "engine/datetime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <ostream>
#include <stdexcept>

namespace engine {
namespace {

constexpr int64_t kTicksPerMs = TimeSpan::TicksPerMillisecond;
constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;

// Days of the year before each month, with January at index 0. The 13th entry is the year's
// length: it gives December its length and ends the month search in CivilFromDays.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

// The 128-bit argument lets callers add two 64-bit amounts first and clamp afterwards, without the
// sum overflowing.
int64_t ClampTicks(__int128 ticks) {
    if (ticks < 0) return 0;
    if (ticks > DateTime::MaxTicks) return DateTime::MaxTicks;
    return static_cast<int64_t>(ticks);
}

// value * scale milliseconds, rounded half away from zero, as ticks; saturating.
int64_t MillisecondTicks(double value, double msPerUnit) {
    // NaN would fail both limit tests below and reach the integer cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    double ms = value * msPerUnit;
    // The cast below drops the fraction, so half is added away from zero first: 2.5 ms becomes 3,
    // and -2.5 ms becomes -3.
    ms += ms >= 0 ? 0.5 : -0.5;
    // Below this limit the product with kTicksPerMs fits in 64 bits. Infinities are caught by the
    // same tests.
    constexpr double kLimit = static_cast<double>(INT64_MAX / kTicksPerMs);
    if (ms >= kLimit) return INT64_MAX;
    if (ms <= -kLimit) return INT64_MIN;
    return static_cast<int64_t>(ms) * kTicksPerMs;
}

// Counts the whole years before this one plus their leap days: year 5 gives 4 * 365 + 1 = 1461.
int64_t DaysBeforeYear(int year) {
    int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

int64_t DaysFromCivil(int year, int month, int day) {
    const int* toMonth = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // The month indexes the table directly, so callers must have brought it into 1..12 already.
    return DaysBeforeYear(year) + toMonth[month - 1] + day - 1;
}

struct Civil {
    int year, month, day, dayOfYear;
};

// Takes days since 0001-01-01, not negative, and peels off cycles of 400, 100, 4 and 1 years; what
// is left is the zero-based day of the year. For n = 365 only the last step counts, leaving 0: 1
// January of year 2.
Civil CivilFromDays(int64_t n) {
    int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    if (y100 == 4) y100 = 3;  // the last day of a 400-year cycle
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n -= y4 * 1461;
    // For n = 1460, 31 December of year 4, the division gives 4. Held at 3, it leaves 365, which
    // is day 366 of the leap year.
    int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;  // the last day of a leap cycle
    n -= y1 * 365;
    Civil c{};
    c.year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    c.dayOfYear = static_cast<int>(n) + 1;
    const int* toMonth = DateTime::IsLeapYear(c.year) ? kDaysToMonth366 : kDaysToMonth365;
    // Stops at 12 at the latest, because n is below the year's length in the last entry.
    int m = 1;
    while (n >= toMonth[m]) ++m;
    c.month = m;
    c.day = static_cast<int>(n - toMonth[m - 1]) + 1;
    return c;
}

// Plain division rounds towards zero, which is wrong for instants before 1970: FloorDiv(-1, 12) is
// -1, where -1 / 12 is 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The zone's offset from UTC (seconds east) at a UTC instant, and whether it is summer time.
struct ZoneOffset {
    long seconds = 0;
    bool dst = false;
};

ZoneOffset OffsetAt(int64_t utcSeconds) {
    time_t t = static_cast<time_t>(utcSeconds);
    struct tm local {};
    // If the C library cannot convert the instant, the offset is zero and the time is treated as
    // UTC.
    if (!localtime_r(&t, &local)) return {};
    return {local.tm_gmtoff, local.tm_isdst > 0};
}

std::function<int64_t()>& Clock() {
    static std::function<int64_t()> clock;
    return clock;
}

int64_t SystemUtcTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // One tick is 100 ns; anything finer is dropped.
    auto hundredNs = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime::UnixEpochTicks + hundredNs;
}

// Reads exactly `count` digits.
bool Digits(std::string_view text, size_t& pos, int count, int& out) {
    // Neither pos nor out changes until every digit has been checked, so a failed read leaves the
    // caller where it was.
    if (pos + count > text.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

// Reads one or two digits.
bool ShortDigits(std::string_view text, size_t& pos, int& out) {
    if (!Digits(text, pos, 1, out)) return false;
    // The second digit is optional: "5/" gives 5 and stops at the slash. Of "123" only 12 is
    // taken, and the 3 is left for the next Literal to refuse.
    int second;
    size_t at = pos;
    if (Digits(text, at, 1, second)) {
        out = out * 10 + second;
        pos = at;
    }
    return true;
}

bool Literal(std::string_view text, size_t& pos, std::string_view literal) {
    // At the end of the text substr gives a shorter view, which simply does not match. It would
    // throw for a pos past the end, but the readers here never move pos that far.
    if (text.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TimeSpan

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds) {}

// The parts need not be in their usual ranges and may differ in sign: 1 day and -1 hour make 23
// hours. The sum is taken in 128 bits so that only the final result has to be clamped.
TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    __int128 ms = (static_cast<__int128>(days) * 86400 + static_cast<__int128>(hours) * 3600 +
                   static_cast<__int128>(minutes) * 60 + seconds) *
                      1000 +
                  milliseconds;
    __int128 ticks = ms * kTicksPerMs;
    ticks_ = ticks > INT64_MAX ? INT64_MAX
                               : (ticks < INT64_MIN ? INT64_MIN : static_cast<int64_t>(ticks));
}

TimeSpan TimeSpan::FromDays(double value) {
    return TimeSpan(MillisecondTicks(value, 86'400'000));
}
TimeSpan TimeSpan::FromHours(double value) {
    return TimeSpan(MillisecondTicks(value, 3'600'000));
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return TimeSpan(MillisecondTicks(value, 60'000));
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return TimeSpan(MillisecondTicks(value, 1000));
}
TimeSpan TimeSpan::FromMilliseconds(double value) {
    return TimeSpan(MillisecondTicks(value, 1));
}

TimeSpan TimeSpan::Duration() const {
    return ticks_ < 0 ? -*this : *this;
}
TimeSpan TimeSpan::operator+(TimeSpan o) const {
    return TimeSpan(SaturatingAdd(ticks_, o.ticks_));
}
TimeSpan TimeSpan::operator-(TimeSpan o) const {
    return *this + -o;
}
TimeSpan TimeSpan::operator-() const {
    // INT64_MIN has no positive counterpart in 64 bits, so negating it directly would overflow.
    return TimeSpan(ticks_ == INT64_MIN ? INT64_MAX : -ticks_);
}

// ---------------------------------------------------------------- DateTime

bool DateTime::IsLeapYear(int year) {
    // 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    const int* toMonth = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // The difference of two running totals: February 2023 is 59 - 31 = 28.
    return toMonth[month] - toMonth[month - 1];
}

std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond, DateTimeKind kind) {
    // These checks keep the table index valid and the ticks within range, so the constructor's
    // clamping never alters a date made here. A leap second written as 60 is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        return std::nullopt;
    int64_t ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
                    ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
                    millisecond * kTicksPerMs;
    return DateTime(ticks, kind);
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
    auto made = TryCreate(year, month, day, hour, minute, second, millisecond, kind);
    if (!made)
        throw std::out_of_range(fmt::format("no such date: {}-{}-{} {}:{}:{}.{}", year, month, day,
                                            hour, minute, second, millisecond));
    *this = *made;
}

DateTime DateTime::UtcNow() {
    const auto& clock = Clock();
    // A replacement clock's answer goes through the same constructor, so ticks out of range are
    // clamped.
    return DateTime(clock ? clock() : SystemUtcTicks(), DateTimeKind::Utc);
}
DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}
DateTime DateTime::Today() {
    return Now().Date();
}
void DateTime::SetClockForTests(std::function<int64_t()> utcTicks) {
    Clock() = std::move(utcTicks);
}

int DateTime::Year() const {
    return CivilFromDays(ticks_ / kTicksPerDay).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks_ / kTicksPerDay).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks_ / kTicksPerDay).day;
}
int DateTime::DayOfYear() const {
    return CivilFromDays(ticks_ / kTicksPerDay).dayOfYear;
}
// Day number 0 gives (0 + 1) % 7 = 1, Monday. The result is cast straight to the enum, so its
// numbering from Sunday = 0 must stay.
engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

DateTime DateTime::AddTicks(int64_t ticks) const {
    // Also catches amounts that MillisecondTicks has already saturated: they end at the first or
    // last representable date.
    return DateTime(ClampTicks(static_cast<__int128>(ticks_) + ticks), kind_);
}
DateTime DateTime::Add(TimeSpan span) const {
    return AddTicks(span.Ticks());
}
DateTime DateTime::AddDays(double days) const {
    return AddTicks(MillisecondTicks(days, 86'400'000));
}
DateTime DateTime::AddHours(double hours) const {
    return AddTicks(MillisecondTicks(hours, 3'600'000));
}
DateTime DateTime::AddMinutes(double minutes) const {
    return AddTicks(MillisecondTicks(minutes, 60'000));
}
DateTime DateTime::AddSeconds(double seconds) const {
    return AddTicks(MillisecondTicks(seconds, 1000));
}
DateTime DateTime::AddMilliseconds(double milliseconds) const {
    return AddTicks(MillisecondTicks(milliseconds, 1));
}

DateTime DateTime::AddMonths(int months) const {
    Civil c = CivilFromDays(ticks_ / kTicksPerDay);
    // Months on one running count, so that carrying into another year needs no special case.
    // January 2020 minus 1 is 2020 * 12 + 0 - 1 = 24239, which splits into year 2019 and month 12.
    int64_t index = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    int64_t year = FloorDiv(index, 12);
    int month = static_cast<int>(index - year * 12) + 1;
    // Out of range, the whole value becomes the first or last instant; the time of day is not
    // kept.
    if (year < 1) return DateTime(int64_t{0}, kind_);
    if (year > 9999) return DateTime(MaxTicks, kind_);
    int y = static_cast<int>(year);
    // The original day is not remembered: 31 January 2023 plus 1 month twice is 28 March, while
    // plus 2 months at once is 31 March.
    int day = std::min(c.day, DaysInMonth(y, month));
    return DateTime(DaysFromCivil(y, month, day) * kTicksPerDay + ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // Keeps years * 12 within an int. From any valid date 10000 years already leads out of range,
    // so the result is the same. 29 February becomes 28 February in a common year.
    if (years > 10000) years = 10000;
    if (years < -10000) years = -10000;
    return AddMonths(years * 12);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // Rounded down, so a fraction of a second before 1970 belongs to the second it lies in. The
    // fraction itself survives, since the offset is added to the full ticks.
    int64_t utcSeconds = FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond);
    ZoneOffset offset = OffsetAt(utcSeconds);
    return DateTime(ClampTicks(static_cast<__int128>(ticks_) +
                               static_cast<__int128>(offset.seconds) * kTicksPerSecond),
                    DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The wall clock read as if it were UTC; the instant is wall - offset(instant).
    int64_t wall = FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond);
    // Offsets stay within a day of UTC, so the ones in force around the wall
    // time are all the candidates there can be.
    ZoneOffset probes[5];
    // Samples the offset 24 and 12 hours before the wall time, at it, and 12 and 24 hours after.
    for (int i = 0; i < 5; ++i) probes[i] = OffsetAt(wall + (i - 2) * 43200);
    const ZoneOffset* chosen = nullptr;
    for (const auto& probe : probes) {
        // An offset fits if it is in force at the very instant it leads to. Take a zone of +1 h,
        // +2 h in summer, going back at 01:00 UTC: wall time 02:30 gives 00:30 UTC with +2 h and
        // 01:30 UTC with +1 h. Both fit, and the line after next prefers the standard one.
        ZoneOffset actual = OffsetAt(wall - probe.seconds);
        if (actual.seconds != probe.seconds) continue;  // that offset is not in force then
        if (!chosen || (chosen->dst && !actual.dst)) chosen = &probe;
    }
    // When the same zone goes forward at 01:00 UTC, neither offset fits 02:30. The standard one
    // gives 01:30 UTC, which ToLocalTime shows as 03:30.
    if (!chosen) {
        // A skipped wall time: read it with the standard offset.
        for (const auto& probe : probes)
            if (!probe.dst) {
                chosen = &probe;
                break;
            }
        // If all samples are summer time, the earliest one is used.
        if (!chosen) chosen = &probes[0];
    }
    return DateTime(ClampTicks(static_cast<__int128>(ticks_) -
                               static_cast<__int128>(chosen->seconds) * kTicksPerSecond),
                    DateTimeKind::Utc);
}

// Neither form holds the kind or the fraction of a second, so both are lost when the text is
// parsed back.
std::string DateTime::ToString(DateTimeFormat format) const {
    Civil c = CivilFromDays(ticks_ / kTicksPerDay);
    if (format == DateTimeFormat::AmPm) {
        // Midnight and noon are both written as 12: 00:05:00 becomes "12:05:00 AM".
        int h12 = Hour() % 12 == 0 ? 12 : Hour() % 12;
        return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", c.month, c.day, c.year, h12, Minute(),
                           Second(), Hour() < 12 ? "AM" : "PM");
    }
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", c.month, c.day, c.year, Hour(),
                       Minute(), Second());
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, DateTimeFormat format) {
    size_t pos = 0;
    // Left unset here: TryCreate is reached only after every read has succeeded and filled its
    // field.
    int month, day, year, hour, minute, second;
    if (format == DateTimeFormat::Invariant) {
        if (!Digits(text, pos, 2, month) || !Literal(text, pos, "/") ||
            !Digits(text, pos, 2, day) || !Literal(text, pos, "/") || !Digits(text, pos, 4, year) ||
            !Literal(text, pos, " ") || !Digits(text, pos, 2, hour) || !Literal(text, pos, ":") ||
            !Digits(text, pos, 2, minute) || !Literal(text, pos, ":") ||
            !Digits(text, pos, 2, second) || pos != text.size())
            return std::nullopt;
    } else {
        if (!ShortDigits(text, pos, month) || !Literal(text, pos, "/") ||
            !ShortDigits(text, pos, day) || !Literal(text, pos, "/") ||
            !Digits(text, pos, 4, year) || !Literal(text, pos, " ") ||
            !ShortDigits(text, pos, hour) || !Literal(text, pos, ":") ||
            !Digits(text, pos, 2, minute) || !Literal(text, pos, ":") ||
            !Digits(text, pos, 2, second) || !Literal(text, pos, " "))
            return std::nullopt;
        // Tested before the conversion to 24 hours, after which an hour of 0 or 13 with AM would
        // pass as valid.
        if (hour < 1 || hour > 12) return std::nullopt;
        // The whole rest of the text must be the marker, in capitals, so trailing characters are
        // refused too.
        std::string_view meridiem = text.substr(pos);
        if (meridiem == "AM")
            hour = hour == 12 ? 0 : hour;
        else if (meridiem == "PM")
            hour = hour == 12 ? 12 : hour + 12;
        else
            return std::nullopt;
    }
    // The readers check only the shape; a date such as 02/30/2020 is turned down here.
    return TryCreate(year, month, day, hour, minute, second);
}

std::ostream& operator<<(std::ostream& out, DateTime dt) {
    // Indexed by the kind's numeric value, so the order must match DateTimeKind.
    static constexpr const char* kKinds[] = {"Unspecified", "Utc", "Local"};
    // Adds the ticks within the second as seven digits, which ToString leaves out: 5 ms shows as
    // ".0050000".
    return out << dt.ToString()
               << fmt::format(".{:07} ({})", dt.Ticks() % kTicksPerSecond,
                              kKinds[static_cast<int>(dt.Kind())]);
}

std::ostream& operator<<(std::ostream& out, TimeSpan span) {
    return out << span.Ticks() << " ticks (" << span.TotalSeconds() << " s)";
}

}  // namespace engine
