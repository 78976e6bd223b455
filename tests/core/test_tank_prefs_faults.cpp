// The save store when writes fail: the disk-full count and popup, and faults
// injected into the file layer (in memory and on the real disk). Whatever
// fails, the profile saved before is intact and is the one loaded next run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/extensions.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "test_tank_prefs_support.h"

using namespace savetest;
using engine::TimeSpan;
using Fault = MemoryFileSystem::Fault;

namespace {

int FailedWrites() {
    return engine::Prefs::GetInt("failedWriteAttempts", -1);
}

class SaveFaults : public SaveStoreTest {
  protected:
    // A returning player's converted save, so the load itself writes nothing.
    // Without cards, levels or scores only the file times tell the copies apart.
    void StartWithSave(int coins, bool withCards = true) {
        SaveDictionary d = Dict({{"saveFileConverted", 1}, {"coins", coins}});
        if (withCards) d.Set("tank1Cards", 1);
        files_.Put(TankPrefs::SavePath(), TankPrefs::EncodeSaveFile(d),
                   now_ - TimeSpan::FromHours(2));
        Restart();
    }
    void SaveCoins(int coins) {
        TankPrefs::SetInt("coins", coins);
        TankPrefs::Save();
        Advance(TimeSpan::FromSeconds(1));
    }
    int shown_ = 0;
};

TEST_F(SaveFaults, DiskFullShowsThePopupAtTheSixthFailureAndAtMostHourly) {
    StartWithSave(1);
    TankPrefs::ShowDiskFullPopup = [this] { return ++shown_, true; };
    files_.FailEveryWrite(Fault::DiskFull);
    engine::LogCapture log;

    for (int i = 1; i <= 5; ++i) {
        SaveCoins(i);
        EXPECT_EQ(FailedWrites(), i);
    }
    EXPECT_EQ(shown_, 0);
    EXPECT_EQ(log.Count("Disk full!"), 5);
    SaveCoins(6);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(FailedWrites(), 0);
    std::string stamp = engine::Prefs::GetString("diskFullShown", "");
    DateTime shownAt;
    ASSERT_TRUE(game::Extensions::DateTimeTryParse(stamp, shownAt)) << stamp;
    EXPECT_EQ(shownAt, now_ - TimeSpan::FromSeconds(1)) << "UTC time of the popup";

    // The seventh to twelfth within the hour: nothing shown, counter reset again.
    Advance(TimeSpan::FromMinutes(10));
    for (int i = 7; i <= 12; ++i) SaveCoins(i);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(FailedWrites(), 0);

    // More than an hour later it may show again.
    Advance(TimeSpan::FromHours(1));
    for (int i = 13; i <= 18; ++i) SaveCoins(i);
    EXPECT_EQ(shown_, 2);

    // The next save keeps trying the same file; a success resets the count.
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Secondary);
    SaveCoins(19);
    SaveCoins(20);
    EXPECT_EQ(FailedWrites(), 2);
    files_.FailEveryWrite(Fault::None);
    SaveCoins(21);
    EXPECT_EQ(FailedWrites(), 0);
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Primary);
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 21);
}

TEST_F(SaveFaults, APopupThatCouldNotShowHoldsNothingBack) {
    StartWithSave(1);
    files_.FailEveryWrite(Fault::QuotaFull);
    for (int i = 1; i <= 6; ++i) SaveCoins(i);  // no screen stack yet
    EXPECT_EQ(FailedWrites(), 0);
    EXPECT_FALSE(engine::Prefs::HasKey("diskFullShown"));

    TankPrefs::ShowDiskFullPopup = [this] { return ++shown_, false; };  // refused
    for (int i = 1; i <= 6; ++i) SaveCoins(i);
    EXPECT_EQ(shown_, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("diskFullShown"));

    TankPrefs::ShowDiskFullPopup = [this] { return ++shown_, true; };
    for (int i = 1; i <= 6; ++i) SaveCoins(i);
    EXPECT_EQ(shown_, 2) << "shown at once: the refused one did not count";
    EXPECT_TRUE(engine::Prefs::HasKey("diskFullShown"));
}

TEST_F(SaveFaults, OtherFailuresAreLoggedWithThePathAndNotCounted) {
    StartWithSave(1);
    engine::Prefs::SetInt("failedWriteAttempts", 3);
    files_.FailEveryWrite(Fault::IoError);
    engine::LogCapture log;
    SaveCoins(2);
    EXPECT_EQ(FailedWrites(), 3);
    EXPECT_FALSE(log.Contains("Disk full!"));
    EXPECT_TRUE(log.Contains(TankPrefs::SavePathAlt().string()));
    EXPECT_TRUE(log.Contains("errno 5"));
}

// Every kind of fault at several points of a run of saves: the copy loaded
// next run is always the last one that was saved completely.
TEST_F(SaveFaults, ThePreviousProfileSurvivesEveryInjectedFault) {
    const Fault faults[] = {Fault::DiskFull, Fault::QuotaFull, Fault::IoError, Fault::TornTarget,
                            Fault::Interrupted};
    for (bool withCards : {true, false})
        for (Fault fault : faults) {
            for (int nth = 1; nth <= 4; ++nth) {
                SCOPED_TRACE(testing::Message()
                             << "fault " << static_cast<int>(fault) << " at write " << nth
                             << (withCards ? " with cards" : ""));
                files_.files.clear();
                files_.FailEveryWrite(Fault::None);
                StartWithSave(100, withCards);
                files_.FailWrite(nth, fault);
                for (int i = 1; i <= nth; ++i) SaveCoins(100 + i);

                LoadedNextRun();
                EXPECT_EQ(TankPrefs::GetInt("coins", -1), 100 + nth - 1);
                EXPECT_EQ(TankPrefs::GetInt("tank1Cards", -1), withCards ? 1 : -1);
                EXPECT_TRUE(TankPrefs::LocalLoadSucceeded());

                // The new run goes on saving, and nothing of it is lost either.
                SaveCoins(500);
                SaveCoins(501);
                LoadedNextRun();
                EXPECT_EQ(TankPrefs::GetInt("coins", -1), 501);
            }
        }
}

TEST_F(SaveFaults, ALongTermBackupThatFailsKeepsTheOldOne) {
    StartWithSave(1);
    TankPrefs::BeenInAppBeforeSource = [] { return true; };
    const std::string old = TankPrefs::EncodeSaveFile(Dict({{"coins", 7}}));
    files_.Put(TankPrefs::SavePathBackup(), old, now_ - TimeSpan::FromDays(6));
    files_.FailWrite(1, Fault::DiskFull);
    engine::LogCapture log;
    TankPrefs::CheckAndCreateLongtermBackup();
    EXPECT_EQ(files_.Data(TankPrefs::SavePathBackup()), old);
    EXPECT_TRUE(log.Contains(TankPrefs::SavePathBackup().string()));
    TankPrefs::CheckAndCreateLongtermBackup();  // retried at the next call
    EXPECT_NE(files_.Data(TankPrefs::SavePathBackup()), old);
}

// ------------------------------------------------------------ the real disk

class SaveFaultsOnDisk : public SaveFaults {
  protected:
    bool UseMemoryFiles() const override { return false; }

    std::string FileBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void StartOnDisk() {
        Restart();  // first run: the flag goes to the secondary file
        TankPrefs::SetInt("tank1Cards", 1);
        SaveCoins(1);  // primary
        SaveCoins(2);  // secondary
        ASSERT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Primary);
    }
};

TEST_F(SaveFaultsOnDisk, AFullDeviceIsRecognisedAndTheFileKept) {
    StartOnDisk();
    const auto target = TankPrefs::SavePath();
    const std::string before = FileBytes(target);
    // The temporary file of the next write lands on a device that is always full.
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    std::filesystem::create_symlink("/dev/full", tmp);
    engine::LogCapture log;
    SaveCoins(3);
    EXPECT_TRUE(log.Contains("Disk full!"));
    EXPECT_TRUE(log.Contains(target.string()));
    EXPECT_EQ(FailedWrites(), 1);
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)))
        << "the temporary file is removed";
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), 2);
}

TEST_F(SaveFaultsOnDisk, AShortWriteLeavesTheFileWhole) {
    StartOnDisk();
    const auto target = TankPrefs::SavePath();
    const std::string before = FileBytes(target);
    for (int i = 0; i < 200; ++i) TankPrefs::SetString("filler" + std::to_string(i), "some text");

    // Files may grow to 256 bytes only: the write stops part-way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::LogCapture log;
    TankPrefs::Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(log.Contains(target.string()));
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(TankPrefs::NextSaveLocation(), TankPrefs::SaveLocation::Primary);
    TankPrefs::Save();  // room again: the same file is written in full
    EXPECT_NE(FileBytes(target), before);
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetString("filler199"), "some text");
}

TEST_F(SaveFaultsOnDisk, AnInterruptedWriteFromAnEarlierRunIsHarmless) {
    StartOnDisk();
    // A crash during a write leaves a partial temporary file beside the target.
    std::filesystem::path tmp = TankPrefs::SavePath();
    tmp += ".tmp";
    { std::ofstream(tmp) << "eyJjb2lu"; }
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), 2);
    SaveCoins(3);
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), 3);

    // A temporary path that cannot be written at all: logged, file kept.
    std::filesystem::path blocked = TankPrefs::SavePath();
    blocked += ".tmp";
    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    const std::string before = FileBytes(TankPrefs::SavePath());
    engine::LogCapture log;
    SaveCoins(4);  // the secondary file
    SaveCoins(5);  // the primary file: refused
    EXPECT_TRUE(log.Contains(TankPrefs::SavePath().string()));
    EXPECT_FALSE(log.Contains("Disk full!"));
    EXPECT_EQ(FileBytes(TankPrefs::SavePath()), before);
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), 4);
}

TEST_F(SaveFaultsOnDisk, AHugeFileCountsAsDamageAndIsNotReadWhole) {
    StartOnDisk();
    std::filesystem::resize_file(TankPrefs::SavePathAlt(), std::uintmax_t{65} << 20);  // sparse
    engine::LogCapture log;
    LoadedNextRun();
    EXPECT_TRUE(log.Contains("File too large"));
    EXPECT_EQ(TankPrefs::GetInt("coins", -1), 1) << "the primary copy";
}

TEST_F(SaveFaultsOnDisk, FileTimesComeFromTheDisk) {
    StartOnDisk();
    TankPrefs::SaveData primary(TankPrefs::SavePath());
    TankPrefs::SaveData missing(dataDir() / "nothing-here");
    EXPECT_GT(primary.FileTime, DateTime(2020, 1, 1));
    EXPECT_EQ(missing.FileTime, DateTime::MinValue());
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(primary.IsEmpty());
}

}  // namespace
