#pragma once
// Shared by the save store tests: a small configuration, a file layer in
// memory that can fail on purpose, and a fixture that starts each test as a
// fresh run of the game on a fixed clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "core/globals.h"
#include "core/save_file_system.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/datetime.h"
#include "engine/prefs.h"
#include "support/engine_fixture.h"

namespace savetest {

using engine::DateTime;
using game::SaveDictionary;
using game::SaveValue;
using game::TankPrefs;

// Three tanks of three rarities (10, 20 and 40 cards at most) and three
// levels, the last two sharing one leaderboard.
inline game::Variables MakeConfig() {
    game::Variables v;
    auto tank = [](std::string id, game::Rarity rarity) {
        game::Tank t;
        t.id = std::move(id);
        t.name = t.id;
        t.rarity = rarity;
        return t;
    };
    v.tanks = {tank("tank1", game::Rarity::Lite), tank("tank2", game::Rarity::Common),
               tank("tank3", game::Rarity::Rare)};
    auto progression = [](game::Rarity r, std::vector<int> cards) {
        game::TankRarityProgression p;
        p.rarity = r;
        p.levelUpCostCards = std::move(cards);
        p.levelUpCostCoins.assign(p.levelUpCostCards.size(), 100);
        return p;
    };
    v.tankRarityProgression = {progression(game::Rarity::Lite, {2, 3, 5}),
                               progression(game::Rarity::Common, {5, 15}),
                               progression(game::Rarity::Rare, {10, 30})};
    v.levels.resize(3);
    v.levels[0].leaderboard = game::LeaderboardID::SolsticeSiege;
    v.levels[1].leaderboard = game::LeaderboardID::FrostFront;
    v.levels[2].leaderboard = game::LeaderboardID::FrostFront;
    return v;
}

// Files in memory with write times from the test clock. Writes can be made
// to fail: the n-th write from now (1 = the next one), or every write.
class MemoryFileSystem final : public game::SaveFileSystem {
  public:
    enum class Fault {
        None,
        DiskFull,     // ENOSPC, nothing changes (what the atomic layer does)
        QuotaFull,    // EDQUOT, nothing changes
        IoError,      // EIO, nothing changes
        TornTarget,   // the worst case of a layer that is not atomic: the target
                      // is left holding the first half of the new bytes
        Interrupted,  // the process died mid-write: a partial temporary file stays
    };
    struct File {
        std::string data;
        DateTime written;
    };

    std::map<std::string, File> files;
    int writes = 0;

    void FailWrite(int nth, Fault fault) {
        failAt_ = writes + nth;
        fault_ = fault;
        always_ = false;
    }
    void FailEveryWrite(Fault fault) {
        fault_ = fault;
        always_ = fault != Fault::None;
    }

    std::error_code WriteAtomic(const std::filesystem::path& path, std::string_view data) override {
        ++writes;
        Fault fault = always_ ? fault_ : (writes == failAt_ ? fault_ : Fault::None);
        switch (fault) {
            case Fault::None:
                files[path.string()] = {std::string(data), DateTime::UtcNow()};
                return {};
            case Fault::DiskFull:
                return {ENOSPC, std::generic_category()};
            case Fault::QuotaFull:
                return {EDQUOT, std::generic_category()};
            case Fault::IoError:
                return {EIO, std::generic_category()};
            case Fault::TornTarget:
                files[path.string()] = {std::string(data.substr(0, data.size() / 2)),
                                        DateTime::UtcNow()};
                return {EIO, std::generic_category()};
            case Fault::Interrupted:
                files[path.string() + ".tmp"] = {std::string(data.substr(0, data.size() / 3)),
                                                 DateTime::UtcNow()};
                return {EINTR, std::generic_category()};
        }
        return {};
    }
    std::optional<std::string> Read(const std::filesystem::path& path,
                                    std::error_code& error) override {
        auto it = files.find(path.string());
        if (it == files.end()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        error.clear();
        return it->second.data;
    }
    bool Exists(const std::filesystem::path& path) override {
        return files.count(path.string()) > 0;
    }
    std::optional<DateTime> LastWriteTimeUtc(const std::filesystem::path& path) override {
        auto it = files.find(path.string());
        if (it == files.end()) return std::nullopt;
        return it->second.written;
    }

    // Puts a file in place as if written at `when`.
    void Put(const std::filesystem::path& path, std::string data, DateTime when) {
        files[path.string()] = {std::move(data), when};
    }
    bool Has(const std::filesystem::path& path) const { return files.count(path.string()) > 0; }
    const std::string& Data(const std::filesystem::path& path) {
        return files.at(path.string()).data;
    }

  private:
    int failAt_ = -1;
    Fault fault_ = Fault::None;
    bool always_ = false;
};

inline SaveDictionary Dict(std::initializer_list<std::pair<std::string, SaveValue>> entries) {
    SaveDictionary d;
    for (const auto& [k, v] : entries) d.Set(k, v);
    return d;
}

// Each test is a fresh run with its own data folder, a fixed clock and the
// small configuration; Restart() begins the next run on the same files.
class SaveStoreTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::Globals::Load();
        config_ = MakeConfig();
        game::Variables::SetInstance(&config_);
        SetNow(DateTime(2024, 3, 14, 18, 5, 9, engine::DateTimeKind::Utc));
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(UseMemoryFiles() ? &files_ : nullptr);
        TankPrefs::ShowDiskFullPopup = nullptr;
        TankPrefs::BeenInAppBeforeSource = nullptr;
        TankPrefs::ShowCloudBackupPopup = nullptr;
        TankPrefs::SetCloudSaveService(nullptr);
    }
    void TearDown() override {
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(nullptr);
        TankPrefs::ShowDiskFullPopup = nullptr;
        TankPrefs::BeenInAppBeforeSource = nullptr;
        TankPrefs::ShowCloudBackupPopup = nullptr;
        TankPrefs::SetCloudSaveService(nullptr);
        TankPrefs::OnCloudSaveTaken().Clear();
        game::Variables::SetInstance(nullptr);
        DateTime::SetClockForTests(nullptr);
        EngineTest::TearDown();
    }

    virtual bool UseMemoryFiles() const { return true; }

    void SetNow(DateTime utc) {
        now_ = utc;
        DateTime::SetClockForTests([this] { return now_.Ticks(); });
    }
    void Advance(engine::TimeSpan span) { SetNow(now_ + span); }

    // A new run: everything in memory is forgotten, the files stay.
    void Restart() {
        TankPrefs::ResetForTests();
        TankPrefs::Initialize();
    }

    // The store as the next run would load it.
    SaveDictionary LoadedNextRun() {
        Restart();
        return *TankPrefs::Data();
    }

    game::Variables config_;
    MemoryFileSystem files_;
    DateTime now_;
};

}  // namespace savetest
