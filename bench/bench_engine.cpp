// Cost of the object model's hot paths: frame hook dispatch, routine
// resumption and object churn.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/object.h"

using namespace engine;

namespace {

// Three costs are measured on a real engine stepped by hand: calling Update on 10,000 components,
// resuming 10,000 routines hosted by one component, and creating and destroying 10,000 objects.
// The first two run a frame before timing, so first-frame work stays out of the figures.
class Ticker : public Component {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

class Idle : public Component {};

// Called before an Engine is built; only the first call in the process sets the folder.
void UseTempDataDir() {
    static bool done = false;
    if (done) return;
    done = true;
    Paths::SetDataDir(std::filesystem::temp_directory_path() / "treadfire-bench");
}

void BM_FrameHookDispatch(benchmark::State& state) {
    UseTempDataDir();
    Engine eng;
    const int n = 10000;
    for (int i = 0; i < n; ++i) GameObject::Create("t")->AddComponent<Ticker>();
    eng.Frame(1.0 / 60);  // Start runs once
    for (auto _ : state) eng.Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    // Rate and invert together give elapsed seconds divided by the count: 50 us a frame over
    // 10,000 hooks is 5e-9 s, or 5 ns each.
    state.counters["ns_per_hook"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameHookDispatch)->Unit(benchmark::kMicrosecond);

// Never finishes, so the number of live routines stays constant; the counter belongs to the caller
// and must remain valid while frames run.
Routine Loop(int* counter) {
    while (true) {
        ++*counter;
        co_await NextFrame();
    }
}

void BM_RoutineResume(benchmark::State& state) {
    UseTempDataDir();
    Engine eng;
    const int n = 10000;
    auto* host = GameObject::Create("h")->AddComponent<Idle>();
    int counter = 0;
    for (int i = 0; i < n; ++i) host->StartCoroutine(Loop(&counter));
    eng.Frame(1.0 / 60);
    for (auto _ : state) eng.Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

void BM_ObjectChurn(benchmark::State& state) {
    UseTempDataDir();
    Engine eng;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            auto* o = GameObject::Create("churn");
            o->AddComponent<Ticker>();
            o->AddComponent<Idle>();
            GameObject::Destroy(o);
        }
        // Timed with the churn, so any clean-up the frame does for destroyed objects is counted. A
        // result of 10 ms means 1 us per object.
        eng.Frame(1.0 / 60);
    }
}
BENCHMARK(BM_ObjectChurn)->Unit(benchmark::kMillisecond);

}  // namespace
