#pragma once
// Text encodings and Unicode categories. The game keeps text as UTF-8; a few
// rules (save scrambling, input filtering) work on UTF-16 units as the game
// was first written for, so these conversions are exact about surrogates.
// Invalid input never fails: it becomes U+FFFD.
#include <string>
#include <string_view>

namespace engine {

// The general categories, in the order of the game's original runtime.
enum class UnicodeCategory {
    UppercaseLetter,
    LowercaseLetter,
    TitlecaseLetter,
    ModifierLetter,
    OtherLetter,
    NonSpacingMark,
    SpacingCombiningMark,
    EnclosingMark,
    DecimalDigitNumber,
    LetterNumber,
    OtherNumber,
    SpaceSeparator,
    LineSeparator,
    ParagraphSeparator,
    Control,
    Format,
    Surrogate,
    PrivateUse,
    ConnectorPunctuation,
    DashPunctuation,
    OpenPunctuation,
    ClosePunctuation,
    InitialQuotePunctuation,
    FinalQuotePunctuation,
    OtherPunctuation,
    MathSymbol,
    CurrencySymbol,
    ModifierSymbol,
    OtherSymbol,
    OtherNotAssigned,
};

class Unicode {
  public:
    // Each ill-formed UTF-8 sequence (its longest valid prefix) becomes one U+FFFD.
    static std::u16string Utf8ToUtf16(std::string_view utf8);
    // A surrogate without its partner becomes U+FFFD.
    static std::string Utf16ToUtf8(std::u16string_view utf16);
    // Well-formed UTF-8 of arbitrary bytes, with U+FFFD for what is ill-formed.
    static std::string SanitizeUtf8(std::string_view bytes);
    // Code points, with U+FFFD for each ill-formed sequence, and back.
    static std::u32string Utf8ToUtf32(std::string_view utf8);
    static std::string Utf32ToUtf8(std::u32string_view codePoints);
    // Appends one code point (up to U+1FFFFF) as UTF-8, without validation.
    static void AppendUtf8(std::string& out, char32_t codePoint);
    // The category of a code point or of one UTF-16 unit (lone surrogates are Surrogate).
    static UnicodeCategory GetCategory(char32_t codePoint);
};

}  // namespace engine
