// The game started on a data folder whose preferences or save copies are
// damaged: it reaches its menus all the same, says in the log what it found,
// and keeps every damaged file that held anything beside the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/json_input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "support/boot_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds valid JSON of a chosen depth. Nested(3) gives {"xp":[[[]]]}, four levels with the object,
// well under the 16 allowed for saves, so it is refused for its shape and not its depth.
std::string Nested(int depth) {
    return "{\"xp\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// The bytes of a save file holding `json`, scrambled and encoded as the game
// writes them.
std::string SaveFileOf(const std::string& json) {
    return game::Extensions::ToBase64(game::TankPrefs::Encrypt(json));
}

// Keeps a missing file apart from an empty one: no value if it cannot be opened, an empty string
// if it holds no bytes. The checks on the kept files depend on that difference.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One damaged folder and what the start must make of it. For the input files too, no value means
// the file is not written, while "" writes an empty one.
struct Case {
    const char* what;
    std::optional<std::string> prefs;  // prefs.json; nothing: no file
    std::optional<std::string> primary, secondary, longterm;
    // An entry may be just part of the line, as the unclosed "(not valid JSON" shows.
    std::vector<std::string> logged;  // each in exactly one line
    bool freshProfileWarning;
    // "prefs.json.bad" and "krvsavedata.bad" afterwards; nothing: no file.
    std::optional<std::string> prefsKept, saveKept;
};

// The deep preferences are never closed, yet the expected message is about depth, so the limit
// must be reported before the missing brackets. One deep save copy is plain JSON and the other is
// encoded; both must give the same message.
std::vector<Case> Cases() {
    const std::string deepPrefs(100000, '[');
    const std::string deepSave = SaveFileOf(Nested(100000));
    const std::string shape = SaveFileOf(Nested(3));
    return {
        {"deeply nested preferences",
         deepPrefs,
         {},
         {},
         {},
         {"prefs.json is unreadable (nested deeper than 1 level)"},
         false,
         deepPrefs,
         {}},
        {"preferences of another shape",
         R"({"audioOn":{"value":1},"shortId":"K7"})",
         {},
         {},
         {},
         {"prefs.json is unreadable (nested deeper than 1 level)"},
         false,
         R"({"audioOn":{"value":1},"shortId":"K7"})",
         {}},
        {"preferences that are not an object",
         "[1,2,3]",
         {},
         {},
         {},
         {"prefs.json is unreadable (not one JSON object)"},
         false,
         "[1,2,3]",
         {}},
        {"empty preferences",
         "",
         {},
         {},
         {},
         {"prefs.json is unreadable (not valid JSON"},
         false,
         "",
         {}},
        {"deeply nested save copies",
         {},
         deepSave,
         Nested(100000),
         {},
         {"krvsavedata cannot be read (nested deeper than 16 levels)",
          "krvsavebackup cannot be read (nested deeper than 16 levels)"},
         true,
         {},
         deepSave},
        {"save copies of the wrong shape",
         {},
         shape,
         shape,
         shape,
         {"krvsavedata holds no profile", "krvsavebackup holds no profile",
          "krvsavebackupalt holds no profile"},
         true,
         {},
         shape},
        {"empty save copies",
         {},
         "",
         "",
         "",
         {"krvsavedata is empty", "krvsavebackup is empty", "krvsavebackupalt is empty"},
         true,
         {},
         {}},
        {"everything damaged at once",
         deepPrefs,
         shape,
         "",
         deepSave,
         {"prefs.json is unreadable (nested deeper than 1 level)", "krvsavedata holds no profile",
          "krvsavebackup is empty",
          "krvsavebackupalt cannot be read (nested deeper than 16 levels)"},
         true,
         deepPrefs,
         shape},
    };
}

// Each case runs as its own test with a newly set-up fixture, so files left by one case cannot
// affect the next.
class DamagedDataFolder : public testsupport::BootTest,
                          public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedDataFolder, TheGameStartsSaysWhatItFoundAndKeepsWhatHeldAnything) {
    const Case& c = GetParam();
    auto write = [&](const std::optional<std::string>& bytes, const fs::path& path) {
        if (!bytes) return;
        std::ofstream out(path, std::ios::binary);
        out << *bytes;
    };
    write(c.prefs, dataDir() / "prefs.json");
    write(c.primary, game::TankPrefs::SavePath());
    // The names cross over: the copy at SavePathAlt is logged as krvsavebackup, and the one at
    // SavePathBackup as krvsavebackupalt.
    write(c.secondary, game::TankPrefs::SavePathAlt());
    write(c.longterm, game::TankPrefs::SavePathBackup());

    // Capture first, then reload: fixture set-up ran before the files were written, so the
    // preferences must be read again, and what that read logs must be caught.
    engine::LogCapture log;
    engine::Prefs::Reload();  // the start of the run reads the folder
    BootToMenus();
    ASSERT_TRUE(game::PlayerDataManager::IsInitialized) << "the game started";
    ASSERT_NE(engine::SceneManager::GetSceneByName("Menu"), nullptr);

    // Exactly one line each, so a problem reported again on a later read fails as well.
    for (const auto& line : c.logged) EXPECT_EQ(log.Count(line), 1) << line;
    // The warning belongs to save copies that exist but are all unusable; with no save files at
    // all, a new profile starts without it.
    EXPECT_EQ(log.Count("starting a fresh profile"), c.freshProfileWarning ? 1 : 0);
    // An empty prefs.json is kept as an empty .bad file, whereas empty save copies leave none.
    EXPECT_EQ(ReadFile(dataDir() / "prefs.json.bad"), c.prefsKept);
    EXPECT_EQ(ReadFile(game::TankPrefs::SavePathDamaged()), c.saveKept);

    // The preferences write back a flat object, and the saves are readable.
    ASSERT_TRUE(engine::Prefs::Save());
    auto prefs = ReadFile(dataDir() / "prefs.json");
    ASSERT_TRUE(prefs);
    // A limit of 1 admits the object itself and nothing nested in it, the same limit the damaged
    // preferences broke.
    EXPECT_TRUE(engine::ParseBoundedJson(*prefs, 1).is_object()) << *prefs;
    game::TankPrefs::Save();
    game::TankPrefs::Save();
    // Both copies must decode and hold lastSaved, also in the cases that began without any save
    // file.
    for (const fs::path& copy : {game::TankPrefs::SavePath(), game::TankPrefs::SavePathAlt()}) {
        auto bytes = ReadFile(copy);
        ASSERT_TRUE(bytes) << copy;
        auto store = game::TankPrefs::ReadSaveFileBytes(*bytes);
        ASSERT_TRUE(store) << copy;
        EXPECT_NE(store->Find("lastSaved"), nullptr) << copy;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataFolder, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Test names may not contain spaces, so only letters and digits stay:
                             // "empty save copies" becomes "emptysavecopies". Names must also be
                             // unique, so two descriptions may not differ in spacing or
                             // punctuation alone. The cast is needed because isalnum is undefined
                             // for negative values.
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
