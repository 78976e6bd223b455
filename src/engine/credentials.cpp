#include "engine/credentials.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace engine {
namespace {

constexpr size_t kShownCharacters = 4;
constexpr std::string_view kEllipsis = "…";
constexpr auto npos = std::string_view::npos;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The bytes of the first `count` UTF-8 characters of `s`.
size_t PrefixBytes(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < s.size(); ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// `value` masked, where `value` may be cut short of the real value (`cut`).
std::string Masked(std::string_view value, bool cut) {
    size_t keep = PrefixBytes(value, kShownCharacters);
    if (keep == value.size() && !cut) return std::string(value);
    return std::string(value.substr(0, keep)) + std::string(kEllipsis);
}

// The run of backslashes that ends just before `at`.
size_t BackslashesBefore(std::string_view t, size_t at) {
    size_t n = 0;
    while (n < at && t[at - n - 1] == '\\') ++n;
    return n;
}

// Whether the quote at `at` opens or closes a string of nesting `level`
// (0: JSON, 1: JSON inside a JSON string, where quotes are \"): the
// backslashes before it are exactly that level's escape.
bool Delimits(std::string_view t, size_t at, int level) {
    size_t period = size_t{2} << level;
    return BackslashesBefore(t, at) % period == period / 2 - 1;
}

size_t NextDelimiter(std::string_view t, size_t from, int level) {
    for (size_t i = t.find('"', from); i != npos; i = t.find('"', i + 1))
        if (Delimits(t, i, level)) return i;
    return npos;
}

size_t SkipBlanks(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

}  // namespace

std::string MaskCredential(std::string_view value) {
    return Masked(value, false);
}

bool IsCredentialName(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kDeviceIds = {
        "deviceid", "device_id", "deviceuniqueidentifier", "roleid", "gaid"};
    static constexpr std::array<std::string_view, 5> kInside = {"token", "password", "passwd",
                                                                "secret", "signature"};
    std::string n = Lower(name);
    if (std::find(kDeviceIds.begin(), kDeviceIds.end(), n) != kDeviceIds.end()) return true;
    for (auto part : kInside)
        if (n.find(part) != std::string::npos) return true;
    return n.size() > 3 && n.ends_with("key");
}

namespace {

struct Edit {
    size_t start, end;
    std::string text;
};

// Looks for fields of nesting `level` between `from` and `to`; a string that
// is not a field's name is passed over whole, and at level 0 its inside is
// looked at as JSON of level 1.
void Scan(std::string_view text, size_t from, size_t to, int level, std::vector<Edit>& edits) {
    size_t i = from;
    while (i < to && (i = text.find('"', i)) < to) {
        if (!Delimits(text, i, level)) {
            ++i;
            continue;
        }
        size_t close = NextDelimiter(text, i + 1, level);
        if (close >= to) {
            // An open string to the end: a value cut short, looked into as well.
            if (level == 0) Scan(text, i + 1, to, 1, edits);
            return;
        }
        std::string_view name = text.substr(i + 1, close - i - 1 - static_cast<size_t>(level));
        size_t j = SkipBlanks(text, close + 1);
        if (j >= to || text[j] != ':') {
            if (level == 0) Scan(text, i + 1, close, 1, edits);
            i = close + 1;
            continue;
        }
        j = SkipBlanks(text, j + 1);
        if (j >= to || !IsCredentialName(name)) {
            i = j;
            continue;
        }
        size_t start, end, next;
        bool quoted = level == 0 ? text[j] == '"' : text.compare(j, 2, "\\\"") == 0;
        if (quoted) {
            start = j + 1 + static_cast<size_t>(level);
            size_t q = NextDelimiter(text, start, level);
            if (q > to) q = npos;
            end = q == npos ? to : q - static_cast<size_t>(level);
            next = q == npos ? to : q + 1;
        } else if (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '-') {
            start = end = j;
            while (end < to && !std::strchr(",}] \t\r\n\"\\", text[end])) ++end;
            std::string_view bare = text.substr(start, end - start);
            next = end;
            if (bare == "null" || bare == "true" || bare == "false") {
                i = next;
                continue;
            }
        } else {
            i = j;  // an object or an array: its own fields are looked at in turn
            continue;
        }
        std::string_view value = text.substr(start, end - start);
        // What is kept stops before an escape, so that no escape is cut in two.
        size_t escape = value.find('\\');
        edits.push_back({start, end, Masked(value.substr(0, escape), escape != npos)});
        i = next;
    }
}

}  // namespace

std::string MaskCredentialsInText(std::string_view text) {
    std::vector<Edit> edits;
    if (text.find('"') != npos) Scan(text, 0, text.size(), 0, edits);
    if (edits.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const auto& e : edits) {
        out.append(text.substr(copied, e.start - copied));
        out += e.text;
        copied = e.end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace engine
