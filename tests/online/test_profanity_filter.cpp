/*
 * Checks the profane word lists and the search and masking that work on them. The list test fixes
 * the order and size of the languages, which matters because Find answers with the first word in
 * list order, not the first in the text. One table then covers what Find reports, another where
 * Filter puts its mask in the original text. The remaining tests cover the character conversion by
 * itself, other mask characters, broken UTF-8 and the limit on passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "online/profane_word_list.h"
#include "online/profanity_filter.h"

namespace {

using game::ProfaneWordList;
using game::ProfanityFilter;

TEST(ProfaneWordList, ListsHaveTheirShapes) {
    const auto& langs = ProfaneWordList::Languages();
    ASSERT_EQ(langs[0].name, "English");
    ASSERT_EQ(langs[1].name, "Russian");
    ASSERT_EQ(langs[2].name, "Finnish");
    EXPECT_EQ(langs[0].words.size(), 144u);
    EXPECT_EQ(langs[1].words.size(), 145u);
    EXPECT_EQ(langs[2].words.size(), 58u);

    // The Cyrillic block starts at U+0400, so a word counts as Latin when every code point lies
    // below it.
    auto isLatin = [](const std::u32string& w) {
        return std::all_of(w.begin(), w.end(), [](char32_t c) { return c < 0x400; });
    };
    const auto& ru = langs[1].words;
    // The Russian list is in two parts: 63 Latin-only entries, then 82 that each hold at least one
    // code point from U+0400 up. A new entry must go into the right part and move these numbers.
    EXPECT_TRUE(std::all_of(ru.begin(), ru.begin() + 63, isLatin));
    EXPECT_TRUE(std::none_of(ru.begin() + 63, ru.end(), isLatin));

    // Counts words that contain the character, not occurrences, so a word with two hyphens adds
    // one.
    auto count = [](const std::vector<std::u32string>& ws, char32_t c) {
        return std::count_if(ws.begin(), ws.end(),
                             [c](const std::u32string& w) { return w.find(c) != w.npos; });
    };
    EXPECT_EQ(count(langs[0].words, U'1'), 2);
    EXPECT_EQ(
        count(langs[1].words, U'-') + count(langs[0].words, U'-') + count(langs[2].words, U'-'), 1);
    EXPECT_GT(count(langs[2].words, U'\u00E4'), 0);
}

struct FindCase {
    // Becomes the test's name suffix, so it must be unique within its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    const char* expected;  // nullptr: nothing found
};

class FindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTable, ReportsTheFirstListedWord) {
    const auto& c = GetParam();
    auto found = ProfanityFilter::Find(c.text);
    if (c.expected == nullptr) {
        // The streamed value is evaluated only when the check fails, so an empty result is not
        // dereferenced here.
        EXPECT_FALSE(found.has_value()) << *found;
    } else {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, c.expected);
    }
}

// Expected values are the listed spelling, not the text's: 4ssh0l3 reads as asshole through 4 to
// a, 0 to o and 3 to e. In blyat_twat the Russian word stands first, yet twat is reported because
// English is searched before Russian.
INSTANTIATE_TEST_SUITE_P(
    Names, FindTable,
    ::testing::Values(
        FindCase{"Clean", "TankCommander_42", nullptr}, FindCase{"Empty", "", nullptr},
        FindCase{"LowerCaseInside", "bigfuckerz", "fucker"},
        FindCase{"Capitals", "BULLSHIT", "bullshit"}, FindCase{"Dotted", "t.w.a.t", "twat"},
        FindCase{"Underscored", "p_r_i_c_k", "prick"}, FindCase{"ZeroForO", "b0ll0cks", "bollocks"},
        FindCase{"DigitsForLetters", "4ssh0l3", "asshole"},
        FindCase{"CyrillicLookAlike", "b\u0430st\u0430rd", "bastard"},
        FindCase{"DigitOneEntry", "xSH1Tx", "sh1t"},
        FindCase{"DigitOneNormalisedToo", "shit", "shit"},
        FindCase{"HyphenatedEntry", "\u0421\u0443\u043a\u0438\u043d-\u0441\u044b\u043d",
                 "\u0441\u0443\u043a\u0438\u043d-\u0441\u044b\u043d"},
        FindCase{"CyrillicCapitals", "\u041c\u0423\u0414\u0410\u041a",
                 "\u043c\u0443\u0434\u0430\u043a"},
        FindCase{"EnglishBeforeRussian", "blyat_twat", "twat"},
        FindCase{"FinnishWithUmlaut", "Kyrp\u00C4", "kyrp\u00e4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfanityFilter, ConvertSpecialCharacters) {
    // Separators are dropped rather than replaced, so the converted text can be shorter than the
    // input and its positions no longer match.
    EXPECT_EQ(ProfanityFilter::ConvertSpecialCharacters("a.b_c-d"), "abcd");
    EXPECT_EQ(ProfanityFilter::ConvertSpecialCharacters("4310"), "aeio");
    // Cyrillic а, д -> a; з, э -> e; other letters stay.
    EXPECT_EQ(ProfanityFilter::ConvertSpecialCharacters("\u0430\u0434\u0437\u044d\u0436"),
              "aaee\u0436");
    // Capitals are not look-alikes: Find lower-cases first.
    EXPECT_EQ(ProfanityFilter::ConvertSpecialCharacters("\u0410"), "\u0410");
}

struct FilterCase {
    const char* name;
    const char* text;
    const char* expected;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, MasksWhereFindFindsIt) {
    const auto& c = GetParam();
    EXPECT_EQ(ProfanityFilter::Filter(c.text, U'*'), c.expected);
}

// The mask covers the original span, one character per code point: t.w.a.t! gives seven stars for
// four letters and three dots, and the exclamation mark stays. The four Cyrillic letters take
// eight bytes but give four stars.
INSTANTIATE_TEST_SUITE_P(
    Names, FilterTable,
    ::testing::Values(FilterCase{"CleanUnchanged", "Sir_Tankalot", "Sir_Tankalot"},
                      FilterCase{"OneWord", "xtwatx", "x****x"},
                      FilterCase{"RepeatedInOnePass", "twat.twat", "****.****"},
                      FilterCase{"TwoWordsTwoPasses", "prick+twat", "*****+****"},
                      FilterCase{"Capitals", "BigTWAT", "Big****"},
                      FilterCase{"DotsInsideCovered", "t.w.a.t!", "*******!"},
                      FilterCase{"ZeroForO", "b0ll0cks99", "********99"},
                      FilterCase{"CyrillicLookAlikeInLatin", "b\u0430st\u0430rd", "*******"},
                      FilterCase{"CyrillicMaskedByCodePoint", "\u0441\u0443\u043a\u0430", "****"},
                      FilterCase{"HyphenatedEntry",
                                 "\u0441\u0443\u043a\u0438\u043d-\u0441\u044b\u043d1",
                                 "*********1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfanityFilter, OtherMaskCharacters) {
    EXPECT_EQ(ProfanityFilter::Filter("twat", U'#'), "####");
    // U+2022 takes three bytes in UTF-8, so the four-byte input grows to twelve bytes.
    EXPECT_EQ(ProfanityFilter::Filter("twat", U'\u2022'), "\u2022\u2022\u2022\u2022");
}

TEST(ProfanityFilter, InvalidUtf8KeepsItsBytesOutsideTheMask) {
    // 0xff can't occur in UTF-8 and 0xc3 is a lead byte with nothing after it; both must come back
    // as the same bytes.
    std::string text =
        "\xff"
        "twat"
        "\xc3";
    EXPECT_EQ(ProfanityFilter::Filter(text), "\xff****\xc3");
    std::string clean = "ok\xfe";
    EXPECT_EQ(ProfanityFilter::Filter(clean), clean);
}

TEST(ProfanityFilter, StopsAfterSixteenPasses) {
    // Seventeen words in list order, kept apart so none forms across a seam.
    const char* words[] = {"twat",  "prick",  "skank", "thot", "penis",  "vagina",
                           "dildo", "jizz",   "spunk", "orgy", "hentai", "milf",
                           "turd",  "incest", "chink", "nazi", "kkk"};
    std::string name;
    // The plus sign is not among the separators that conversion drops, so it keeps neighbours
    // apart.
    for (const char* w : words) name += std::string(w) + "+";
    auto result = ProfanityFilter::Filter(name);
    auto left = ProfanityFilter::Find(result);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(*left, "kkk");
    EXPECT_EQ(result.substr(result.size() - 4), "kkk+");
    // The name is 96 bytes: 79 letters and 17 plus signs. Without the plus signs and the three
    // letters of kkk, 76 stars remain.
    EXPECT_EQ(std::count(result.begin(), result.end(), '*'),
              static_cast<long>(name.size() - 17 - 3));
}

}  // namespace
