#pragma once
// A backend client on a fresh engine, with the device clock under the test's
// control and the class-wide state reset.
#include <string>
#include <vector>

#include "core/tank_prefs.h"
#include "engine/datetime.h"
#include "engine/object.h"
#include "engine/time.h"
#include "online/backend_manager.h"
#include "support/engine_fixture.h"

namespace testsupport {

class BackendTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::BackendManager::ResetClassState();
        game::TankPrefs::ResetForTests();
        SetNow(engine::DateTime(2024, 1, 3, 12, 0, 0, engine::DateTimeKind::Utc));
        engine::DateTime::SetClockForTests([] {
            double elapsed = engine::Time::realtimeSinceStartup() - baseReal_;
            return baseTicks_ + static_cast<int64_t>(elapsed * engine::TimeSpan::TicksPerSecond);
        });
        builtId_ = game::BackendManager::OnRequestBuilt.Add(
            [this](const game::BackendRequest& r, const game::wire::Json& body) {
                routes.emplace_back(r.Route());
                bodies.push_back(body);
            });
    }
    void TearDown() override {
        game::BackendManager::OnRequestBuilt.Remove(builtId_);
        game::BackendManager::isNewUserHandler = nullptr;
        game::BackendManager::addLoadingProgress = nullptr;
        game::BackendManager::currentVersionNumber = nullptr;
        EngineTest::TearDown();
        engine::DateTime::SetClockForTests(nullptr);
        game::BackendManager::ResetClassState();
        game::TankPrefs::ResetForTests();
    }

    // The device's UTC clock reads `utc` now and runs on with the frames.
    static void SetNow(engine::DateTime utc) {
        baseTicks_ = utc.Ticks();
        baseReal_ = engine::Engine::TryCurrent() ? engine::Time::realtimeSinceStartup() : 0;
    }

    game::BackendManager* MakeClient() {
        auto* obj = engine::GameObject::Create("BackendManager");
        return obj->AddComponent<game::BackendManager>();
    }

    std::vector<std::string> routes;  // of every request built, in order
    std::vector<game::wire::Json> bodies;

  private:
    static inline int64_t baseTicks_ = 0;
    static inline double baseReal_ = 0;
    int builtId_ = 0;
};

}  // namespace testsupport
