// A real start of the game in a window on SDL's dummy video driver, with a
// warm cache and an existing data folder: from starting the process to the
// first frame presented. The game runs one frame and quits, so the figure
// also holds its shutdown (an upper bound). Target: 250 ms.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path GameBinary() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "treadfire";
}

// Runs the game for one frame; answers false when it could not.
bool RunOnce(const std::filesystem::path& game, const std::filesystem::path& dataDir) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string dir = dataDir.string();
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(game.c_str(), game.c_str(), "--frames", "1", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    auto game = GameBinary();
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("no game binary beside the benchmarks");
        return;
    }
    auto dir = std::filesystem::temp_directory_path() / "treadfire-bench-start";
    std::filesystem::remove_all(dir);
    // The first run makes the data folder and fills the cache.
    if (!RunOnce(game, dir) || !RunOnce(game, dir)) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) RunOnce(game, dir);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
