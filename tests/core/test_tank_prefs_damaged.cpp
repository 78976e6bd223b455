// Damaged save copies at start-up: each unusable copy is named in the log, a
// fresh profile over them is a warning, and a copy that held anything is
// kept as "krvsavedata.bad" before a save overwrites it.
#include <gtest/gtest.h>

#include <optional>

#include "core/extensions.h"
#include "engine/log.h"
#include "test_tank_prefs_support.h"

using namespace savetest;
using engine::TimeSpan;

namespace {

// The bytes of a save file holding `json`, scrambled and encoded as the game
// writes them, so that only the content is wrong.
std::string SaveFileOf(const std::string& json) {
    return game::Extensions::ToBase64(TankPrefs::Encrypt(json));
}

std::string DeepNesting() {
    // The brackets balance, so the text is refused for its depth and not for a missing end.
    return "{\"xp\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
}

class DamagedSaves : public SaveStoreTest {
  protected:
    // No value means nothing was set aside, which differs from a kept file without bytes. Has
    // comes first because Data throws for a path that is not there.
    std::optional<std::string> Kept() {
        if (!files_.Has(TankPrefs::SavePathDamaged())) return std::nullopt;
        return files_.Data(TankPrefs::SavePathDamaged());
    }
};

TEST_F(DamagedSaves, EachUnusableCopyIsLoggedAndANonEmptyOneKeptBeforeItIsOverwritten) {
    // The saveFileConverted flag marks the conversion as done, so a load that finds this profile
    // does not save by itself.
    const std::string good =
        TankPrefs::EncodeSaveFile(Dict({{"saveFileConverted", 1}, {"tank1Cards", 3}}));
    struct Copy {
        std::optional<std::string> bytes;  // nothing: no file
    };
    struct Case {
        const char* what;
        Copy primary, secondary, longterm;
        std::vector<const char*> logged;  // one line each, in any order
        bool fresh;                       // a fresh profile over damaged copies
        // What the first two saves keep aside: nothing, or the copy's bytes.
        std::optional<std::string> keptAfterFirst, keptAfterSecond;
    };
    const std::string deep = DeepNesting();
    const std::string deepFile = SaveFileOf(deep);
    // Its few levels stay below the limit of 16, so it parses and is reported as holding no
    // profile instead of as unreadable.
    const std::string shape = SaveFileOf(R"({"xp":[[[]]]})");
    const std::string array = SaveFileOf("[[1],[2]]");
    // The kept columns follow the order of the saves. After a fresh start the first save
    // overwrites the secondary and the second the primary, so the wrong-shape case keeps "{}" and
    // then `shape`. With a good secondary loaded, the primary is written first and its damaged
    // bytes are kept; the next save replaces the good copy, which leaves them in place.
    const Case cases[] = {
        {"every copy empty",
         {""},
         {""},
         {""},
         {"krvsavedata is empty", "krvsavebackup is empty", "krvsavebackupalt is empty"},
         true,
         std::nullopt,
         std::nullopt},
        {"every copy of the wrong shape",
         {shape},
         {SaveFileOf("{}")},
         {shape},
         {"krvsavedata holds no profile", "krvsavebackup holds no profile",
          "krvsavebackupalt holds no profile"},
         true,
         SaveFileOf("{}"),
         shape},
        {"deep nesting, scrambled and plain",
         {deepFile},
         {deep},
         {std::nullopt},
         {"krvsavedata cannot be read (nested deeper than 16 levels)",
          "krvsavebackup cannot be read (nested deeper than 16 levels)"},
         true,
         deep,
         deepFile},
        {"values before any key",
         {array},
         {std::nullopt},
         {""},
         {"krvsavedata cannot be read", "krvsavebackupalt is empty"},
         true,
         std::nullopt,
         array},
        {"a damaged primary beside a good secondary",
         {deepFile},
         {good},
         {std::nullopt},
         {"krvsavedata cannot be read (nested deeper than 16 levels)"},
         false,
         deepFile,
         deepFile},
        {"no copy at all: a first run", {}, {}, {}, {}, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files_.files.clear();
        auto put = [&](const Copy& copy, const std::filesystem::path& path) {
            // Every copy gets the same age, so only the contents can decide which one is loaded.
            if (copy.bytes) files_.Put(path, *copy.bytes, now_ - TimeSpan::FromHours(1));
        };
        put(c.primary, TankPrefs::SavePath());
        put(c.secondary, TankPrefs::SavePathAlt());
        put(c.longterm, TankPrefs::SavePathBackup());

        // The capture has to exist before Restart, because the load writes the lines checked
        // below.
        engine::LogCapture log;
        Restart();  // the first run's conversion saves at once
        ASSERT_TRUE(TankPrefs::IsInitialized()) << "the game starts whatever the files hold";
        for (const char* line : c.logged) EXPECT_EQ(log.Count(line), 1) << line;
        // With each expected line found once, an equal total shows that no other copy was
        // reported.
        EXPECT_EQ(log.Count("save file "), static_cast<int>(c.logged.size()))
            << "one line per unusable copy";
        EXPECT_EQ(log.Count("starting a fresh profile"), c.fresh ? 1 : 0);
        // The test on the primary tells the first run apart. It fits this table because the one
        // case that loads a profile also has a primary file.
        EXPECT_EQ(TankPrefs::LocalLoadSucceeded(), !c.fresh && c.primary.bytes.has_value());
        // In these cases Restart has already saved once, so one more call makes the second save.
        // The other branch needs two calls. Both end with the primary and the secondary
        // overwritten.
        if (c.fresh || !c.primary.bytes) {
            EXPECT_EQ(Kept(), c.keptAfterFirst);
            TankPrefs::Save();
        } else {
            EXPECT_EQ(Kept(), std::nullopt) << "the load itself wrote nothing";
            TankPrefs::Save();
            EXPECT_EQ(Kept(), c.keptAfterFirst);
            TankPrefs::Save();
        }
        EXPECT_EQ(Kept(), c.keptAfterSecond) << "the latest damaged copy is the one kept";
        // Both files hold good copies by now, so the next two saves, one to each, must set nothing
        // aside.
        int keptLines = log.Count("is kept as");
        TankPrefs::Save();
        TankPrefs::Save();
        EXPECT_EQ(log.Count("is kept as"), keptLines) << "each copy is set aside once";

        // Whatever was damaged, the store saves and loads as usual now.
        TankPrefs::SetInt("tank1Cards", 9);
        // The 9 fits within the 10 cards (2 + 3 + 5) that the test configuration allows tank1, and
        // it differs from the 3 in `good`, so reading it back proves that this save was loaded.
        TankPrefs::Save();
        SaveDictionary next = LoadedNextRun();
        const game::SaveValue* cards = next.Find("tank1Cards");
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(std::get<int32_t>(*cards), 9);
    }
}

TEST_F(DamagedSaves, ADamagedLongTermBackupIsKeptBeforeItIsRewritten) {
    const std::string shape = SaveFileOf(R"({"xp":[[[]]]})");
    // A converted profile in the primary means that Restart writes nothing, so the damaged backup
    // is still there when the explicit call comes.
    files_.Put(TankPrefs::SavePath(),
               TankPrefs::EncodeSaveFile(Dict({{"saveFileConverted", 1}, {"tank1Cards", 3}})),
               now_ - TimeSpan::FromHours(1));
    files_.Put(TankPrefs::SavePathBackup(), shape, now_ - TimeSpan::FromDays(9));
    TankPrefs::BeenInAppBeforeSource = [] { return true; };
    engine::LogCapture log;
    Restart();
    EXPECT_EQ(log.Count("krvsavebackupalt holds no profile"), 1);
    EXPECT_FALSE(log.Contains("fresh profile"));
    TankPrefs::CheckAndCreateLongtermBackup();
    // The kept file holds the old bytes exactly as they were, still encoded.
    EXPECT_EQ(Kept(), shape);
    auto backup = TankPrefs::ReadSaveFileBytes(files_.Data(TankPrefs::SavePathBackup()));
    // The order of the test matters: Find runs only on a backup that could be read, and its
    // pointer is checked before the next line uses it.
    ASSERT_TRUE(backup && backup->Find("tank1Cards")) << "the backup now holds the profile";
    EXPECT_EQ(std::get<int32_t>(*backup->Find("tank1Cards")), 3);
}

}  // namespace
