// The save store: the file form, reading any copy back, the keys, the first
// run, the choice between the three copies, the conversion of old saves and
// the long-term backup.
#include <gtest/gtest.h>

#include <climits>

#include "core/extensions.h"
#include "core/save_json.h"
#include "engine/log.h"
#include "engine/unicode.h"
#include "test_tank_prefs_support.h"

using namespace savetest;
using engine::TimeSpan;

namespace {

// SerializeDictionary writes into a buffer that the caller supplies. This helper owns that buffer,
// so a test can compare the text in one expression.
std::string Json(const SaveDictionary& d) {
    std::string out;
    return TankPrefs::SerializeDictionary(d, out);
}

// ------------------------------------------------------------ the text form

TEST(SaveJsonForm, WritesCompactJsonWithExactEscapes) {
    // Pairs one value with the JSON text expected for that value alone. The loop below adds the
    // key and the braces.
    struct Case {
        SaveValue value;
        std::string json;
    };
    const Case cases[] = {
        {120, "120"},
        {-7, "-7"},
        {INT_MIN, "-2147483648"},
        {INT_MAX, "2147483647"},
        {std::string(""), "\"\""},
        {std::string("say \"hi\""), R"("say \"hi\"")"},
        {std::string("C:\\saves\\"), R"("C:\\saves\\")"},
        {std::string("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string(1, '\0'), R"("\u0000")"},
        {std::string("\u0085|\u2028|\u2029"), R"("\u0085|\u2028|\u2029")"},
        {std::string("Привет 🚀 é /"), "\"Привет 🚀 é /\""},
        {std::string("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\""},
    };
    // The expected text is put together by hand, so a stray space or line break in the output
    // fails the comparison. For 120 it is {"k":120}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Json(Dict({{"k", c.value}})), "{\"k\":" + c.json + "}");
    }
    EXPECT_EQ(Json(Dict({{"coins", 120}, {"lastSaved", std::string("03/14/2024 18:05:09")}})),
              R"({"coins":120,"lastSaved":"03/14/2024 18:05:09"})");
    // A store without entries still gives a complete JSON object, not an empty text.
    EXPECT_EQ(Json(SaveDictionary{}), "{}");
    EXPECT_EQ(Json(Dict({{"a\"b\n", 1}})), R"({"a\"b\n":1})") << "keys are escaped too";
}

// The order of keys is part of the file form, so these comparisons are made on the text and not on
// the dictionaries.
TEST(SaveJsonForm, KeepsFirstInsertionOrderAndReplacesInPlace) {
    SaveDictionary d = Dict({{"b", 1}, {"a", 2}, {"c", 3}});
    // A key that exists keeps its place even when its type changes: "a" stays second and goes from
    // the number 2 to the text "x".
    d.Set("a", std::string("x"));
    EXPECT_EQ(Json(d), R"({"b":1,"a":"x","c":3})");
    // Removing a key gives up its place. When "b" is set again it is a new entry, so it moves from
    // first to last.
    d.Remove("b");
    d.Set("b", 4);
    EXPECT_EQ(Json(d), R"({"a":"x","c":3,"b":4})");
}

// The same call scrambles and unscrambles, because XOR with the same units twice gives back the
// input. That holds only if both passes count positions in UTF-16 units, so the sample has
// characters of one, two and four UTF-8 bytes.
TEST(SaveJsonForm, ScrambleKeepsLengthInUtf16UnitsAndUndoesItself) {
    const std::string key = game::Globals::LocalSaveXORKey();
    const std::string salt = game::Globals::LocalSaveXORSalt();
    // These lengths are asserted first because the loop at the end uses 36 and 37 as fixed
    // divisors to index both strings. A shorter key or salt would be read past its end.
    ASSERT_EQ(key.size(), 36u);
    ASSERT_EQ(salt.size(), 37u);
    std::string text = "{\"name\":\"Ёж 🚀 \\u2028 x\"}";
    std::string once, twice;
    game::SaveJson::Scramble(text, key, salt, once);
    EXPECT_NE(once, text);
    // Lengths are compared after conversion to UTF-16, since a unit changed by XOR can need a
    // different number of UTF-8 bytes.
    EXPECT_EQ(engine::Unicode::Utf8ToUtf16(once).size(), engine::Unicode::Utf8ToUtf16(text).size());
    game::SaveJson::Scramble(once, key, salt, twice);
    EXPECT_EQ(twice, text);
    // Unit i is XORed with key[i % 36] and salt[i % 37], surrogates included.
    std::u16string units = engine::Unicode::Utf8ToUtf16(text);
    std::u16string expected = units;
    // Recomputes the result without Scramble. Unit 36, for example, uses key[0] and salt[36], and
    // unit 37 uses key[1] and salt[0], so the pair of positions repeats only after 36 * 37 = 1332
    // units.
    for (size_t i = 0; i < units.size(); ++i)
        expected[i] = static_cast<char16_t>(units[i] ^ key[i % 36] ^ salt[i % 37]);
    EXPECT_EQ(engine::Unicode::Utf8ToUtf16(once), expected);
}

// Takes the encoding apart in reverse: Base64 is decoded first, then Decrypt undoes the scrambling
// and must give the compact JSON.
TEST(SaveJsonForm, SaveFileIsBase64OfScrambledJson) {
    SaveDictionary d = Dict({{"coins", 5}});
    std::string file = TankPrefs::EncodeSaveFile(d);
    EXPECT_TRUE(TankPrefs::IsBase64String(file));
    // The Base64 has to be one unbroken run, without the line wrapping that some encoders insert.
    EXPECT_EQ(file.find_first_of("\r\n "), std::string::npos);
    auto decoded = game::Extensions::FromBase64(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(TankPrefs::Decrypt(*decoded), R"({"coins":5})");
}

// ------------------------------------------------------------ reading

TEST(SaveJsonReader, WalksTokensAsTheStoreExpects) {
    // Each input is parsed and written back, so the expected text also shows which entries were
    // kept and in what order.
    struct Case {
        const char* text;
        const char* expected;  // the dictionary written back, or nullptr for "no dictionary"
    };
    // Nested objects and arrays are flattened: in {"a":{"b":2,"c":[3,"t"]}} the key "a" leaves no
    // entry, and "c" takes 3 and then "t", so the last value wins. Fractions, exponents, booleans
    // and null are skipped without failing the read. Blank text gives an empty dictionary. An
    // integer outside the 32-bit range, a cut-off object, trailing text, an unquoted key or a root
    // that is not an object rejects the whole text.
    const Case cases[] = {
        {R"({"a":1,"b":"x"})", R"({"a":1,"b":"x"})"},
        {R"({"a":{"b":2,"c":[3,"t"]}})", R"({"b":2,"c":"t"})"},
        {R"({"f":1.5,"t":true,"n":null,"i":4})", R"({"i":4})"},
        {R"({"e":1e3,"big":-0})", R"({"big":0})"},
        {R"({"a":1,"a":"again"})", R"({"a":"again"})"},
        {"/* note */ {\"a\":1 // end\n}", R"({"a":1})"},
        {R"({"u":"\u0041\u00e9\ud83d\ude80\u2028"})", "{\"u\":\"Aé🚀\\u2028\"}"},
        {"", "{}"},
        {"  \n ", "{}"},
        {"{}", "{}"},
        {R"({"max":2147483647,"min":-2147483648})", R"({"max":2147483647,"min":-2147483648})"},
        {R"({"a":2147483648})", nullptr},
        {R"({"a":-2147483649})", nullptr},
        {R"({"a":123456789012345678901234567890})", nullptr},
        {R"({"a":1)", nullptr},
        {R"({"a":1}garbage)", nullptr},
        {R"({a:1})", nullptr},
        {R"("just text")", nullptr},
        {R"([1,2])", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = TankPrefs::DeserializeDictionary(c.text);
        if (!c.expected) {
            EXPECT_FALSE(d.has_value());
        } else {
            // The assertion stops the test here, because reading the value of an empty optional on
            // the next line would be undefined.
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(Json(*d), c.expected);
        }
    }
}

// This is a check of shape, not a decoder. After outer blanks are dropped, the length must be a
// multiple of four and padding may stand only at the end.
TEST(SaveJsonReader, Base64Shape) {
    EXPECT_TRUE(TankPrefs::IsBase64String("QUJD"));
    EXPECT_TRUE(TankPrefs::IsBase64String("  QUI=\n"));
    // Empty text passes too: zero characters is a multiple of four.
    EXPECT_TRUE(TankPrefs::IsBase64String(""));
    // Three padding signs pass the shape check although no byte sequence encodes to them.
    // ReadSaveFileBytes has to reject this text itself, which the next test checks.
    EXPECT_TRUE(TankPrefs::IsBase64String("Q==="));
    EXPECT_FALSE(TankPrefs::IsBase64String("QUI"));
    // The length of four is right here, so it is the padding sign in the middle that fails.
    EXPECT_FALSE(TankPrefs::IsBase64String("Q=I="));
    EXPECT_FALSE(TankPrefs::IsBase64String("{\"a\":1}"));
    EXPECT_FALSE(TankPrefs::IsBase64String("QU I="));
}

// The reader is given only bytes and must work out which form they have. One dictionary is stored
// in five forms, and the results must be equal.
TEST(SaveJsonReader, ReadsScrambledPlainAndBase64OfPlainFiles) {
    // The negative number, the two-byte letters and the quotes make a reader that confuses bytes
    // with UTF-16 units, or loses an escape, give a different dictionary.
    SaveDictionary d = Dict({{"coins", -40}, {"name", std::string("Ёлка \"1\"")}});
    std::string plain = Json(d);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"scrambled", TankPrefs::EncodeSaveFile(d)},
        {"scrambled with a line end", TankPrefs::EncodeSaveFile(d) + "\r\n"},
        {"plain JSON", plain},
        {"Base64 of plain JSON", game::Extensions::ToBase64(plain)},
        {"scrambled, not Base64", TankPrefs::Encrypt(plain)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = TankPrefs::ReadSaveFileBytes(c.bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, d);
    }
    EXPECT_FALSE(TankPrefs::ReadSaveFileBytes("Q===").has_value()) << "bad padding";
    // Twenty characters is a multiple of four, so the cut text still looks like Base64. It decodes
    // to 15 bytes, too few for the whole JSON object, and the read must fail instead of giving a
    // partial store.
    EXPECT_FALSE(TankPrefs::ReadSaveFileBytes(TankPrefs::EncodeSaveFile(d).substr(0, 20)));
}

// ------------------------------------------------------------ keys

using SaveStore = SaveStoreTest;

// Sends awkward text through the public setters, the file and a fresh load, so the escaping, the
// scrambling and the reader have to agree with each other.
TEST_F(SaveStore, HostileValuesSurviveASaveAndALoad) {
    // The load has to come first: values set before it are not stored.
    TankPrefs::Initialize();
    // The last two entries test the key instead of the value: one key holds quotes and a line
    // break, and the other is the empty string, which is a valid key.
    const std::pair<std::string, SaveValue> values[] = {
        {"negative", -123456},
        {"min", INT_MIN},
        {"quotes", std::string("\"quoted\" 'single'")},
        {"backslashes", std::string("\\\\server\\share\\")},
        {"controls", std::string("a\x01\x02\b\t\n\f\r\x1f"
                                 "z")},
        {"separators", std::string("line\u2028para\u2029next\u0085")},
        {"cyrillic", std::string("Танковый бой")},
        {"emoji", std::string("🚀🔥 tank 👍🏽")},
        {"json", std::string(R"({"nested":[1,2]})")},
        {"ключ \"кавычки\"\n", std::string("keys too")},
        {"", std::string("empty key")},
    };
    for (const auto& [k, v] : values) {
        // Picks the setter by the type the variant holds, since numbers and text are stored as
        // different types.
        if (const auto* i = std::get_if<int32_t>(&v))
            TankPrefs::SetInt(k, *i);
        else
            TankPrefs::SetString(k, std::get<std::string>(v));
    }
    TankPrefs::Save();
    SaveDictionary loaded = LoadedNextRun();
    for (const auto& [k, v] : values) {
        SCOPED_TRACE(k);
        const SaveValue* got = loaded.Find(k);
        ASSERT_NE(got, nullptr);
        // Variants are equal only when they hold the same type, so a number that came back as text
        // would fail here.
        EXPECT_EQ(*got, v);
    }
}

// The getters convert between number and text, while the setters replace both value and type.
TEST_F(SaveStore, GetAndSetRules) {
    TankPrefs::Initialize();
    TankPrefs::SetString("empty", "");
    TankPrefs::SetString("number", " 42 ");
    TankPrefs::SetString("word", "abc");
    TankPrefs::SetInt("int", 7);
    // A stored empty string reads as if the key were missing, so the caller's default is returned.
    EXPECT_EQ(TankPrefs::GetString("empty", "fallback"), "fallback");
    EXPECT_EQ(TankPrefs::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(TankPrefs::GetString("int", "x"), "7");
    // Text is parsed on reading and blanks around the digits are allowed: " 42 " gives 42, while
    // "abc" gives the default.
    EXPECT_EQ(TankPrefs::GetInt("number", -1), 42);
    EXPECT_EQ(TankPrefs::GetInt("word", -1), -1);
    EXPECT_EQ(TankPrefs::GetInt("missing", 9), 9);
    EXPECT_FALSE(TankPrefs::Data()->Contains("missing")) << "a default is not stored";
    TankPrefs::SetInt("int", -3);
    EXPECT_EQ(TankPrefs::GetInt("int", 0), -3);
    TankPrefs::SetString("int", "now text");
    EXPECT_EQ(TankPrefs::GetString("int"), "now text");
}

TEST_F(SaveStore, NothingIsStoredOrWrittenBeforeTheLoad) {
    // A profile saved earlier must not be replaced by a store made up before loading.
    files_.Put(TankPrefs::SavePath(), TankPrefs::EncodeSaveFile(Dict({{"coins", 500}})),
               now_ - TimeSpan::FromDays(1));
    engine::LogCapture log;
    // The set is dropped and the save writes no file. If either went through, the stored 500 coins
    // could be replaced by 1.
    TankPrefs::SetInt("coins", 1);
    TankPrefs::Save();
    EXPECT_EQ(files_.writes, 0);
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), -1);
    EXPECT_TRUE(log.Contains("before the store was loaded"));
    // The load still works after the ignored calls and brings the 500 from the file.
    TankPrefs::Initialize();
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 500);
}

// The time comes from the "lastSaved" entry, month first and with two-digit fields. Whatever
// cannot be read that way gives DateTime::MinValue(), which sorts before real dates.
TEST_F(SaveStore, LocalFileTimeReadsLastSaved) {
    EXPECT_EQ(TankPrefs::LocalFileTime(), DateTime::MinValue());
    TankPrefs::Initialize();
    TankPrefs::SetString("lastSaved", "01/05/2020 10:00:00");
    EXPECT_EQ(TankPrefs::LocalFileTime(), DateTime(2020, 1, 5, 10, 0, 0));
    // The same moment without leading zeros is not accepted, so code that writes this stamp must
    // pad month and day.
    TankPrefs::SetString("lastSaved", "1/5/2020 10:00:00");
    EXPECT_EQ(TankPrefs::LocalFileTime(), DateTime::MinValue());
    // A number under this key counts as no stamp and is not an error.
    TankPrefs::SetInt("lastSaved", 3);
    EXPECT_EQ(TankPrefs::LocalFileTime(), DateTime::MinValue());
}

TEST_F(SaveStore, DeferredSaveOnlyRaisesTheFlag) {
    TankPrefs::Initialize();
    // Counted after Initialize, because a first run already writes once to store the conversion
    // flag.
    int before = files_.writes;
    TankPrefs::SaveAtEndOfFrame();
    // The second request changes nothing: the flag is already up, and neither call writes a file.
    TankPrefs::SaveAtEndOfFrame();
    EXPECT_TRUE(TankPrefs::SavingEOF);
    EXPECT_EQ(files_.writes, before);
}

// ------------------------------------------------------------ first run

TEST_F(SaveStore, FirstRunSavesTheFlagToTheSecondaryThenAlternates) {
    engine::LogCapture log;
    TankPrefs::Initialize();
    EXPECT_TRUE(TankPrefs::IsInitialized());
    EXPECT_FALSE(TankPrefs::LocalLoadSucceeded());
    EXPECT_TRUE(log.Contains("zyq log2 IsInitialized =True"));
    EXPECT_TRUE(log.Contains("zyq log LoadFromFile333"));
    // The load found no copy, and the conversion step then set its flag and saved. That single
    // save went to the secondary file, so exactly one file exists.
    ASSERT_EQ(files_.files.size(), 1u);
    ASSERT_TRUE(files_.Has(TankPrefs::SavePathAlt()));
    auto first = TankPrefs::ReadSaveFileBytes(files_.Data(TankPrefs::SavePathAlt()));
    ASSERT_TRUE(first);
    // The save adds its time stamp to the store, so "lastSaved" stands after the flag that was set
    // before the save.
    EXPECT_EQ(Json(*first), R"({"saveFileConverted":1,"lastSaved":"03/14/2024 18:05:09"})");

    // Follows the alternation: the first save went to the secondary, this one goes to the primary,
    // and the one with the coins goes to the secondary again. The file written last is therefore
    // never the next target.
    TankPrefs::Save();
    EXPECT_TRUE(files_.Has(TankPrefs::SavePath()));
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Secondary);
    TankPrefs::SetInt("coins", 3);
    TankPrefs::Save();
    auto third = TankPrefs::ReadSaveFileBytes(files_.Data(TankPrefs::SavePathAlt()));
    ASSERT_TRUE(third);
    // A missing key yields 0, so the check fails with a plain mismatch instead of reading through
    // a null pointer.
    EXPECT_EQ(third->Find("coins") ? std::get<int32_t>(*third->Find("coins")) : 0, 3);
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Primary);
    // Ordinary saves leave the long-term file alone; it has a call of its own.
    EXPECT_FALSE(files_.Has(TankPrefs::SavePathBackup()));

    TankPrefs::Initialize();  // a second load changes nothing
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 3);
}

// ------------------------------------------------------------ best of three

struct Copy {
    const char* file;  // "primary", "secondary", "longterm"
    std::string bytes;
    int ageMinutes;  // how long ago it was written
};

// Gives the entries in the same encoded form that a real save has, so the copies pass through the
// full reader.
std::string File(std::initializer_list<std::pair<std::string, SaveValue>> entries) {
    return TankPrefs::EncodeSaveFile(Dict(entries));
}

// Copies are ranked by cards, then levels, then scores, then file time, with the primary winning a
// full tie. Every copy carries its own "who", so the loaded store tells which one was taken.
TEST_F(SaveStore, ChoosesTheBestOfThreeCopies) {
    struct Case {
        const char* what;
        std::vector<Copy> copies;
        const char* chosen;  // the value of "who" expected in the loaded store, "" for none
        TankPrefs::SaveLocation next;  // after the load (an empty load saves the conversion flag)
        bool loaded;
    };
    using L = TankPrefs::SaveLocation;
    // After a load the next save goes to the file that was not chosen: choosing the primary gives
    // Secondary, and choosing the secondary or the long-term copy gives Primary. Scores count by
    // sign: a rating of 10 against 0 is one point, while FrostFront stands for several levels and
    // gives a point for each, so it wins. With nothing readable, the conversion flag is saved to
    // the secondary and the primary comes next.
    const Case cases[] = {
        {"more cards beats newer",
         {{"primary", File({{"who", std::string("p")}, {"tank1Cards", 3}}), 60},
          {"secondary", File({{"who", std::string("s")}, {"tank1Cards", 2}}), 1}},
         "p",
         L::Secondary,
         true},
        {"equal progress: the newer file",
         {{"primary", File({{"who", std::string("p")}, {"tank1Cards", 3}}), 60},
          {"secondary", File({{"who", std::string("s")}, {"tank1Cards", 3}}), 1}},
         "s",
         L::Primary,
         true},
        {"all equal: the primary",
         {{"primary", File({{"who", std::string("p")}}), 5},
          {"secondary", File({{"who", std::string("s")}}), 5},
          {"longterm", File({{"who", std::string("l")}}), 5}},
         "p",
         L::Secondary,
         true},
        {"a newer 0-byte primary loses",
         {{"primary", "", 0},
          {"secondary", File({{"who", std::string("s")}, {"tank2Cards", 1}}), 30}},
         "s",
         L::Primary,
         true},
        {"a newer garbled primary loses even without cards",
         {{"primary", File({{"who", std::string("p")}}).substr(0, 12), 0},
          {"secondary", File({{"who", std::string("s")}, {"coins", 900}}), 30}},
         "s",
         L::Primary,
         true},
        {"an unlocked tank without a card count counts at its maximum",
         {{"primary", File({{"who", std::string("p")}, {"tank1_unlocked", 0}}), 60},
          {"secondary", File({{"who", std::string("s")}, {"tank1Cards", 9}}), 1}},
         "p",
         L::Secondary,
         true},
        {"cards decide before levels",
         {{"primary",
           File({{"who", std::string("p")},
                 {"tank1Cards", 1},
                 {"tank2Cards", 1},
                 {"level0Unlocked", 1},
                 {"level1Unlocked", 1}}),
           1},
          {"secondary",
           File({{"who", std::string("s")},
                 {"tank1Cards", 2},
                 {"tank2Cards", 2},
                 {"tank3Cards", 0}}),
           60}},
         "s",
         L::Primary,
         true},
        {"levels: only a stored 1 counts",
         {{"primary", File({{"who", std::string("p")}, {"level0Unlocked", 2}}), 1},
          {"secondary", File({{"who", std::string("s")}, {"level2Unlocked", 1}}), 60}},
         "s",
         L::Primary,
         true},
        {"scores by sign, a shared board counts per level",
         {{"primary", File({{"who", std::string("p")}, {"rating", 10}}), 1},
          {"secondary", File({{"who", std::string("s")}, {"FrostFront", 1}}), 60}},
         "s",
         L::Primary,
         true},
        {"the long-term copy when it is ahead",
         {{"primary", File({{"who", std::string("p")}, {"BossRush", 1}}), 1},
          {"secondary", File({{"who", std::string("s")}}), 2},
          {"longterm", File({{"who", std::string("l")}, {"BossRush", 2}}), 9000}},
         "l",
         L::Primary,
         true},
        {"only a long-term copy",
         {{"longterm", File({{"who", std::string("l")}}), 9000}},
         "l",
         L::Primary,
         true},
        {"nothing readable",
         {{"primary", "garbage", 1}, {"secondary", "", 2}},
         "",
         L::Primary,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left from the case before would join the choice, so the table starts each time
        // from an empty disk.
        files_.files.clear();
        for (const auto& copy : c.copies) {
            std::string f = copy.file;
            auto path = f == "primary"     ? TankPrefs::SavePath()
                        : f == "secondary" ? TankPrefs::SavePathAlt()
                                           : TankPrefs::SavePathBackup();
            // Times are set relative to the test's clock, so a smaller age means a newer file.
            files_.Put(path, copy.bytes, now_ - TimeSpan::FromMinutes(copy.ageMinutes));
        }
        // "saveFileConverted" keeps the load from saving, so the choice shows as it is.
        for (auto& [path, file] : files_.files) {
            auto d = TankPrefs::ReadSaveFileBytes(file.data);
            // Empty and garbled copies are left as they are. Encoding them again would make them
            // readable and defeat those cases. Only the data is replaced, so the file times stay.
            if (d && !d->empty()) {
                d->Set("saveFileConverted", 1);
                file.data = TankPrefs::EncodeSaveFile(*d);
            }
        }
        Restart();
        // The default "" doubles as the answer for a case in which no copy was chosen.
        EXPECT_EQ(TankPrefs::GetString("who", ""), c.chosen);
        EXPECT_EQ(TankPrefs::NextSaveLocation(), c.next);
        // With nothing readable the store is still usable, but the load does not count as a
        // success.
        EXPECT_EQ(TankPrefs::LocalLoadSucceeded(), c.loaded);
    }
}

TEST_F(SaveStore, CompareToSumsSignsAndThenFileTime) {
    using SD = TankPrefs::SaveData;
    SD a(Dict({{"tank1Cards", 5}, {"tank2Cards", 1}, {"tank3Cards", 1}}));
    SD b(Dict({{"tank1Cards", 1}, {"tank2Cards", 2}, {"tank3Cards", 2}}));
    // The signs are added, not the amounts: 5 against 1 gives +1, and 1 against 2 gives -1 twice,
    // so the sum is -1 although the first side holds seven cards and the other five.
    EXPECT_EQ(a.CompareTo(b), -1) << "ahead on one tank, behind on two";
    SD c(Dict({{"level0Unlocked", 1}, {"level1Unlocked", 1}, {"level2Unlocked", 1}}));
    SD d(SaveDictionary{});
    // Three levels against none gives 3, so callers must test the sign of the result and not
    // compare it with 1.
    EXPECT_EQ(c.CompareTo(d), 3) << "sums are answered as they are";
    EXPECT_EQ(d.CompareTo(d), 0);
    EXPECT_EQ(a.TankCards, (std::vector<int>{5, 1, 1}));
    // The presence of the unlock key is enough, even with the value 0: tank 3 then counts at its
    // maximum of 40.
    EXPECT_EQ(SD(Dict({{"tank3_unlocked", 0}})).TankCards, (std::vector<int>{0, 0, 40}));
    // A card count that exists but is not a number stays 0. The unlock key fills in only when the
    // count is missing.
    EXPECT_EQ(SD(Dict({{"tank1Cards", std::string("x")}, {"tank1_unlocked", 1}})).TankCards[0], 0)
        << "an unreadable card count is 0";
    EXPECT_EQ(d.Scores.size(), 3u + 3u + 1u) << "rating, rating2v2, Adventure, 3 levels, BossRush";
    EXPECT_TRUE(d.IsEmpty());
}

// ------------------------------------------------------------ conversion

TEST_F(SaveStore, ConvertsAnOldSaveOnce) {
    // An old save has unlock keys but no card counts and no conversion flag. The three tanks cover
    // a level above the limit, a level that stays, and a tank that is locked.
    files_.Put(TankPrefs::SavePath(),
               File({{"tank1_unlocked", 1},
                     {"tank1Level", 20},
                     {"tank1Gun", 16},
                     {"tank2_unlocked", 1},
                     {"tank2Level", 7},
                     {"tank2Armor", 3},
                     {"tank3_unlocked", 0},
                     {"tank3Level", 5}}),
               now_ - TimeSpan::FromDays(3));
    Restart();
    EXPECT_EQ(TankPrefs::GetInt("tank1Cards", 0), 10);
    EXPECT_EQ(TankPrefs::GetInt("tank1Level", 0), 16) << "20 clamps to 14, then Gun 16";
    EXPECT_EQ(TankPrefs::GetInt("tank2Cards", 0), 20);
    // Level 7 stays because Armor 3 is lower; for tank 1 the Gun value 16 was above the clamped 14
    // and replaced it.
    EXPECT_EQ(TankPrefs::GetInt("tank2Level", 0), 7);
    // An unlock value of 0 grants no cards, and the level is left as it was.
    EXPECT_FALSE(TankPrefs::Data()->Contains("tank3Cards"));
    EXPECT_EQ(TankPrefs::GetInt("tank3Level", 0), 5);
    EXPECT_EQ(TankPrefs::GetInt("saveFileConverted", 0), 1);
    // The old save was loaded from the primary, so the converted one goes to the secondary and the
    // original file survives this first save.
    EXPECT_TRUE(files_.Has(TankPrefs::SavePathAlt())) << "the conversion saved";
    EXPECT_TRUE(TankPrefs::LocalLoadSucceeded());

    // The count is moved away from 10 first, so a second conversion that granted the cards again
    // would show.
    TankPrefs::SetInt("tank1Cards", 2);
    EXPECT_FALSE(TankPrefs::ConvertOldSaveFile());
    EXPECT_EQ(TankPrefs::GetInt("tank1Cards", 0), 2);
}

// Without the game's configuration the conversion cannot run. The flag must stay unset, because a
// save that carries it is not converted again.
TEST_F(SaveStore, WithoutConfigurationNothingIsMarkedConverted) {
    game::Variables::SetInstance(nullptr);
    engine::LogCapture log;
    TankPrefs::Initialize();
    EXPECT_FALSE(TankPrefs::Data()->Contains("saveFileConverted"));
    EXPECT_TRUE(log.Contains("conversion skipped"));
}

// ------------------------------------------------------------ long-term backup

TEST_F(SaveStore, LongTermBackupFiveDayRule) {
    // The flag in this file keeps the load from saving, so the primary stays the only file until
    // the backup is asked for.
    files_.Put(TankPrefs::SavePath(), File({{"coins", 1}, {"saveFileConverted", 1}}),
               now_ - TimeSpan::FromHours(1));
    bool beenBefore = true;
    // The lambda holds a reference to the local variable, so the test can change the answer later
    // without setting the source again.
    TankPrefs::BeenInAppBeforeSource = [&] { return beenBefore; };
    Restart();
    ASSERT_TRUE(TankPrefs::LocalLoadSucceeded());
    const auto backup = TankPrefs::SavePathBackup();

    TankPrefs::CheckAndCreateLongtermBackup();
    ASSERT_TRUE(files_.Has(backup)) << "missing: written";
    auto written = TankPrefs::ReadSaveFileBytes(files_.Data(backup));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, *TankPrefs::Data());

    struct Case {
        TimeSpan age;
        bool rewritten;
    };
    // The limit is strict: a backup of exactly five days is kept, and one second more replaces it.
    const Case cases[] = {{TimeSpan::FromDays(4), false},
                          {TimeSpan::FromDays(5), false},
                          {TimeSpan::FromDays(5) + TimeSpan::FromSeconds(1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.TotalSeconds());
        DateTime stamp = now_ - c.age;
        // "old" is a marker that no real save can equal, so any rewrite is visible in the file's
        // data.
        files_.Put(backup, "old", stamp);
        TankPrefs::CheckAndCreateLongtermBackup();
        EXPECT_EQ(files_.Data(backup) != "old", c.rewritten);
    }

    // With the file gone, its age can no longer prevent a write, so only the answer about earlier
    // visits can.
    files_.files.erase(backup.string());
    beenBefore = false;
    TankPrefs::CheckAndCreateLongtermBackup();
    EXPECT_FALSE(files_.Has(backup)) << "never on the first run";
    // Without a source the player counts as new, and no backup is made. This also drops the lambda
    // that refers to the local variable.
    TankPrefs::BeenInAppBeforeSource = nullptr;
    TankPrefs::CheckAndCreateLongtermBackup();
    EXPECT_FALSE(files_.Has(backup));
}

// The store gets data and is saved after the empty load, yet that does not turn the load into a
// success, so the long-term file must not appear.
TEST_F(SaveStore, NoLongTermBackupAfterALoadThatFoundNothing) {
    TankPrefs::BeenInAppBeforeSource = [] { return true; };
    Restart();
    TankPrefs::SetInt("coins", 3);
    TankPrefs::Save();
    TankPrefs::CheckAndCreateLongtermBackup();
    EXPECT_FALSE(files_.Has(TankPrefs::SavePathBackup()));
}

// The backup copies the store as it is. Unlike Save, it neither stamps the time nor moves the
// alternation on.
TEST_F(SaveStore, LongTermBackupLeavesLastSavedAndTheNextFileAlone) {
    files_.Put(TankPrefs::SavePath(),
               File({{"coins", 1},
                     {"saveFileConverted", 1},
                     {"lastSaved", std::string("01/01/2024 00:00:00")}}),
               now_ - TimeSpan::FromHours(1));
    TankPrefs::BeenInAppBeforeSource = [] { return true; };
    Restart();
    TankPrefs::CheckAndCreateLongtermBackup();
    EXPECT_EQ(TankPrefs::GetString("lastSaved"), "01/01/2024 00:00:00");
    // The primary was loaded, so the secondary was next before the backup and must still be next
    // after it.
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Secondary);
}

}  // namespace
