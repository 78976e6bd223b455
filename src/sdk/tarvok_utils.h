#pragma once
// Text encoding of the publisher's next-open times and small counters kept in
// the engine's preferences.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/datetime.h"

namespace game {

class TarvokUtils {
  public:
    // Milliseconds from 1970-01-01 00:00 UTC to the local time `time`
    // (fraction dropped toward zero).
    static int64_t ConvertDateTimeInt(const engine::DateTime& time);
    // The local time of a stored ConvertDateTimeInt text: its exact inverse.
    // Nothing when the text is not a whole number.
    static std::optional<engine::DateTime> GetTime(std::string_view text);
    // Counts a rating prompt that was due.
    static void OnReviewed();
    // True once per key: when the int at the key was 0 or absent (then stores 1).
    static bool IsFirstTime(std::string_view key);
};

}  // namespace game
