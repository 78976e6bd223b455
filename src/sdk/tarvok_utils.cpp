/*
 * Converts times to and from millisecond text, and keeps a counter and first-time marks in Prefs.
 */
#include "sdk/tarvok_utils.h"

#include <charconv>

#include "engine/prefs.h"

namespace game {

namespace {
// 1970-01-01 00:00 UTC in ticks of 100 ns.
constexpr int64_t kEpochTicks = 621355968000000000LL;
constexpr int64_t kTicksPerMs = 10000;
}  // namespace

// Going through UTC keeps the number independent of the time zone: one second after the epoch
// gives 1000.
int64_t TarvokUtils::ConvertDateTimeInt(const engine::DateTime& time) {
    return (time.ToUniversalTime().Ticks() - kEpochTicks) / kTicksPerMs;
}

std::optional<engine::DateTime> TarvokUtils::GetTime(std::string_view text) {
    int64_t ms = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be used up, so "12x" fails, as does a number too large for int64_t.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    // Keep the instant inside the calendar's range.
    constexpr int64_t kMaxMs = (3155378975999999999LL - kEpochTicks) / kTicksPerMs;
    constexpr int64_t kMinMs = -kEpochTicks / kTicksPerMs;
    // Clamped before the multiplication below, which could otherwise overflow.
    if (ms > kMaxMs) ms = kMaxMs;
    if (ms < kMinMs) ms = kMinMs;
    return engine::DateTime(kEpochTicks + ms * kTicksPerMs, engine::DateTimeKind::Utc)
        .ToLocalTime();
}

void TarvokUtils::OnReviewed() {
    engine::Prefs::SetInt("Tarvok_REVIEWED", engine::Prefs::GetInt("Tarvok_REVIEWED", 0) + 1);
}

bool TarvokUtils::IsFirstTime(std::string_view key) {
    if (engine::Prefs::GetInt(key, 0) != 0) return false;
    engine::Prefs::SetInt(key, 1);
    engine::Prefs::Save();
    return true;
}

}  // namespace game
