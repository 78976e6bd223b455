// Start-up cost of the configuration and the cost of opening one chest.
#include <benchmark/benchmark.h>
#include "engine/files.h"

#include "core/collection_snapshot.h"
#include "core/config_loader.h"

namespace {

std::filesystem::path ConfigDir() {
    return engine::Paths::SourceDir() / "assets" / "config";
}

// Load, parse and validate the whole data set (target: at most 50 ms).
void BM_LoadConfiguration(benchmark::State& state) {
    for (auto _ : state) {
        auto result = game::ConfigLoader::Load(ConfigDir());
        if (!result.ok()) state.SkipWithError("the shipped configuration does not load");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond);

// One Rare chest for a mid-game player: six tanks owned, boosters part-filled
// (target: at most 20 us).
void BM_GenerateChestRewards(benchmark::State& state) {
    auto loaded = game::ConfigLoader::Load(ConfigDir());
    if (!loaded.ok()) {
        state.SkipWithError("the shipped configuration does not load");
        return;
    }
    const game::Variables& v = *loaded.variables;
    game::CollectionSnapshot player(v);
    for (int i = 0; i < 6; ++i) {
        const auto& tank = v.GetTank(i);
        player.SetTankCards(tank.id, 5 + 7 * i);
        for (const auto& b : v.boosters)
            player.SetBoosterCards(game::CollectionSnapshot::BoosterId(tank, b.type), i * 3);
    }
    engine::Rng rng(12345);
    for (auto _ : state) {
        auto rewards = v.GenerateChestRewards(game::Rarity::Rare, player, rng);
        benchmark::DoNotOptimize(rewards);
    }
}
BENCHMARK(BM_GenerateChestRewards)->Unit(benchmark::kMicrosecond);

}  // namespace
