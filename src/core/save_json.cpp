/*
 * Turns a save dictionary into compact JSON and back, and scrambles text with a repeating key and
 * salt. Writing appends keys and values to one output string and falls back to a cleaned copy when
 * a piece is not valid UTF-8. Reading streams tokens into a Collector, which remembers the last
 * property name and files each int or text under it; a handler that answers false stops the parse.
 * The string writer, the scramble and the UTF-8 check share one strict decoder, so they agree on
 * which bytes are valid.
 */
#include "core/save_json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/unicode.h"

namespace game {
namespace {

constexpr char kHex[] = "0123456789abcdef";
// Lies above U+10FFFF, so no decoded character can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// One code point of well-formed UTF-8, or kInvalid (then `p` moves one byte).
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    unsigned char b0 = *p;
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    int len;
    char32_t cp;
    char32_t min;
    // Lead bytes C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so
    // these fall to the invalid branch. E2 82 AC takes the three-byte branch: cp goes 0x2, 0x82,
    // 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++p;
        return kInvalid;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (end - p < len) {
        ++p;
        return kInvalid;
    }
    for (int i = 1; i < len; ++i) {
        unsigned char b = p[i];
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // still decoded.
            ++p;
            return kInvalid;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the last code point and
    // surrogates (ED A0 80 gives 0xD800).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return kInvalid;
    }
    p += len;
    return cp;
}

// Writes exactly four digits, so the code must fit in 16 bits; 0x1F ends in 001f.
void AppendUnicodeEscape(unsigned code, std::string& out) {
    out += "\\u";
    out.push_back(kHex[(code >> 12) & 0xF]);
    out.push_back(kHex[(code >> 8) & 0xF]);
    out.push_back(kHex[(code >> 4) & 0xF]);
    out.push_back(kHex[code & 0xF]);
}

// Answers false when the text is not well-formed UTF-8 (nothing useful appended).
bool TryAppendString(std::string_view text, std::string& out) {
    out.push_back('"');
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            // Copy the run of plain characters in one go.
            auto* run = p;
            while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
            out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
            continue;
        }
        if (c < 0x80) {
            ++p;
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    AppendUnicodeEscape(c, out);
                    break;
            }
            continue;
        }
        auto* start = p;
        char32_t cp = DecodeUtf8(p, end);
        // The opening quote and the text so far stay in the output; AppendString cuts them off
        // again.
        if (cp == kInvalid) return false;
        if (cp == 0x85 || cp == 0x2028 || cp == 0x2029)
            AppendUnicodeEscape(static_cast<unsigned>(cp), out);
        else
            out.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    }
    out.push_back('"');
    return true;
}

// Valid text costs one pass; only after a failure is the output cut back to its old length and a
// cleaned copy written.
void AppendString(std::string_view text, std::string& out) {
    size_t mark = out.size();
    if (TryAppendString(text, out)) return;
    out.resize(mark);
    std::string clean = engine::Unicode::SanitizeUtf8(text);
    TryAppendString(clean, out);
}

void AppendInt(int32_t value, std::string& out) {
    // Room for the longest value, "-2147483648", with 11 characters. Digits are filled in from the
    // back, so -40 is placed as '0', '4', '-'.
    char buf[12];
    char* e = buf + sizeof buf;
    char* b = e;
    // Work in 64 bits so that the smallest int negates safely.
    int64_t v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    do {
        *--b = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) *--b = '-';
    out.append(b, static_cast<size_t>(e - b));
}

using Json = nlohmann::json;

// A save is one flat object; the walk passes over a little nesting, and a
// file nested deeper than this holds no store.
constexpr int kMaxSaveDepth = 16;

// Collects the dictionary from the token stream.
class Collector : public nlohmann::json_sax<Json> {
  public:
    SaveDictionary dict;
    std::string error;
    bool haveKey = false;
    // Stays set after a value, so {"a":[1,2]} stores both numbers under "a" and ends with 2.
    std::string currentKey;
    int depth = 0;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override {
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return Fail("an integer outside 32 bits");
        return Store(SaveValue(static_cast<int32_t>(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max()))
            return Fail("an integer outside 32 bits");
        return Store(SaveValue(static_cast<int32_t>(v)));
    }
    bool number_float(number_float_t, const string_t& raw) override {
        // The parser hands integers too long for 64 bits over as floats.
        if (raw.find_first_of(".eE") == string_t::npos) return Fail("an integer outside 32 bits");
        return true;
    }
    bool string(string_t& s) override { return Store(SaveValue(std::move(s))); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t& k) override {
        currentKey = std::move(k);
        haveKey = true;
        return true;
    }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        return Fail(e.what());
    }

  private:
    bool Enter() {
        // Counts before it checks: the 16th open level passes and the 17th stops the parse.
        if (++depth > kMaxSaveDepth)
            return Fail(fmt::format("nested deeper than {} levels", kMaxSaveDepth));
        return true;
    }
    bool Leave() {
        --depth;
        return true;
    }
    bool Store(SaveValue v) {
        // Reached by a bare value or an array at the top, such as 5 or [5].
        if (!haveKey) return Fail("a value before any key");
        dict.Set(currentKey, std::move(v));
        return true;
    }
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
};

bool IsJsonBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

void SaveJson::Write(const SaveDictionary& dict, std::string& out) {
    out.clear();
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : dict) {
        if (!first) out.push_back(',');
        first = false;
        AppendString(key, out);
        out.push_back(':');
        // The kind decides the form: the int 5 is written bare and the text "5" in quotes, so Read
        // restores the same kind.
        if (const auto* i = std::get_if<int32_t>(&value))
            AppendInt(*i, out);
        else
            AppendString(std::get<std::string>(value), out);
    }
    out.push_back('}');
}

std::optional<SaveDictionary> SaveJson::Read(std::string_view text, std::string* error) {
    // The parser would refuse a text without tokens, so this case is answered first.
    if (IsJsonBlank(text)) return SaveDictionary{};
    Collector collector;
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &collector,
                             nlohmann::json::input_format_t::json,
                             /*strict=*/true, /*ignore_comments=*/true);
    } catch (const std::exception& e) {
        // The parser reports through parse_error; this only guards the unexpected.
        collector.error = e.what();
        ok = false;
    }
    if (!ok) {
        if (error) *error = collector.error.empty() ? "malformed JSON" : collector.error;
        return std::nullopt;
    }
    return std::move(collector.dict);
}

// With key byte 0x6B and salt byte 0x73, 'A' (0x41) becomes 0x2A and then 0x59, 'Y'; the same two
// XORs lead back.
void SaveJson::Scramble(std::string_view input, std::string_view key, std::string_view salt,
                        std::string& out) {
    out.clear();
    out.reserve(input.size());
    const size_t keyLen = key.size();
    const size_t saltLen = salt.size();
    // Both positions advance together but wrap on their own: a key of 3 and a salt of 2 characters
    // repeat their mask after 6 positions.
    size_t ki = 0, si = 0;
    // The mask of the next UTF-16 position; Basic Latin keeps it below 0x80.
    auto nextMask = [&]() -> char32_t {
        char32_t m = 0;
        if (keyLen) {
            m ^= static_cast<unsigned char>(key[ki]) & 0x7F;
            if (++ki == keyLen) ki = 0;
        }
        if (saltLen) {
            m ^= static_cast<unsigned char>(salt[si]) & 0x7F;
            if (++si == saltLen) si = 0;
        }
        return m;
    };
    auto* p = reinterpret_cast<const unsigned char*>(input.data());
    auto* end = p + input.size();
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p ^ nextMask()));
            ++p;
            continue;
        }
        char32_t cp = DecodeUtf8(p, end);
        // A bad byte takes one position and is lost: a second pass gives back U+FFFD, not the
        // byte.
        if (cp == kInvalid) cp = 0xFFFD;
        if (cp < 0x10000) {
            // The mask changes only the low seven bits, so the character stays in its block of 128
            // and cannot turn into ASCII or a surrogate.
            engine::Unicode::AppendUtf8(out, cp ^ nextMask());
        } else {
            // Two UTF-16 units; a mask below 0x80 keeps each in its surrogate half.
            char32_t v = cp - 0x10000;
            // U+1F600 splits into 0xD83D and 0xDE00 and uses two mask steps, one for each UTF-16
            // position.
            char32_t hi = 0xD800 + (v >> 10);
            char32_t lo = 0xDC00 + (v & 0x3FF);
            hi ^= nextMask();
            lo ^= nextMask();
            engine::Unicode::AppendUtf8(out, 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
        }
    }
}

bool SaveJson::IsWellFormedUtf8(std::string_view text) {
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (DecodeUtf8(p, end) == kInvalid) return false;
    }
    return true;
}

}  // namespace game
