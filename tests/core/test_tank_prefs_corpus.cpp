// Bad save files never crash the loader: the seed files of fuzz/corpus, every
// truncation and many byte flips of a real save, random bytes and hand-made
// adversarial texts each read as "no store" or as a store that saves and
// reads back the same.
#include <gtest/gtest.h>
#include "engine/files.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "core/extensions.h"
#include "test_tank_prefs_support.h"

using namespace savetest;

namespace {

std::filesystem::path CorpusDir() {
    return engine::Paths::SourceDir() / "fuzz" / "corpus";
}

// A path that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the fuzz target checks too: no store, or a store that survives a
// save and a read unchanged.
void ExpectEmptyOrStable(const std::string& bytes) {
    auto dict = TankPrefs::ReadSaveFileBytes(bytes);
    // A refused input passes at once, so a test that needs a text to be accepted or refused has to
    // check that itself.
    if (!dict) return;
    // Dictionaries are compared, not bytes, so an input need not be in the form EncodeSaveFile
    // writes.
    auto again = TankPrefs::ReadSaveFileBytes(TankPrefs::EncodeSaveFile(*dict));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *dict);
}

std::vector<std::pair<std::string, std::string>> Adversarial() {
    std::vector<std::pair<std::string, std::string>> out = {
        {"deep arrays", std::string(200000, '[')},
        {"deep objects",
         [] {
             // Each turn adds five characters and one open object, giving 250,000 bytes nested
             // 50,000 deep with nothing closed.
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "{\"k\":";
             return s;
         }()},
        {"closed deep nesting", std::string(30000, '[') + "1" + std::string(30000, ']')},
        {"lone surrogate escape", R"({"a":"\ud800"})"},
        {"reversed surrogates", R"({"a":"\udc00\ud800"})"},
        {"bad escape", R"({"a":"\x"})"},
        {"raw control character", std::string("{\"a\":\"\x01\"}")},
        {"nul bytes", std::string("{\"a\":1}\0\0", 9)},
        {"long number", "{\"a\":" + std::string(5000, '9') + "}"},
        {"huge exponent", R"({"a":1e999999})"},
        {"minus alone", R"({"a":-})"},
        {"only a key", R"({"a":)"},
        {"unterminated comment", "{\"a\":1} /*"},
        {"Base64 of garbage", game::Extensions::ToBase64("\xff\xfe\x00garbage")},
        {"Base64 of Base64", game::Extensions::ToBase64(game::Extensions::ToBase64("{\"a\":1}"))},
        {"three pads", "QQ==="},
        {"blank Base64", "    "},
        {"huge key", "{\"" + std::string(100000, 'k') + "\":1}"},
        {"many keys",
         [] {
             std::string s = "{";
             for (int i = 0; i < 20000; ++i)
                 s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
             // Every entry ends in a comma; the last one becomes the closing brace, so the text is
             // valid JSON and only its size is unusual.
             s.back() = '}';
             return s;
         }()},
        {"overlong UTF-8", "{\"a\":\"\xc0\xaf\"}"},
        {"encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}"},
        {"truncated UTF-8", "{\"a\":\"\xe2\x82"},
    };
    return out;
}

TEST(SaveCorpus, SeedFilesReadAsExpected) {
    ASSERT_TRUE(std::filesystem::is_directory(CorpusDir())) << CorpusDir();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
        SCOPED_TRACE(entry.path().filename().string());
        ExpectEmptyOrStable(ReadFile(entry.path()));
        ++files;
    }
    // Without this count an empty folder would pass, since the loop would check nothing.
    EXPECT_GT(files, 5);

    // A save scrambled by hand with the game's texts reads back exactly.
    auto scrambled = TankPrefs::ReadSaveFileBytes(ReadFile(CorpusDir() / "scrambled.sav"));
    ASSERT_TRUE(scrambled);
    // Find gives a pointer and std::get throws on another type, so these lines check that the key
    // exists and that its value kept its type, not just the value.
    EXPECT_EQ(std::get<std::string>(*scrambled->Find("name")), "Ёж 🚀");
    EXPECT_EQ(std::get<int32_t>(*scrambled->Find("tank1Cards")), 4);
    // The loop above accepts either outcome for a seed file; this one must be refused.
    EXPECT_FALSE(TankPrefs::ReadSaveFileBytes(ReadFile(CorpusDir() / "overflow.json")));
    auto bad = TankPrefs::ReadSaveFileBytes(ReadFile(CorpusDir() / "bad-utf8.json"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(std::get<std::string>(*bad->Find("bad")), "\uFFFD\uFFFD");
}

TEST(SaveCorpus, AdversarialTexts) {
    for (const auto& [what, bytes] : Adversarial()) {
        SCOPED_TRACE(what);
        ExpectEmptyOrStable(bytes);
        ExpectEmptyOrStable(TankPrefs::Encrypt(bytes));
        // The same text goes in bare, scrambled, and scrambled then Base64-encoded, so the JSON
        // reader also meets it behind intact outer layers.
        ExpectEmptyOrStable(game::Extensions::ToBase64(TankPrefs::Encrypt(bytes)));
    }
}

TEST(SaveCorpus, TruncationsAndFlipsOfARealSave) {
    SaveDictionary d = Dict({{"coins", -5},
                             {"name", std::string("Тигр \"🚀\"\n")},
                             {"tank1Cards", 3},
                             {"lastSaved", std::string("03/14/2024 18:05:09")}});
    const std::string file = TankPrefs::EncodeSaveFile(d);
    for (size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        auto cut = TankPrefs::ReadSaveFileBytes(file.substr(0, n));
        if (cut) {
            // A cut may read as nothing, as an empty store or as the full profile; a store with
            // only some of the four entries fails.
            EXPECT_TRUE(cut->empty() || *cut == d) << "a cut file is never half a profile";
        }
    }
    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 3000; ++i) {
        std::string mutated = file;
        int flips = 1 + static_cast<int>(rng() % 4);
        // The mask is 1 to 255, never 0, so each flip changes its byte: 32 turns 'A' (65) into 'a'
        // (97). Two flips at one position can still cancel out.
        for (int f = 0; f < flips; ++f)
            mutated[rng() % mutated.size()] ^= static_cast<char>(1 + rng() % 255);
        // A flip may yield a different but readable profile, so the result is not compared with
        // `d`.
        ExpectEmptyOrStable(mutated);
    }
}

TEST(SaveCorpus, RandomBytes) {
    std::mt19937 rng(99);
    const std::string alphabets[] = {"", "{}[]\":,0123456789-.eE tfnrul\\/*",
                                     "ABCDEFabcdef0123+/="};
    for (int i = 0; i < 4000; ++i) {
        // The alphabets take turns, so each serves about 1,333 of the 4,000 strings.
        const std::string& alpha = alphabets[i % 3];
        std::string s(rng() % 200, '\0');
        // An alphabet without characters means any byte value; this test also keeps the modulo
        // from dividing by zero.
        for (auto& c : s)
            c = alpha.empty() ? static_cast<char>(rng()) : alpha[rng() % alpha.size()];
        ExpectEmptyOrStable(s);
    }
}

// The store as a whole: whatever sits in the three files, the load gives an
// initialised store that saves a readable file.
using SaveCorpusStore = SaveStoreTest;

TEST_F(SaveCorpusStore, AnyFilesLoadIntoAUsableStore) {
    std::vector<std::string> samples;
    for (const auto& [what, bytes] : Adversarial()) samples.push_back(bytes);
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir()))
        samples.push_back(ReadFile(entry.path()));
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        files_.files.clear();
        // Neighbouring samples fill the three files, wrapping at the end, so over the whole loop
        // each sample sits once in each place. All share one write time, so age cannot decide
        // between them.
        files_.Put(TankPrefs::SavePath(), samples[i], now_);
        files_.Put(TankPrefs::SavePathAlt(), samples[(i + 1) % samples.size()], now_);
        files_.Put(TankPrefs::SavePathBackup(), samples[(i + 2) % samples.size()], now_);
        Restart();
        ASSERT_TRUE(TankPrefs::IsInitialized());
        ASSERT_NE(TankPrefs::Data(), nullptr);
        TankPrefs::SetInt("probe", 1);
        TankPrefs::Save();
        // A successful save moves the next location to the other file, so the file just written is
        // the one NextSaveLocation does not name: Primary next means the secondary was written.
        auto written = TankPrefs::NextSaveLocation() == TankPrefs::SaveLocation::Primary
                           ? TankPrefs::SavePathAlt()
                           : TankPrefs::SavePath();
        auto back = TankPrefs::ReadSaveFileBytes(files_.Data(written));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *TankPrefs::Data());
    }
}

}  // namespace
