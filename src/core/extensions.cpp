/*
 * Turns text into Base64 and back, dates into their stored text and back, and time spans into
 * short display text, and does small vector arithmetic. The functions keep no state between calls,
 * so they can be called in any order. Both Base64 directions pass the text through the same UTF-8
 * cleanup, before packing and after unpacking, so arbitrary binary data does not survive a round
 * trip. Date reading goes through DateTimeParse and date writing through DateTimeToString, which
 * keeps the two formats in step.
 */
#include "core/extensions.h"

#include <cmath>

#include "core/utc.h"
#include "engine/localization.h"
#include "engine/mathf.h"
#include "engine/screen.h"
#include "engine/unicode.h"

namespace game {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so the offsets must follow its order: 'a' gives 26 and '0' gives 52. Other
// characters, '=' among them, give -1, which FromBase64 takes as a reason to refuse the text.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Extensions::ToBase64(std::string_view input) {
    std::string bytes = engine::Unicode::SanitizeUtf8(input);
    std::string out;
    // Every started group of three bytes becomes four symbols: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as an addition because size() - 2 would wrap around for texts shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes: "Man" is
        // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes remain. The missing low bits stay zero and '=' fills the group up to four
    // symbols: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Extensions::FromBase64(std::string_view input) {
    std::string symbols;
    symbols.reserve(input.size());
    for (char c : input)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') symbols += c;
    // Tested after the blanks are gone, so wrapped text passes. Empty input passes too and decodes
    // to an empty string, not to nullopt.
    if (symbols.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // Strips at most two signs. A third '=' stays in the data part, where Sextet refuses it.
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=')
        ++padding;
    std::string bytes;
    bytes.reserve(symbols.size() / 4 * 3);
    size_t data = symbols.size() - padding;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < data; ++i) {
        int v = Sextet(symbols[i]);
        if (v < 0) return std::nullopt;  // also '=' anywhere but the end
        // acc is never cleared: old bits shift out of the top, which is well defined for an
        // unsigned type, and bits counts the low ones still waiting, at most 12. With padding, the
        // 2 or 4 bits left at the end are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return engine::Unicode::SanitizeUtf8(bytes);
}

void Extensions::CopyToClipboard(std::string_view str) {
    engine::Clipboard::SetText(str);
}

engine::DateTime Extensions::DateTimeParse(std::string_view serialized,
                                           engine::DateTime defaultValue) {
    return engine::DateTime::ParseExact(serialized, engine::DateTimeFormat::Invariant)
        .value_or(defaultValue);
}

bool Extensions::DateTimeTryParse(std::string_view serialized, engine::DateTime& dt) {
    // dt is overwritten even when parsing fails, so a caller cannot keep its earlier value in it.
    dt = DateTimeParse(serialized, engine::DateTime::MaxValue());
    return dt != engine::DateTime::MaxValue();
}

engine::DateTime Extensions::ToInvariantDateTime(std::string_view serialized,
                                                 engine::DateTime defaultValue) {
    return DateTimeParse(serialized, defaultValue);
}

std::string Extensions::DateTimeToString(engine::DateTime dt) {
    return dt.ToString(engine::DateTimeFormat::Invariant);
}
std::string Extensions::ToInvariantString(engine::DateTime dt) {
    return DateTimeToString(dt);
}
std::string Extensions::ToString(engine::DateTime dt) {
    return DateTimeToString(dt);
}

double Extensions::DiffSeconds(engine::DateTime dt, engine::DateTime other) {
    return std::fabs((dt - other).TotalSeconds());
}

int Extensions::GetWeekInvariant(engine::DateTime dt, engine::DayOfWeek firstDayOfWeek) {
    return Utc::GetWeekInvariant(dt, firstDayOfWeek);
}

std::string Extensions::ToShortString(engine::TimeSpan ts) {
    int days = ts.Days(), hours = ts.Hours(), minutes = ts.Minutes(), seconds = ts.Seconds();
    std::string out;
    // Puts the number directly before its translated term. Separating blanks are added by the code
    // around it.
    auto append = [&out](int number, const char* term) {
        out += std::to_string(number);
        out += engine::Localization::Get(term);
    };
    if (days > 0) {
        append(days, "ShortTimeDays");
        out += ' ';
    }
    if (hours > 0) {
        append(hours, "ShortTimeHours");
        // Minutes appear only below 12 hours and without days: 11 hours 5 minutes shows both, 12
        // hours 5 minutes only the hours. Once chosen they are written even when 0.
        if (hours > 11 || days > 0) return out;
        out += ' ';
        append(minutes, "ShortTimeMinutes");
    } else if (minutes > 0) {
        append(minutes, "ShortTimeMinutes");
        // Seconds accompany exactly one minute: 1 minute 30 seconds shows both, 2 minutes 30
        // seconds only the minutes.
        if (minutes != 1) return out;
        out += ' ';
        append(seconds, "ShortTimeSeconds");
    } else if (seconds > 0) {
        out += ' ';
        append(seconds, "ShortTimeSeconds");
    }
    return out;
}

std::vector<engine::Vector2> Extensions::ToVector2List(const std::vector<engine::Vector3>& list) {
    std::vector<engine::Vector2> out;
    out.reserve(list.size());
    for (const auto& v : list) out.push_back(ToVector2(v));
    return out;
}

bool Extensions::IsPositiveInfinity(engine::Vector2 v) {
    // One infinite component is enough, so a vector with +infinity in x and -infinity in y answers
    // true here and in IsNegativeInfinity. NaN counts as neither.
    return (std::isinf(v.x) && v.x > 0) || (std::isinf(v.y) && v.y > 0);
}
bool Extensions::IsNegativeInfinity(engine::Vector2 v) {
    return (std::isinf(v.x) && v.x < 0) || (std::isinf(v.y) && v.y < 0);
}

engine::Vector2 Extensions::Clamp(engine::Vector2 input, engine::Vector2 min, engine::Vector2 max,
                                  bool x, bool y) {
    // input is the function's own copy. An axis whose flag is off passes through unchanged and its
    // limits are ignored.
    if (x) input.x = engine::Mathf::Clamp(input.x, min.x, max.x);
    if (y) input.y = engine::Mathf::Clamp(input.y, min.y, max.y);
    return input;
}

engine::Vector2 Extensions::Rotate(engine::Vector2 input, float deg) {
    // Degrees to radians, as std::cos and std::sin expect. Turning (1, 0) by 90 degrees gives
    // about (0, 1).
    float r = deg * 0.017453292f;
    float c = std::cos(r), s = std::sin(r);
    return {input.x * c - input.y * s, input.x * s + input.y * c};
}

engine::Vector2 Extensions::Replace(engine::Vector2 input, std::optional<float> x,
                                    std::optional<float> y) {
    // A given 0 counts as a value and replaces the component; only nullopt keeps the old one.
    return {x.value_or(input.x), y.value_or(input.y)};
}

engine::Vector3 Extensions::Replace(engine::Vector3 input, std::optional<float> x,
                                    std::optional<float> y, std::optional<float> z) {
    return {x.value_or(input.x), y.value_or(input.y), z.value_or(input.z)};
}

}  // namespace game
