/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and sorts code points into general categories.
 * UTF-8 is read through DecodeOne and written through AppendUtf8, so the rules for ill-formed
 * input and for byte layout each live in one place. DecodeOne moves a cursor that the calling
 * loops use as their only step. Damaged UTF-8 or UTF-16 is answered with U+FFFD and not with an
 * error. Nothing is kept between calls.
 */
#include "engine/unicode.h"

#include <utf8proc.h>

namespace engine {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at pos. An ill-formed sequence answers U+FFFD and
// skips its longest valid prefix (at least one byte), as the Unicode
// standard recommends.
char32_t DecodeOne(std::string_view s, size_t& pos) {
    // The byte is consumed before any check, so each call moves pos forward and the callers' loops
    // end. pos must be below s.size() on entry.
    auto b0 = static_cast<unsigned char>(s[pos++]);
    if (b0 < 0x80) return b0;
    int need;
    char32_t cp;
    // The range allowed for the next continuation byte; some lead bytes narrow it for the first
    // one.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so they reach the last else, as do stray
    // continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    for (int i = 0; i < need; ++i) {
        if (pos >= s.size()) return kReplacement;
        auto b = static_cast<unsigned char>(s[pos]);
        // The offending byte is not consumed and gets decoded afresh: E2 82 41 gives one U+FFFD
        // and then "A".
        if (b < lo || b > hi) return kReplacement;
        // The narrowed range holds only for the byte right after the lead.
        lo = 0x80;
        hi = 0xBF;
        // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return cp;
}

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
}  // namespace

std::u16string Unicode::Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough in one go: a sequence of up to three bytes yields one unit, one of four bytes yields
    // two.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = DecodeOne(utf8, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits are 0x3D and the lower ten 0x200,
            // which gives D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Unicode::Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Only a lower bound, since one unit can need three bytes; the string grows past it as needed.
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // The length is tested before the next unit is read; a high surrogate at the very end
        // falls through to the replacement.
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half is already used; visited again, it would count as a lone surrogate and
            // add a U+FFFD.
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Unicode::SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Well-formed text comes out byte for byte the same. Damaged text can grow, as one bad byte
    // becomes the three bytes of U+FFFD.
    for (size_t pos = 0; pos < bytes.size();) AppendUtf8(out, DecodeOne(bytes, pos));
    return out;
}

void Unicode::AppendUtf8(std::string& out, char32_t cp) {
    // The limits pick the shortest form, which DecodeOne insists on: U+20AC lands in the
    // three-byte branch as E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string Unicode::Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) out += DecodeOne(utf8, pos);
    return out;
}

std::string Unicode::Utf32ToUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    // Values are not checked in this direction, so the result is well formed only if the input
    // holds valid code points.
    for (char32_t cp : codePoints) AppendUtf8(out, cp);
    return out;
}

UnicodeCategory Unicode::GetCategory(char32_t codePoint) {
    // Tested before the cast, which would make the largest values negative.
    if (codePoint > 0x10FFFF) return UnicodeCategory::OtherNotAssigned;
    // Mapped name by name because the two enums are ordered differently, so a numeric cast would
    // give wrong categories.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
        case UTF8PROC_CATEGORY_LU:
            return UnicodeCategory::UppercaseLetter;
        case UTF8PROC_CATEGORY_LL:
            return UnicodeCategory::LowercaseLetter;
        case UTF8PROC_CATEGORY_LT:
            return UnicodeCategory::TitlecaseLetter;
        case UTF8PROC_CATEGORY_LM:
            return UnicodeCategory::ModifierLetter;
        case UTF8PROC_CATEGORY_LO:
            return UnicodeCategory::OtherLetter;
        case UTF8PROC_CATEGORY_MN:
            return UnicodeCategory::NonSpacingMark;
        case UTF8PROC_CATEGORY_MC:
            return UnicodeCategory::SpacingCombiningMark;
        case UTF8PROC_CATEGORY_ME:
            return UnicodeCategory::EnclosingMark;
        case UTF8PROC_CATEGORY_ND:
            return UnicodeCategory::DecimalDigitNumber;
        case UTF8PROC_CATEGORY_NL:
            return UnicodeCategory::LetterNumber;
        case UTF8PROC_CATEGORY_NO:
            return UnicodeCategory::OtherNumber;
        case UTF8PROC_CATEGORY_PC:
            return UnicodeCategory::ConnectorPunctuation;
        case UTF8PROC_CATEGORY_PD:
            return UnicodeCategory::DashPunctuation;
        case UTF8PROC_CATEGORY_PS:
            return UnicodeCategory::OpenPunctuation;
        case UTF8PROC_CATEGORY_PE:
            return UnicodeCategory::ClosePunctuation;
        case UTF8PROC_CATEGORY_PI:
            return UnicodeCategory::InitialQuotePunctuation;
        case UTF8PROC_CATEGORY_PF:
            return UnicodeCategory::FinalQuotePunctuation;
        case UTF8PROC_CATEGORY_PO:
            return UnicodeCategory::OtherPunctuation;
        case UTF8PROC_CATEGORY_SM:
            return UnicodeCategory::MathSymbol;
        case UTF8PROC_CATEGORY_SC:
            return UnicodeCategory::CurrencySymbol;
        case UTF8PROC_CATEGORY_SK:
            return UnicodeCategory::ModifierSymbol;
        case UTF8PROC_CATEGORY_SO:
            return UnicodeCategory::OtherSymbol;
        case UTF8PROC_CATEGORY_ZS:
            return UnicodeCategory::SpaceSeparator;
        case UTF8PROC_CATEGORY_ZL:
            return UnicodeCategory::LineSeparator;
        case UTF8PROC_CATEGORY_ZP:
            return UnicodeCategory::ParagraphSeparator;
        case UTF8PROC_CATEGORY_CC:
            return UnicodeCategory::Control;
        case UTF8PROC_CATEGORY_CF:
            return UnicodeCategory::Format;
        case UTF8PROC_CATEGORY_CS:
            return UnicodeCategory::Surrogate;
        case UTF8PROC_CATEGORY_CO:
            return UnicodeCategory::PrivateUse;
        case UTF8PROC_CATEGORY_CN:
        default:
            return UnicodeCategory::OtherNotAssigned;
    }
}

}  // namespace engine
