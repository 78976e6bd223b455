#pragma once
// A fresh engine per test with the SDK layer's class-wide switches reset,
// and a native side that records what the game sends.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/native_bridge.h"
#include "engine/native_desktop.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "sdk/app_config.h"
#include "sdk/zelto_sdk.h"
#include "support/engine_fixture.h"

namespace testsupport {

// Records every call and answers the flags it is given; otherwise behaves
// like the desktop without an ad network.
class RecordingNative : public engine::DesktopNative {
  public:
    struct Sent {
        std::string method;
        int code;
        std::string text;
    };
    std::string_view name() const override { return "recording"; }
    bool Call(std::string_view method, int code, const std::string& text) override {
        calls.push_back({std::string(method), code, text});
        if (answerCommands) return DesktopNative::Call(method, code, text);
        return true;
    }
    bool Call(std::string_view method, const std::string& text) override {
        calls.push_back({std::string(method), -1, text});
        return true;
    }
    std::optional<bool> QueryBool(std::string_view method) override {
        if (method == "getVideoFlag" || method == "getIntersFlag" ||
            method == "getHiddenVideoFlag" || method == "getBigNativeFlag")
            return adsReady;
        return DesktopNative::QueryBool(method);
    }
    std::optional<int> QueryInt(std::string_view method) override {
        if (method == "requestChannelValue") return channelValue;
        return DesktopNative::QueryInt(method);
    }
    // Sends an answer as the native side would.
    void Answer(const std::string& json) const {
        Send("ZubReceive", "recieveMessageFromAndroid", json);
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (auto& c : calls)
            if (c.method == "ReciveMessageFromKiln") out.push_back(c.code);
        return out;
    }
    const Sent* Last(int code) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }

    std::vector<Sent> calls;
    bool adsReady = false;
    int channelValue = -1;
    bool answerCommands = false;
};

class SdkTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Reset();
    }
    static void Reset() {
        game::ZeltoSdk::LOG_MODE = false;
        game::ZeltoSdk::UserPropertyIsEnable = false;
        game::AppConfigAsset::SetOverride(std::nullopt);
        engine::SystemInfo::SetReachabilityOverride(std::nullopt);
    }
    static void UseChannel(game::AppChannel channel) {
        game::AppConfigAsset config;
        config.CHANNEL = channel;
        game::AppConfigAsset::SetOverride(config);
    }
    // Puts a recording native side in place; the bridge owns it.
    RecordingNative& Record() {
        auto native = std::make_unique<RecordingNative>();
        RecordingNative* raw = native.get();
        engine::NativeBridge::Current().SetPlatform(std::move(native));
        return *raw;
    }
    // Delivers queued native answers.
    void Deliver() { engine::NativeBridge::Current().DeliverMessages(); }
};

}  // namespace testsupport
