// The shipped translations: every language offered has every English term
// with the same parameters, the plural forms its rules need, and only
// characters the game's fonts can draw. A missing term fails here rather
// than showing its key in the game.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/localization.h"
#include "engine/render/font.h"
#include "engine/unicode.h"

namespace {

using nlohmann::json;

// Parsing with exceptions turned off gives a discarded value for a missing or malformed file. Such
// a value is neither an object nor an array, so callers must test the type before they use it.
json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

struct Language {
    std::string name, code;
};

// An unreadable list gives no languages, and the loops over them would then pass without checking
// anything; the test for the four required codes is what fails in that case. A missing name or
// code becomes an empty string.
std::vector<Language> OfferedLanguages() {
    std::vector<Language> out;
    json list = ReadJson(engine::Paths::AssetsDir() / "i18n" / "languages.json");
    if (!list.is_array()) return out;
    for (const auto& entry : list)
        out.push_back({entry.value("name", std::string()), entry.value("code", std::string())});
    return out;
}

// What a text asks to be filled in: "{[NAME]}" parameters, "{0}" positions,
// and for each "{[NAME|one:..|other:..]}" the categories it lists.
struct Parameters {
    std::set<std::string> named;
    std::set<std::string> positional;
    // One set per plural parameter in the text, in order of appearance, so that each is checked
    // for its forms on its own.
    std::vector<std::set<std::string>> plurals;
};

// Scans the text once from left to right. "{[N|one:hour|other:hours]} {0}" gives the name N, one
// plural set with "one" and "other", and the position 0.
Parameters ParametersOf(const std::string& text) {
    Parameters p;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "{[") == 0) {
            size_t close = text.find("]}", i + 2);
            // A bracket that is not closed ends the scan, and what was found before it is still
            // returned.
            if (close == std::string::npos) break;
            std::string inner = text.substr(i + 2, close - i - 2);
            size_t bar = inner.find('|');
            p.named.insert(inner.substr(0, bar));
            if (bar != std::string::npos) {
                std::set<std::string> categories;
                // Each bar starts a form whose category runs up to the colon. In "N|one:a|other:b"
                // the bar at 1 and the colon at 5 give the three letters "one"; the bar at 7 and
                // the colon at 13 give "other".
                for (size_t at = bar; at != std::string::npos; at = inner.find('|', at + 1)) {
                    size_t colon = inner.find(':', at + 1);
                    categories.insert(inner.substr(at + 1, colon - at - 1));
                }
                p.plurals.push_back(categories);
            }
            // This is the index of the closing brace; the loop's own increment then moves past it.
            i = close + 1;
        } else if (text[i] == '{') {
            size_t close = text.find('}', i + 1);
            if (close == std::string::npos) break;
            std::string inner = text.substr(i + 1, close - i - 1);
            // Only digits count as a position, so other text in single braces is ignored.
            if (!inner.empty() && inner.find_first_not_of("0123456789") == std::string::npos)
                p.positional.insert(inner);
        }
    }
    return p;
}

std::string Join(const std::set<std::string>& s) {
    std::string out;
    for (const auto& v : s) out += (out.empty() ? "" : ", ") + v;
    return out;
}

// Loads the language list and the English table anew for each test. If English is not an object,
// the fatal check in SetUp keeps the test body from running.
class TranslationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        languages_ = OfferedLanguages();
        english_ = ReadJson(Dir() / "English.json");
        ASSERT_TRUE(english_.is_object()) << "English.json is not a JSON object";
    }
    static std::filesystem::path Dir() { return engine::Paths::AssetsDir() / "i18n"; }

    std::vector<Language> languages_;
    json english_;
};

TEST_F(TranslationsTest, FourLanguagesAcrossThreeScriptsAreOffered) {
    std::set<std::string> names, codes;
    for (const auto& l : languages_) {
        names.insert(l.name);
        codes.insert(l.code);
        EXPECT_FALSE(l.code.empty()) << l.name << " has no language code";
        EXPECT_TRUE(engine::Files::Exists(Dir() / (l.name + ".json"))) << l.name;
        EXPECT_NE(engine::Localization::DisplayName(l.name), "") << l.name;
    }
    // The set drops repeated names, so five entries with one name twice leave four and the sizes
    // differ.
    EXPECT_EQ(names.size(), languages_.size()) << "a language is listed twice";
    // These codes must be present, but further languages may be added without changing the test.
    for (const char* code : {"en", "de", "ru", "zh-CN"}) EXPECT_TRUE(codes.count(code)) << code;
    // The picker shows each language in its own words.
    EXPECT_EQ(engine::Localization::DisplayName("Russian"), "Русский");
}

TEST_F(TranslationsTest, EveryLanguageHasEveryEnglishTermWithTheSameParameters) {
    const std::set<std::string> known = {"zero", "one", "two", "few", "many", "other"};
    for (const auto& lang : languages_) {
        SCOPED_TRACE(lang.name);
        json table = ReadJson(Dir() / (lang.name + ".json"));
        ASSERT_TRUE(table.is_object()) << lang.name << ".json is not a JSON object";
        // The keys are compared in both directions and collected first, so one failure lists all
        // the terms concerned.
        std::set<std::string> missing, extra;
        for (auto it = english_.begin(); it != english_.end(); ++it)
            if (!table.contains(it.key())) missing.insert(it.key());
        for (auto it = table.begin(); it != table.end(); ++it)
            if (!english_.contains(it.key())) extra.insert(it.key());
        EXPECT_TRUE(missing.empty()) << "missing terms: " << Join(missing);
        EXPECT_TRUE(extra.empty()) << "terms English does not have: " << Join(extra);

        // The forms needed come from the language's own rules, not from English, so a translation
        // may list other categories than the English text does.
        const auto needed = engine::Localization::PluralCategories(lang.code);
        for (auto it = table.begin(); it != table.end(); ++it) {
            const std::string& term = it.key();
            // This check is fatal for the whole test: one value that is not a text also leaves the
            // remaining languages unchecked.
            ASSERT_TRUE(it->is_string()) << term << " is not a text";
            const std::string text = it->get<std::string>();
            EXPECT_FALSE(text.empty()) << term << " is empty";
            // Terms unknown to English were reported above. They must also be skipped because
            // indexing the non-const table with a missing key would insert it.
            if (!english_.contains(term) || !english_[term].is_string()) continue;
            Parameters ours = ParametersOf(text);
            Parameters theirs = ParametersOf(english_[term].get<std::string>());
            // Names and positions are compared as sets, so a translation may reorder or repeat a
            // parameter but may not drop one or invent one.
            EXPECT_EQ(ours.named, theirs.named) << term << ": " << text;
            EXPECT_EQ(ours.positional, theirs.positional) << term << ": " << text;
            // Both directions matter: a missing form would leave some counts without a text, and a
            // misspelt category would not match any rule. A known category that the language does
            // not need is allowed.
            for (const auto& categories : ours.plurals) {
                for (const auto& c : needed)
                    EXPECT_TRUE(categories.count(c)) << term << " lacks the \"" << c << "\" form";
                for (const auto& c : categories)
                    EXPECT_TRUE(known.count(c)) << term << ": no plural category \"" << c << "\"";
            }
        }
    }
}

// The numbers are chosen where the rules part: in Russian 21 takes the form of 1 while 11 takes
// that of 5, and in German 21 is a plain plural.
TEST_F(TranslationsTest, CountsReadRightInEveryLanguage) {
    // Each language's own words for 1, 2, 5, 11, 21 and 22 of a count.
    struct Case {
        const char* language;
        int count;
        const char* has;
    } cases[] = {
        {"English", 1, "1 hour."},          {"English", 2, "2 hours."},
        {"German", 1, "1 Stunde."},         {"German", 21, "21 Stunden."},
        {"Russian", 1, "1 час."},           {"Russian", 2, "2 часа."},
        {"Russian", 5, "5 часов."},         {"Russian", 11, "11 часов."},
        {"Russian", 21, "21 час."},         {"Russian", 22, "22 часа."},
        {"ChineseSimplified", 2, "2 小时"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine::Localization::SetLanguage(c.language)) << c.language;
        std::string text = engine::Localization::Get("EventEndNotification",
                                                     {{"AMOUNT", std::to_string(c.count)}});
        // The full stop in most of the expected texts matters: "1 hour." is not found in "1
        // hours.", so a wrong plural fails.
        EXPECT_NE(text.find(c.has), std::string::npos)
            << c.language << " " << c.count << ": " << text;
        // An opening bracket left in the result would mean a parameter that was not filled in.
        EXPECT_EQ(text.find("{["), std::string::npos) << text;
    }
    // The language is set through a static call and outlasts this test, so English is put back for
    // those that follow.
    engine::Localization::SetLanguage("English");
}

TEST_F(TranslationsTest, TheFontsDrawEveryCharacterOfEveryLanguage) {
    ASSERT_TRUE(engine::Fonts::Available()) << "no UI font: run scripts/install-deps";
    for (const auto& lang : languages_) {
        json table = ReadJson(Dir() / (lang.name + ".json"));
        ASSERT_TRUE(table.is_object()) << lang.name;
        // A set, so a character used in many terms is reported once per language.
        std::set<char32_t> undrawable;
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it->is_string()) continue;
            for (char32_t cp : engine::Unicode::Utf8ToUtf32(it->get<std::string>())) {
                // Spaces and line breaks need no visible glyph, so a font is not required to
                // provide one.
                if (cp == U' ' || cp == U'\n') continue;
                for (auto style : {engine::FontStyle::Normal, engine::FontStyle::Bold}) {
                    // The font is looked up per character and style, so different fonts may share
                    // the work. A character that fails in only one of the two styles is still
                    // reported.
                    TTF_Font* font = engine::Fonts::For(cp, 24, style);
                    if (!font || !TTF_GlyphIsProvided32(font, cp)) undrawable.insert(cp);
                }
            }
        }
        std::string list;
        // Each character is turned back into UTF-8 so that the failure message shows the
        // characters themselves and not their numbers.
        for (char32_t cp : undrawable) list += engine::Unicode::Utf32ToUtf8(std::u32string(1, cp));
        EXPECT_TRUE(undrawable.empty()) << lang.name << " has characters no font draws: " << list;
    }
}

}  // namespace
