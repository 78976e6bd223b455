// Not a test: the loopback game server with this week's event, for trying
// the event by hand. Run it with
//   build/test_online --gtest_also_run_disabled_tests --gtest_filter='*ServeByHand*'
// and start the game with the printed --set line; it serves for
// TREADFIRE_SERVE_SECONDS (default 600) seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "support/test_event_backend.h"
#include "support/test_game_server.h"

namespace {

TEST(TestGameServer, DISABLED_ServeByHand) {
    testsupport::TestGameServer server;
    testsupport::TestEventBackend event(server);
    event.OpenAround(static_cast<int64_t>(std::time(nullptr)));
    const char* given = std::getenv("TREADFIRE_SERVE_SECONDS");
    const int seconds = given ? std::atoi(given) : 600;
    std::printf(
        "serving the weekly event for %d s; start the game with\n"
        "  --set backend.serverAddress=%s\n",
        seconds, server.BaseAddress().c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

}  // namespace
