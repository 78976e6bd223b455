#pragma once
// The player-name filter: tells whether a name holds a listed word and masks
// listed words before names are shown. Static and pure; the word lists are
// read once, on first use.
//
// Matching ignores case and a few disguises: dots, underscores and hyphens
// are dropped and look-alike characters ("0" for "o", Cyrillic "а" for "a")
// read as the letter they stand for. There are no word boundaries: a listed
// word inside a longer name counts.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class ProfanityFilter {
  public:
    // Characters removed before the look-alike test.
    static constexpr std::u32string_view allowedSpecialCharacters = U"._-";

    struct SimilarCharacters {
        char32_t letter;
        std::u32string_view characters;  // each read as `letter`
    };
    // Applied in this order.
    static constexpr std::array<SimilarCharacters, 4> similarCharacters = {{
        {U'a', U"4\u0430\u0434"},
        {U'e', U"3\u0437\u044D"},
        {U'i', U"1"},
        {U'o', U"0"},
    }};

    // The first listed word (lists in order, words in list order) that the
    // lower-cased text or its normalised form contains; nothing when none.
    static std::optional<std::string> Find(std::string_view text);

    // The text with every listed word masked by runs of `mask`, one mask
    // character for each character of the text the word covers. A word found
    // only in the lower-cased or normalised form is masked over the same
    // characters of the original (dots inside it included). At most 16
    // passes, one word each; text that is not valid UTF-8 keeps its bytes
    // wherever nothing is masked.
    static std::string Filter(std::string_view text, char32_t mask = U'*');

    // The normalised form used by Find: the allowed special characters
    // removed, then the look-alikes replaced by their letters.
    static std::string ConvertSpecialCharacters(std::string_view text);
};

}  // namespace game
