// Cost of the save store: one save of a full profile (2,000 keys) to disk,
// flushed, and the start-up load that reads and compares all three copies.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/globals.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/settings.h"

using game::TankPrefs;

namespace {

// Fills the process-wide save store with a generated profile, then times writing it in one
// benchmark and reading it back in the other. A Profile object sets up what both share: an emptied
// folder under the temp directory, the engine, a small configuration and the filled store. Its
// constructor points the data folder there before anything is loaded, and installs the
// configuration before the store is initialised. Its destructor resets the store and withdraws the
// configuration pointer before deleting the folder, so the two benchmarks don't see each other's
// files.
constexpr int kProfileKeys = 2000;

// A configuration the size of the game's: 10 tanks, 30 levels.
game::Variables MakeConfig() {
    game::Variables v;
    for (int i = 1; i <= 10; ++i) {
        game::Tank t;
        t.id = "tank" + std::to_string(i);
        t.rarity = static_cast<game::Rarity>(i % game::kRarityCount);
        v.tanks.push_back(t);
    }
    for (int r = 0; r < game::kRarityCount; ++r) {
        game::TankRarityProgression p;
        p.rarity = static_cast<game::Rarity>(r);
        // Fourteen equal costs per rarity, rising with its index: 10 cards for index 0, 20 for
        // index 1.
        p.levelUpCostCards.assign(14, 10 * (r + 1));
        v.tankRarityProgression.push_back(p);
    }
    v.levels.resize(30);
    for (size_t i = 0; i < v.levels.size(); ++i)
        v.levels[i].leaderboard = static_cast<game::LeaderboardID>(i % 5);
    return v;
}

// A fresh data folder with the store loaded and filled with a profile.
struct Profile {
    std::filesystem::path dir;
    game::Variables config = MakeConfig();
    engine::Engine eng;

    explicit Profile(const char* name) {
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);  // the load's trace lines
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);
        engine::Paths::SetDataDir(dir);
        engine::Prefs::Reload();
        engine::Settings::Load();
        game::Globals::Load();
        game::Variables::SetInstance(&config);
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(nullptr);
        TankPrefs::Initialize();
        // The fixed seed gives the same values on every run, so file sizes and timings can be
        // compared.
        std::mt19937 rng(7);
        // Counts what the store holds, not the keys added here, so entries already present after
        // Initialize are part of the 2,000.
        for (int i = 0; TankPrefs::Data()->size() < kProfileKeys; ++i) {
            std::string key = "key" + std::to_string(i);
            if (i % 3 == 0)
                TankPrefs::SetString(key, "text value " + std::to_string(rng()) + " \"q\" Ёж");
            else
                TankPrefs::SetInt(key, static_cast<int>(rng()) - (1 << 30));
        }
        // These can add up to ten keys beyond the 2,000, which is why the benchmark reports the
        // real size.
        for (const auto& t : config.tanks) TankPrefs::SetInt(t.id + "Cards", 5);
    }
    ~Profile() {
        TankPrefs::ResetForTests();
        game::Variables::SetInstance(nullptr);
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_SaveProfile(benchmark::State& state) {
    Profile profile("treadfire-bench-save");
    for (auto _ : state) TankPrefs::Save();
    state.counters["keys"] = static_cast<double>(TankPrefs::Data()->size());
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(TankPrefs::SavePath()));
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

void BM_LoadBestOfThree(benchmark::State& state) {
    Profile profile("treadfire-bench-load");
    TankPrefs::Save();  // primary
    TankPrefs::Save();  // secondary
    // Makes the third copy differ from the two saves above, which hold 5 for this key.
    TankPrefs::SetInt("tank1Cards", 6);
    engine::Files::WriteAtomic(TankPrefs::SavePathBackup(),
                               TankPrefs::EncodeSaveFile(*TankPrefs::Data()));
    for (auto _ : state) {
        TankPrefs::ResetForTests();
        TankPrefs::Initialize();
        benchmark::DoNotOptimize(TankPrefs::Data());
    }
    // Reading 5 here would mean that one of the two older copies had won the comparison.
    if (TankPrefs::GetInt("tank1Cards", 0) != 6) state.SkipWithError("wrong copy chosen");
}
BENCHMARK(BM_LoadBestOfThree)->Unit(benchmark::kMillisecond);

}  // namespace
