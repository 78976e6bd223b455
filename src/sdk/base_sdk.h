#pragma once
// The abstract base of every channel adapter: the whole vocabulary of
// operations the facade can forward to a distribution channel, each with a
// default. Most defaults write one line through ZeltoSdk::Log (so only while
// the SDK's debug switch is on) and answer "not available" or run the
// caller's failure action; a few do real work on any platform (device facts,
// the adapter's own HTTP client, the toast, server time and IP).
// A concrete adapter overrides what its channel supports.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math_types.h"
#include "engine/net/http_client.h"
#include "engine/object.h"
#include "sdk/base_sdk_operations.h"
#include "sdk/bask_sdk_listener.h"
#include "sdk/kv_items.h"
#include "sdk/sdk_records.h"
#include "sdk/sdk_types.h"
#include "sdk/weixin_game_club_btn.h"

namespace game {

class ZeltoHttpClient;

class BaseSdk {
  public:
    BaseSdk() = default;
    virtual ~BaseSdk() = default;
    BaseSdk(const BaseSdk&) = delete;
    BaseSdk& operator=(const BaseSdk&) = delete;

    // Keeps the listener (pay and gift results go to it), then runs the
    // adapter's own OnCreate.
    void OnCreate(BaskSdkListener* sdkListener) {
        SdkListener = sdkListener;
        OnCreate();
    }

    virtual void OnCreate() = 0;
    virtual void InitSdk(Action success, Action fail) = 0;

#define ZELTO_DECLARE_VIRTUAL(ret, name, params, args, fwd, body) virtual ret name params;
    ZELTO_BASE_SDK_OPERATIONS(ZELTO_DECLARE_VIRTUAL)
#undef ZELTO_DECLARE_VIRTUAL

    // The adapter's own HTTP client, made on first use on a persistent object.
    ZeltoHttpClient* HttpClient();

    // Receives pay and gift results; not owned (the facade keeps it).
    BaskSdkListener* SdkListener = nullptr;

  protected:
    // The real defaults, for adapters that want them after their own work.
    DeviceType DefaultGetDeviceType();
    NetworkType DefaultGetNetworkType();
    std::string DefaultDeviceId(const char* operation);
    engine::Vector2 DefaultScreenSize();
    engine::Rect DefaultGetSafeArea();
    DeviceInfo DefaultGetDeviceInfo();
    void DefaultHttpGet(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
                        ActionOf<std::string> fail, const engine::HttpHeaders& header, int timeOut);
    void DefaultHttpPost(const std::string& url, const std::string& data,
                         ActionOf<const HttpPostSuccessResult&> success, ActionOf<std::string> fail,
                         const engine::HttpHeaders& header, int timeOut);
    int DefaultShowToast(const std::string& text, float duration);
    bool DefaultIsSeaApp();
    void DefaultGetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail);
    void DefaultGetIp(ActionOf<std::string> success, ActionOf<std::string> fail);
    void DefaultGetArea(ActionOf<const AreaData&> success, ActionOf<std::string> fail);
    std::vector<std::string> DefaultAndroidBundleFiles();
    std::vector<std::string> DefaultAndroidAssetsFiles(const std::string& dir);

  private:
    engine::Ref<ZeltoHttpClient> httpClient_;
};

// "True" / "False", as the SDK's log lines write booleans.
const char* CsBool(bool value);

}  // namespace game
