/*
 * Checks the engine's text handling, from UTF-8 and UTF-16 conversion and character categories to
 * translated terms, and then screen size and clipboard. The assets folder, current language and
 * screen size are process-wide, so tests that change them put them back. LocalizationTest does
 * this by pointing the engine at a temporary folder of small language files and restoring the real
 * one afterwards.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <filesystem>

#include "engine/files.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/unicode.h"

using engine::Unicode;
using engine::UnicodeCategory;

TEST(Unicode, Utf16RoundTripAndIllFormedInput) {
    std::string text = "Ab é \xE2\x82\xAC \xF0\x9F\x98\x80";  // e-acute, euro, an emoji
    std::u16string units = Unicode::Utf8ToUtf16(text);
    // Fatal on mismatch, because the next lines index units 7 and 8. The emoji is U+1F600: less
    // 0x10000 that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten 0x200 give
    // 0xDE00.
    ASSERT_EQ(units.size(), 9u);  // the emoji is two units
    EXPECT_EQ(units[7], 0xD83D);
    EXPECT_EQ(units[8], 0xDE00);
    EXPECT_EQ(Unicode::Utf16ToUtf8(units), text);

    struct Case {
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A sequence cut short becomes one replacement, but a byte that cannot follow its lead starts
    // a new error. 0xA0 may not follow 0xED, so that surrogate costs three. Literals are split
    // where the next letter would be read as part of the hex escape.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},             // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},  // an encoded surrogate
        {"\xE2\x82", fffd},                    // cut short: one replacement
        {"\xE2\x82"
         "A",
         fffd + "A"},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Unicode::SanitizeUtf8(c.in), c.out) << c.in;
    // Lone surrogates cannot be written as UTF-8.
    EXPECT_EQ(Unicode::Utf16ToUtf8(u"a\xD800"
                                   u"b\xDC00"),
              "a" + fffd + "b" + fffd);
}

TEST(Unicode, Categories) {
    EXPECT_EQ(Unicode::GetCategory('A'), UnicodeCategory::UppercaseLetter);
    EXPECT_EQ(Unicode::GetCategory(U'\u00E9'), UnicodeCategory::LowercaseLetter);
    EXPECT_EQ(Unicode::GetCategory(U'\u01C5'), UnicodeCategory::TitlecaseLetter);
    EXPECT_EQ(Unicode::GetCategory(U'\u02B0'), UnicodeCategory::ModifierLetter);
    EXPECT_EQ(Unicode::GetCategory(U'\u4E2D'), UnicodeCategory::OtherLetter);
    EXPECT_EQ(Unicode::GetCategory('7'), UnicodeCategory::DecimalDigitNumber);
    EXPECT_EQ(Unicode::GetCategory(' '), UnicodeCategory::SpaceSeparator);
    EXPECT_EQ(Unicode::GetCategory('!'), UnicodeCategory::OtherPunctuation);
    EXPECT_EQ(Unicode::GetCategory('-'), UnicodeCategory::DashPunctuation);
    // Surrogates are given as numbers because a character literal cannot name one.
    EXPECT_EQ(Unicode::GetCategory(0xD83D), UnicodeCategory::Surrogate);
    EXPECT_EQ(Unicode::GetCategory(0xDE00), UnicodeCategory::Surrogate);
    EXPECT_EQ(Unicode::GetCategory(U'\u0301'), UnicodeCategory::NonSpacingMark);
    // One past the last code point, U+10FFFF; it gets a category like any other value instead of
    // an error.
    EXPECT_EQ(Unicode::GetCategory(0x110000), UnicodeCategory::OtherNotAssigned);
}

namespace {
// A private assets folder with two languages, for the duration of one test.
class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = engine::Paths::AssetsDir();
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("treadfire-i18n-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "i18n");
        engine::Files::WriteAtomic(dir_ / "i18n" / "English.json", R"({"Free":"Free","Ok":"OK"})");
        engine::Files::WriteAtomic(dir_ / "i18n" / "Deutsch.json", R"({"Free":"Gratis","Bad":3})");
        // Valid JSON, but an array where the other files hold an object of terms.
        engine::Files::WriteAtomic(dir_ / "i18n" / "Broken.json", R"(["Free"])");
        // Must come before SetLanguage, which loads from the current assets folder.
        engine::Paths::SetAssetsDir(dir_);
        ASSERT_TRUE(engine::Localization::SetLanguage("English"));
    }
    void TearDown() override {
        // The path goes back first, so that English is reloaded from the real assets and later
        // tests do not keep this folder's terms.
        engine::Paths::SetAssetsDir(saved_);
        engine::Localization::SetLanguage("English");
        std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path saved_, dir_;
};
}  // namespace

TEST_F(LocalizationTest, TranslatesFallsBackAndReportsOnce) {
    using engine::Localization;
    engine::LogCapture log;
    EXPECT_EQ(Localization::Get("Ok"), "OK");
    EXPECT_EQ(Localization::Get("Missing"), "Missing");
    EXPECT_EQ(Localization::Get("Missing"), "Missing");
    // Two lookups of the same unknown term leave one log entry, though both return the term
    // itself.
    EXPECT_EQ(log.Count("Missing"), 1);

    EXPECT_TRUE(Localization::SetLanguage("Deutsch"));
    EXPECT_EQ(Localization::CurrentLanguage(), "Deutsch");
    EXPECT_EQ(Localization::Get("Free"), "Gratis");
    EXPECT_EQ(Localization::Get("Ok"), "Ok");  // no English fallback: the term itself
    EXPECT_TRUE(log.Contains("\"Bad\""));      // a non-text entry is reported

    // "../i18n/English" would lead back to a file that exists, so it has to be refused for its
    // form. After each failure the previous language and its loaded terms stay in use.
    for (const char* bad : {"Klingon", "Broken", "../i18n/English", "", "En/glish"}) {
        EXPECT_FALSE(Localization::SetLanguage(bad)) << bad;
        EXPECT_EQ(Localization::CurrentLanguage(), "Deutsch") << bad;
    }
    EXPECT_EQ(Localization::Get("Free"), "Gratis");
}

// Runs against the real assets. As an unknown term comes back unchanged, a missing entry would
// show up here as its own key.
TEST(Localization, EnglishHasTheShortTimeTerms) {
    ASSERT_TRUE(engine::Localization::SetLanguage("English"));
    EXPECT_EQ(engine::Localization::Get("ShortTimeDays"), "d");
    EXPECT_EQ(engine::Localization::Get("ShortTimeHours"), "h");
    EXPECT_EQ(engine::Localization::Get("ShortTimeMinutes"), "m");
    EXPECT_EQ(engine::Localization::Get("ShortTimeSeconds"), "s");
}

TEST(Screen, SizeDeviceAndClipboard) {
    EXPECT_EQ(engine::Device::Model(), "desktop");
    int w = engine::Screen::width(), h = engine::Screen::height();
    engine::Screen::SetSize(0, 500);  // ignored
    EXPECT_EQ(engine::Screen::width(), w);
    engine::Screen::SetSize(800, 600);
    EXPECT_EQ(engine::Screen::height(), 600);
    engine::Screen::SetSize(w, h);

    // Makes sure the first round trip happens without SDL video, so the clipboard has to work with
    // no window system behind it.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    engine::Clipboard::SetText("copied \xC3\xA9");
    EXPECT_EQ(engine::Clipboard::GetText(), "copied \xC3\xA9");

    // With video up (the tests' dummy driver) the text goes through SDL.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        engine::Clipboard::SetText("through SDL");
        EXPECT_EQ(engine::Clipboard::GetText(), "through SDL");
        // Balances the successful init above, leaving video down again for later tests.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
