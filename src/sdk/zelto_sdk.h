#pragma once
// ZeltoSdk: the one entry point through which the game reaches the publisher
// SDK layer. A component on a persistent object "ZeltoSdk", made on first use
// of Instance() behind a lock. It reads the distribution channel from the
// configuration asset, builds the channel adapter bound to that channel and
// forwards every operation to it. It also owns the SDK layer's debug switch
// and log function, and the local cloud archive of channels without one.
//
// Start-up:  ZeltoSdk::Instance()->InitSdk(ok, failed), then Login(ok, failed)
//            (with no adapter both run `failed`, so a bounded retry applies).
// Ads:       HasVideo / ShowVideo(scene, success, fail) (game time is paused
//            until the native answer), HasInters / ShowInters(scene, onClose),
//            ShowBanner / HideBanner, ShowCustomAdPos / HideCustomAdPos.
// Payments:  Pay, Gift, CanGift forward to the adapter; the game's purchases
//            do not use them.
// All calls come on the main thread; only the first Instance() may race.
#include <cstdint>
#include <map>
#include <memory>  // before event.h, which needs it
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "sdk/base_sdk.h"

namespace game {

class LocalHostCloudArchiveServer;
class ZeltoHttpClient;

struct SDKBindingItem {
    std::string ClassFullName;
    bool IsSupportCloudArchive = false;
    std::string Abbreviation;
};

class ZeltoSdk : public engine::Component {
  public:
    static constexpr const char* PAY_RESULT_CLASS_NAME = "Zelto.ZeltoSdkPayResult";
    static constexpr const char* GIFT_RESULT_CLASS_NAME = "Zelto.ZeltoSdkGiftResult";

    // The single facade, made on first read (at most once, however many
    // callers race).
    static ZeltoSdk* Instance();
    static bool HasInstance();
    static void SetInstanceNull();

    // The channel binding table: one binding per channel.
    static const std::map<AppChannel, SDKBindingItem>& _SdkBindings();

    // The SDK layer's log: "[ZELTO_KILN] " + content, only while LOG_MODE is set.
    static void Log(std::string_view content);
    static inline bool LOG_MODE = false;
    static inline bool UserPropertyIsEnable = false;

    static inline engine::Event<void()> OnVideoRewardSuccessEvent;
    static inline engine::Event<void(bool)> OnIOSPauseGameEvent;
    static inline engine::Event<void()> OnRecordCompleteEvent;
    static inline engine::Event<void()> OnCloudArchiveSyncBeginEvent;
    static inline engine::Event<void()> OnCloudArchiveSyncEndEvent;
    static void InvokeOnCloudArchiveSyncBegin() { OnCloudArchiveSyncBeginEvent.Invoke(); }
    static void InvokeOnCloudArchiveSyncEnd() { OnCloudArchiveSyncEndEvent.Invoke(); }
    static void InvokeIOSPauseEvent(bool pause) { OnIOSPauseGameEvent.Invoke(pause); }

    // The channel adapter, or nothing.
    BaseSdk* _sdk() const { return sdk_.get(); }
    // Puts another adapter (or none) in place and runs its OnCreate; for tests.
    void SetAdapter(std::unique_ptr<BaseSdk> adapter);

    // --- Operations that differ from a plain forward ---
    void InitSdk(Action success, Action fail);
    void Login(Action success, Action fail);
    bool HasVideo();
    void ShowVideo(const std::string& sceneName, Action success, Action fail);
    bool HasInters();
    void ShowInters(const std::string& sceneName, Action onClose);
    void ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose);
    bool HasBigNative();
    void ShowBigNative();
    bool GetVideoFlag();
    bool GetIntersFlag();
    bool GetBigNativeFlag();
    bool GetNativeFlag();
    bool GetRewardIntersFlag();
    // Throws std::invalid_argument "未处理的类型:{0}" for a pivot outside the table.
    void ShowCustomAdPos(const std::string& sceneId, PivotType pivot, float x, float y);
    void HttpGet(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
                 ActionOf<std::string> fail, const engine::HttpHeaders& header, int timeOut);
    void HttpPost(const std::string& url, const std::string& data,
                  ActionOf<const HttpPostSuccessResult&> success, ActionOf<std::string> fail,
                  const engine::HttpHeaders& header, int timeOut);
    void ShareApp(const std::string& title, const std::string& imageUrl,
                  ActionOf<const ShareAppSuccessResult&> success);
    engine::Vector2 GetMiniGameScreenSize();
    std::shared_ptr<IWeixinGameClubBtn> CreateWeixinGameClubButton(int left, int top, int width,
                                                                   int height,
                                                                   const std::string& imageUrl);
    ChannelName GetChannelName();
    std::string GetSDKUserID();
    std::string GetSdkUID();
    std::string GetDeviceUniqueID();
    DeviceInfo GetDeviceInfo();
    std::string GetVersionCode();
    void RequestProductInfo(ActionOf<bool, std::vector<ProductInfo>> complete);
    void DotEvent(const std::string& eventName, const std::string& field, const std::string& value,
                  EventLevel level);
    void DotEvent(const std::string& eventName, const std::string& field, int value,
                  EventLevel level);
    void DotEvent(const std::string& eventName, const std::string& field, float value,
                  EventLevel level);
    void DoEventMultiple(const std::string& eventName, const std::vector<KVValue>& keyValues);
    void DoEventMultiple(const std::string& eventName, const KVItems& items);
    void DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                  const std::vector<KVValue>& keyValues);
    void SetUserProperty(const std::vector<KVValue>& keyValues);
    void SetUserProperty(const KVItems& items);
    void TrackUserProperty(const KVItems& items);
    void Share(Action success, ActionOf<int, std::string> fail);
    void GetWeixinGameClubData(std::vector<int> dataTypes, ActionOf<std::string> success,
                               ActionOf<std::string> fail);
    void GetWeixinGameClubDataJoinTime(ActionOf<std::string> success, ActionOf<std::string> fail);
    void GetWeixinGameClubDataPostLikeNumber(ActionOf<std::string> success,
                                             ActionOf<std::string> fail);
    void GetWeixinGameClubDataPostPublishNumber(ActionOf<std::string> success,
                                                ActionOf<std::string> fail);
    void UploadShareTask(const ShareTaskInfo& task, Action success, ActionOf<std::string> fail);
    void GetShareTaskDetail(const std::string& taskId, ActionOf<ShareTaskInfo> success,
                            ActionOf<std::string> fail);
    // The adapter's answer or, after `timeOut` seconds of game time, nothing,
    // whichever comes first; with no adapter nothing at once.
    void RequestRemoteConfig(ActionOf<std::optional<std::string>> complete, float timeOut);
    int ShowToast(const std::string& text, bool blocksRaycasts, float duration);
    void CloudArchive_Initialize(Action success, ActionOf<std::string> fail);
    void CloudArchive_GetKeys(ActionOf<const CloudArchiveGetKeysResult&> success,
                              ActionOf<std::string> fail);
    void CloudArchive_GetData(const std::string& key,
                              ActionOf<const CloudArchiveGetDateResult&> success,
                              ActionOf<std::string> fail);
    void CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content);
    void CloudArchive_UploadSync();
    bool IsSeaApp();
    void GetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail);
    void GetIp(ActionOf<std::string> success, ActionOf<std::string> fail);
    void GetArea(ActionOf<const AreaData&> success, ActionOf<std::string> fail);
    std::vector<std::string> GetAAAndroidBundleFiles();
    std::vector<std::string> GetAndroidAssetsFiles(const std::string& dir);

    // For adapters that report the video result back to the facade.
    void OnRewardVideoCallBack(bool success);
    void OnExtraCallBack(CallBackCode code, const std::string& data);
    void InvokeVideoSuccess();
    void InvokeVideoFail();

    // Runs `callback` after `seconds` of game time.
    void WaitTo(float seconds, Action callback);
    // GET of GetUrl(url); `complete` gets the body's JSON object, or an
    // empty map on any error.
    void LoadCdnConfig(const std::string& url,
                       ActionOf<const std::map<std::string, nlohmann::json>&> complete,
                       int timeOut);
    static std::string GetUrl(const std::string& url);
    // Whole seconds since 1970-01-01 00:00 UTC.
    static int64_t TimeStampNow();
    static std::vector<RankResponseInfo> ConvertToRankData(
        const std::vector<RankResponseInfo>& infos);

    // --- Plain forwarders: the adapter's operation, or an empty answer ---
#define ZELTO_DECLARE_FWD_FWD(ret, name, params) ret name params;
#define ZELTO_DECLARE_FWD_OWN(ret, name, params)
#define ZELTO_DECLARE_FWD(ret, name, params, args, fwd, body) \
    ZELTO_DECLARE_FWD_##fwd(ret, name, params)
    ZELTO_BASE_SDK_OPERATIONS(ZELTO_DECLARE_FWD)
#undef ZELTO_DECLARE_FWD
#undef ZELTO_DECLARE_FWD_OWN
#undef ZELTO_DECLARE_FWD_FWD

  private:
    void Init();
    void TryOpenDebugMode();
    bool UsesLocalCloudArchive() const;
    ZeltoHttpClient* OwnHttpClient();
    engine::Routine WaitToRoutine(float seconds, Action callback);
    engine::Routine LoadCdnConfigRoutine(
        std::string url, ActionOf<const std::map<std::string, nlohmann::json>&> complete,
        int timeOut);

    std::unique_ptr<BaseSdk> sdk_;
    std::unique_ptr<BaskSdkListener> sdkListener_;
    Action _videoSuccess, _videoFail;
    Action _intersClose, _interOnShow;
    engine::Ref<LocalHostCloudArchiveServer> localHostCloudArchiveServer_;
    engine::Ref<ZeltoHttpClient> httpClient_;
};

// Creates an adapter by its full class name from the closed table of the
// adapters this game contains ("Zelto.ZubSdk", "Zelto.ZeltoTestSdk");
// nothing for any other name.
std::unique_ptr<BaseSdk> CreateSdkByName(std::string_view className);

}  // namespace game
