/*
 * Turns date-times into wire text and back, and serialises finished JSON. Parsing checks the fixed
 * separators, then the digits, then an optional fraction and "Z", and gives nullopt at the first
 * misfit. Writing leaves out fractions of a second, so a round trip keeps whole seconds only.
 */
#include "online/backend_wire.h"

#include <fmt/format.h>

#include <charconv>

namespace game::wire {
namespace {

// Checks each character first because from_chars alone would take a minus sign or stop early,
// reading "1x" as 1.
bool ReadNumber(std::string_view text, size_t at, size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    for (size_t i = at; i < at + digits; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    auto r = std::from_chars(text.data() + at, text.data() + at + digits, out);
    return r.ec == std::errc();
}

}  // namespace

std::string FormatDateTime(engine::DateTime dt) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}", dt.Year(), dt.Month(), dt.Day(),
                       dt.Hour(), dt.Minute(), dt.Second(),
                       dt.Kind() == engine::DateTimeKind::Utc ? "Z" : "");
}

std::optional<engine::DateTime> ParseDateTime(std::string_view text) {
    int y, mo, d, h, mi, s;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!ReadNumber(text, 0, 4, y) || !ReadNumber(text, 5, 2, mo) || !ReadNumber(text, 8, 2, d) ||
        !ReadNumber(text, 11, 2, h) || !ReadNumber(text, 14, 2, mi) || !ReadNumber(text, 17, 2, s))
        return std::nullopt;
    size_t at = 19;
    int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int64_t scale = 1'000'000;  // 100 ns ticks per tenth of a second
        size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Each digit weighs a tenth of the one before: ".25" gives 2 * 1,000,000 + 5 * 100,000
            // = 2,500,000 ticks. After seven digits the scale is 0, so further digits are consumed
            // but add nothing.
            if (scale > 0) fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    auto kind = engine::DateTimeKind::Unspecified;
    if (at < text.size() && text[at] == 'Z') {
        kind = engine::DateTimeKind::Utc;
        ++at;
    }
    // Anything left over rejects the whole text, including a numeric offset such as "+02:00".
    if (at != text.size()) return std::nullopt;
    auto dt = engine::DateTime::TryCreate(y, mo, d, h, mi, s, 0, kind);
    if (!dt) return std::nullopt;
    return dt->AddTicks(fraction);
}

// Indent -1 gives compact text without line breaks; invalid UTF-8 becomes U+FFFD where the default
// handler would throw.
std::string Dump(const Json& json) {
    // Texts from outside may hold stray bytes; never let them stop a request.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace game::wire
