#pragma once
// The garage fixture (menu scene, shipped configuration, fresh profile) with
// a fake wall clock in a chosen time zone and, on request, the developer's
// simulated ad network answering videos as a device with ads would.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/datetime.h"
#include "engine/native_bridge.h"
#include "engine/native_desktop.h"
#include "engine/simulated_ads_native.h"
#include "sdk/zelto_sdk.h"
#include "sdk/zub_sdk_manager.h"
#include "test_garage_fixture.h"

namespace metatest {

using engine::DateTime;

class MetaScreenTest : public garagetest::GarageTest {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        UseTimeZone("UTC0");
        SetLocalNow(DateTime(2024, 3, 14, 18, 5, 9));
        GarageTest::SetUp();
    }
    void TearDown() override {
        engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::DesktopNative>());
        GarageTest::TearDown();
        DateTime::SetClockForTests(nullptr);
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void UseTimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // The clock reads this local wall-clock time.
    void SetLocalNow(DateTime local) {
        now_ = DateTime::SpecifyKind(local, engine::DateTimeKind::Local).ToUniversalTime();
        DateTime::SetClockForTests([this] { return now_.Ticks(); });
    }
    // Videos end in SUCCESS a moment after they are asked for.
    void UseSimulatedAds() {
        game::ZeltoSdk::Instance();
        game::ZubSDKManager::Instance();
        engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::SimulatedAdsNative>());
    }

    DateTime now_;
    std::optional<std::string> savedTz_;
};

}  // namespace metatest
