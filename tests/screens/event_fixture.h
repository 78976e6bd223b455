#pragma once
// The menu scene (as in the meta-screen tests) with the weekly event's
// screens, a backend client and, on request, the loopback game server with
// an open event, so the event screens run against real answers.
#include <chrono>
#include <memory>
#include <thread>

#include "engine/object.h"
#include "online/backend_manager.h"
#include "online/event_run.h"
#include "screens/event_menu.h"
#include "screens/event_popups.h"
#include "screens/event_reward_track.h"
#include "support/test_event_backend.h"
#include "support/test_game_server.h"
#include "test_meta_fixture.h"

namespace eventtest {

using game::BackendManager;
using game::EventMenu;
using game::EventRun;
using game::MenuController;
using PDM = game::PlayerDataManager;

// The meta fixture's clock: 2024-03-14 18:05:09 UTC, a Thursday.
constexpr int64_t kNowUnix = 1710439509;

class EventScreenTest : public metatest::MetaScreenTest {
  protected:
    void SetUp() override {
        BackendManager::ResetClassState();
        EventRun::Reset();
        MetaScreenTest::SetUp();
    }
    void TearDown() override {
        backend.reset();
        server.reset();
        MetaScreenTest::TearDown();
        BackendManager::ResetClassState();
        EventRun::Reset();
        EventRun::onActiveRun = nullptr;
    }

    // A running loopback server with this week's event, and the client
    // pointed at it.
    testsupport::TestEventBackend& Serve() {
        server = std::make_unique<testsupport::TestGameServer>();
        backend = std::make_unique<testsupport::TestEventBackend>(*server);
        backend->OpenAround(kNowUnix);
        server->Use();
        MakeClient();
        return *backend;
    }
    game::BackendManager* MakeClient() {
        client = engine::GameObject::Create("BackendManager")->AddComponent<BackendManager>();
        return client;
    }

    // Runs frames (with a little real time for the server) until `done`.
    template <class F>
    bool PumpUntil(F done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    EventMenu* OpenEvent() {
        EventMenu* menu = MenuController::ShowMenu<EventMenu>();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    std::unique_ptr<testsupport::TestGameServer> server;
    std::unique_ptr<testsupport::TestEventBackend> backend;
    game::BackendManager* client = nullptr;
};

}  // namespace eventtest
