/*
 * Gives the game one persistent facade over the adapter that its channel calls for. The first
 * Instance() call creates the object and runs Init, which decides on the local archive server,
 * builds the adapter from the binding table and hands it the listener. Later calls reach sdk_
 * through macro-made forwarders or hand-written methods, which add saved ad callbacks, answers for
 * a null sdk_ and a time-out on the remote configuration. Cloud-archive calls ask the local server
 * first. Delayed work runs as coroutines on this component.
 */
#include "sdk/zelto_sdk.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "engine/application.h"
#include "engine/datetime.h"
#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/system_info.h"
#include "sdk/action_handler.h"
#include "sdk/app_config.h"
#include "sdk/demo_sdk.h"
#include "sdk/http_api.h"
#include "sdk/local_host_cloud_archive_server.h"
#include "sdk/toast_gui.h"
#include "sdk/zelto_http_client.h"
#include "sdk/zelto_test_sdk.h"
#include "sdk/zub_sdk.h"

namespace game {
namespace {
// The remote slot configuration: named entries of small objects.
constexpr int kRemoteConfigDepth = 8;

// Recursive: Init runs under the lock and may read Instance() again.
std::recursive_mutex& CreationLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Constructed on first use, so it is ready however early Instance() is called. Touch it only while
// holding CreationLock().
engine::Ref<ZeltoSdk>& Current() {
    static engine::Ref<ZeltoSdk> instance;
    return instance;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // signed, so each byte goes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What a macro-made forwarder answers without an adapter: false, 0, an empty string and so on.
// Void is split off at compile time, so one macro body serves both kinds of return type.
template <class R>
R EmptyAnswer() {
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

// Maps a binding's class name, spelled exactly, to a new adapter owned by the caller. Other names
// give null, which Init answers with DemoSdk, so a new adapter needs a line here besides its table
// row.
std::unique_ptr<BaseSdk> CreateSdkByName(std::string_view className) {
    if (className == "Zelto.ZubSdk") return std::make_unique<ZubSdk>();
    if (className == "Zelto.ZeltoTestSdk") return std::make_unique<ZeltoTestSdk>();
    return nullptr;
}

// Ties a channel to its adapter's class name, whether it has a cloud archive of its own, and the
// short code GetVersionCode prints. For Google the flag is false, so Init starts the local archive
// server; CreateSdkByName has no line for its class, so DemoSdk steps in; and its version strings
// carry g.
const std::map<AppChannel, SDKBindingItem>& ZeltoSdk::_SdkBindings() {
    static const std::map<AppChannel, SDKBindingItem> bindings = {
        {AppChannel::Zub, {"Zelto.ZubSdk", false, "a"}},
        {AppChannel::Google, {"Zelto.WQZGoogleSdk", false, "g"}},
        {AppChannel::IOSInland, {"Zelto.IOSSdkInstance", false, "ii"}},
        {AppChannel::IOSOverseas, {"Zelto.IOSSdkInstance", false, "io"}},
        {AppChannel::ByteDanceMiniGame, {"Zelto.ByteDanceSdk", true, "d"}},
        {AppChannel::Test, {"Zelto.ZeltoTestSdk", false, "t"}},
        {AppChannel::WeChat, {"Zelto.WeixinSdk", true, "w"}},
        {AppChannel::ByteDanceMiniGameIOS, {"Zelto.ByteDanceSdk", true, "di"}},
        {AppChannel::OppoMini, {"Zelto.OppoMiniSdk", true, "o"}},
        {AppChannel::VivoMini, {"Zelto.VivoMiniSdk", true, "v"}},
        {AppChannel::QYBGoogle, {"Zelto.QYBGoogleSdk", true, "g2"}},
        {AppChannel::WeChat_KWP, {"Zelto.WXKWPSdk", false, "w2"}},
        {AppChannel::Vivo_KWP, {"Zelto.VivoKwpSdk", false, "v2"}},
        {AppChannel::Oppo_KWP, {"Zelto.OppoKwpSdk", false, "o2"}},
        {AppChannel::WeChat_ZSDK, {"Zelto.WXZSDK", true, "w3"}},
        {AppChannel::Vivo_ZSDK, {"Zelto.VivoZSDK", true, "v3"}},
        {AppChannel::Oppo_ZSDK, {"Zelto.OppoZSDK", true, "o3"}},
        {AppChannel::Douyin_ZSDK_Android, {"Zelto.DouyinZSDK", true, "d2"}},
        {AppChannel::Douyin_ZSDK_IOS, {"Zelto.DouyinZSDK", true, "di2"}},
        {AppChannel::IOS_TOLM_China, {"Zelto.IOSTOLMSdk", false, "ixc"}},
        {AppChannel::IOS_TOLM_Sea, {"Zelto.IOSTOLMSdk", false, "ixs"}},
        {AppChannel::Android_Light, {"Zelto.LightSdk", false, "a2"}},
        {AppChannel::Kuaishou_ZSDK_Android, {"Zelto.KuaishouZSDK", true, "k"}},
        {AppChannel::Huawei_ZSDK, {"Zelto.HuaweiZSDK", true, "h"}},
    };
    return bindings;
}

// --- Creation ---

ZeltoSdk* ZeltoSdk::Instance() {
    // The lock covers the check and the creation together, so two threads can't each build a
    // facade.
    std::lock_guard lock(CreationLock());
    if (!Current()) {
        auto* obj = engine::GameObject::Create("ZeltoSdk");
        ZeltoSdk* sdk = obj->AddComponent<ZeltoSdk>();
        // Stored before Init runs: a nested Instance() call from inside Init then gets this
        // object, although still half set up, instead of creating another and recursing.
        Current() = sdk;
        sdk->Init();
    }
    return Current().get();
}

bool ZeltoSdk::HasInstance() {
    std::lock_guard lock(CreationLock());
    return static_cast<bool>(Current());
}

void ZeltoSdk::SetInstanceNull() {
    std::lock_guard lock(CreationLock());
    Current().Reset();
}

void ZeltoSdk::Log(std::string_view content) {
    if (LOG_MODE) engine::Log::Info("[ZELTO_KILN] " + std::string(content));
}

// True for a channel without a row in the table as well as for one whose flag is false, so an
// unknown channel still gets an archive.
bool ZeltoSdk::UsesLocalCloudArchive() const {
    auto it = _SdkBindings().find(AppConfig::CHANNEL());
    return it == _SdkBindings().end() || !it->second.IsSupportCloudArchive;
}

// The debug marker is looked for before the adapter is built, so Log output from OnCreate already
// follows it. OnCreate comes last, once sdk_ is set, so an adapter that reads back through
// Instance() finds itself in place.
void ZeltoSdk::Init() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    AppChannel channel = AppConfig::CHANNEL();
    if (UsesLocalCloudArchive()) {
        Log("[ZeltoSdk] 渠道：" + ToString(channel) + " 不支持云存档功能改用本地云存档服务器");
        localHostCloudArchiveServer_ = LocalHostCloudArchiveServer::Instance();
        localHostCloudArchiveServer_->StartServer(30);
    }
    engine::Log::Info("[ZeltoSdk] Channel:" + ToString(channel));
    TryOpenDebugMode();

    auto binding = _SdkBindings().find(channel);
    std::unique_ptr<BaseSdk> adapter;
    if (binding != _SdkBindings().end()) {
        adapter = CreateSdkByName(binding->second.ClassFullName);
        if (adapter) {
            // Made only for an adapter found by name; on a first Init the DemoSdk fallback below
            // is therefore handed a null listener.
            sdkListener_ =
                std::make_unique<BaskSdkListener>(CreatePayResultByName(PAY_RESULT_CLASS_NAME),
                                                  CreateGiftResultByName(GIFT_RESULT_CLASS_NAME));
            engine::Log::Info("[ZELTO_KILN_TOOL] 构建sdk实例 " + binding->second.ClassFullName);
        }
    }
    if (!adapter) {
        // Unbound, or bound to an adapter this game does not contain.
        engine::Log::Error("未绑定SDK Class Channel:" + ToString(channel) +
                           " 采用默认实现：DemoSdk");
        adapter = std::make_unique<DemoSdk>();
    }
    sdk_ = std::move(adapter);
    sdk_->OnCreate(sdkListener_.get());
}

// Replaces the adapter and starts the new one with the listener Init made. Null leaves the facade
// on its no-adapter branches. The local archive choice made in Init stays as it was.
void ZeltoSdk::SetAdapter(std::unique_ptr<BaseSdk> adapter) {
    sdk_ = std::move(adapter);
    if (sdk_) sdk_->OnCreate(sdkListener_.get());
}

// Only ever switches LOG_MODE on: the first folder holding the marker ends the search, and finding
// none leaves the value as it was.
void ZeltoSdk::TryOpenDebugMode() {
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
    // The marker counts in the app's own data folder; the shared folder above
    // it (which any app can write to) only in builds that are not releases.
    namespace fs = std::filesystem;
    const fs::path& own = engine::Paths::DataDir();
    std::vector<fs::path> folders{own};
    // Four steps up from a data folder such as /storage/emulated/0/Android/data/app/files lead to
    // /storage/emulated/0. An absolute path with fewer levels stops at its root.
    if (AppConfig::BUILD_TYPE() != BuildType::Release)
        folders.push_back(own.parent_path().parent_path().parent_path().parent_path());
    for (const fs::path& folder : folders) {
        if (engine::Files::Exists(folder.string() + "/zeltosdk_debug.bin")) {
            engine::Log::Info("发现zeltosdk_debug.bin or zeltosdk_debug.txt 开启动态调试模式");
            LOG_MODE = true;
            return;
        }
    }
}

// --- Plain forwarders ---

#define ZELTO_DEFINE_FWD_FWD(ret, name, params, args) \
    ret ZeltoSdk::name params {                       \
        if (sdk_) return sdk_->name args;             \
        return EmptyAnswer<ret>();                    \
    }
#define ZELTO_DEFINE_FWD_OWN(ret, name, params, args)
// Pastes the list's fwd column onto the macro name: FWD produces a forwarder, while OWN expands to
// nothing, so such an operation has to be defined by hand. The body column is not used here.
#define ZELTO_DEFINE_FWD(ret, name, params, args, fwd, body) \
    ZELTO_DEFINE_FWD_##fwd(ret, name, params, args)
ZELTO_BASE_SDK_OPERATIONS(ZELTO_DEFINE_FWD)
#undef ZELTO_DEFINE_FWD
#undef ZELTO_DEFINE_FWD_OWN
#undef ZELTO_DEFINE_FWD_FWD

// --- Start-up ---

void ZeltoSdk::InitSdk(Action success, Action fail) {
    if (sdk_) {
        sdk_->InitSdk(std::move(success), std::move(fail));
        return;
    }
    // Without an adapter the start-up would wait forever; failing lets it retry.
    engine::Log::Error("[ZeltoSdk] InitSdk: no channel adapter");
    RunAction(fail);
}

void ZeltoSdk::Login(Action success, Action fail) {
    if (sdk_) {
        sdk_->Login(std::move(success), std::move(fail));
        return;
    }
    engine::Log::Error("[ZeltoSdk] Login: no channel adapter");
    RunAction(fail);
}

// --- Ads ---

bool ZeltoSdk::HasVideo() {
    // Gives the same answer as GetVideoFlag, plus a log line on each call naming that method as
    // the replacement; HasInters and HasBigNative work likewise.
    engine::Log::Info("[SDK调用成功] HasVideo 已过时 请改用 GetVideoFlag");
    return sdk_ ? sdk_->HasVideo() : false;
}

void ZeltoSdk::ShowVideo(const std::string& sceneName, Action success, Action fail) {
    // Copies are saved first, as the originals are moved into the adapter call below.
    // OnRewardVideoCallBack runs them when a result is reported through the facade. A new
    // ShowVideo replaces both.
    _videoSuccess = success;
    _videoFail = fail;
    if (sdk_) sdk_->ShowVideo(sceneName, std::move(success), std::move(fail));
}

bool ZeltoSdk::HasInters() {
    engine::Log::Info("[SDK调用成功] HasInters 已过时 请改用 GetIntersFlag");
    return sdk_ ? sdk_->HasInters() : false;
}

void ZeltoSdk::ShowInters(const std::string& sceneName, Action onClose) {
    _intersClose = onClose;
    // Clears the onShow left by an earlier ShowInterstitial, so it can't be taken as belonging to
    // this ad.
    _interOnShow = nullptr;
    if (sdk_) sdk_->ShowInters(sceneName, std::move(onClose));
}

void ZeltoSdk::ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose) {
    _intersClose = onClose;
    _interOnShow = onShow;
    if (sdk_) sdk_->ShowInterstitial(sceneName, std::move(onShow), std::move(onClose));
}

bool ZeltoSdk::HasBigNative() {
    engine::Log::Info("[SDK调用成功] HasBigNative 已过时,请改用GetBigNativeFlag");
    return sdk_ ? sdk_->HasBigNative() : false;
}

void ZeltoSdk::ShowBigNative() {
    if (sdk_) sdk_->ShowBigNative("unknown");
}

bool ZeltoSdk::GetVideoFlag() {
    return sdk_ ? sdk_->HasVideo() : false;
}
bool ZeltoSdk::GetIntersFlag() {
    return sdk_ ? sdk_->HasInters() : false;
}
bool ZeltoSdk::GetBigNativeFlag() {
    return sdk_ ? sdk_->HasBigNative() : false;
}
bool ZeltoSdk::GetNativeFlag() {
    return sdk_ ? sdk_->HasNative() : false;
}
bool ZeltoSdk::GetRewardIntersFlag() {
    return sdk_ ? sdk_->HasRewardInters() : false;
}

void ZeltoSdk::ShowCustomAdPos(const std::string& sceneId, PivotType pivot, float x, float y) {
    // Fractions measured from the upper-left corner: px grows to the right and py downwards, each
    // 0, 0.5 or 1. BottomCenter with x 10 and y 20 reaches the adapter as 0.5, 1, 10, 20.
    float px = 0, py = 0;
    switch (pivot) {
        case PivotType::UpperLeft:
            break;
        case PivotType::UpperCenter:
            px = 0.5f;
            break;
        case PivotType::UpperRight:
            px = 1;
            break;
        case PivotType::MiddleLeft:
            py = 0.5f;
            break;
        case PivotType::MiddleCenter:
            px = py = 0.5f;
            break;
        case PivotType::MiddleRight:
            px = 1;
            py = 0.5f;
            break;
        case PivotType::BottomLeft:
            py = 1;
            break;
        case PivotType::BottomCenter:
            px = 0.5f;
            py = 1;
            break;
        case PivotType::BottomRight:
            px = py = 1;
            break;
        default:
            // Reached by a value outside the nine pivots. It throws even when there is no adapter,
            // as the switch comes before that check.
            throw std::invalid_argument("未处理的类型:" + std::to_string(static_cast<int>(pivot)));
    }
    if (sdk_) sdk_->ShowCustomAdPos(sceneId, px, py, x, y);
}

void ZeltoSdk::OnRewardVideoCallBack(bool success) {
    if (success)
        InvokeVideoSuccess();
    else
        InvokeVideoFail();
}

// The saved callback runs before the event, so subscribers see the state the callback left.
// Failure runs its callback and raises no event.
void ZeltoSdk::InvokeVideoSuccess() {
    RunAction(_videoSuccess);
    OnVideoRewardSuccessEvent.Invoke();
}

void ZeltoSdk::InvokeVideoFail() {
    RunAction(_videoFail);
}

// Reacts only to IntersOnClose, running the callback saved by the latest ShowInters or
// ShowInterstitial. Other codes have no effect, and `data` isn't read.
void ZeltoSdk::OnExtraCallBack(CallBackCode code, const std::string& data) {
    if (code == CallBackCode::IntersOnClose) RunAction(_intersClose);
}

// --- HTTP ---

ZeltoHttpClient* ZeltoSdk::OwnHttpClient() {
    // Made on demand, for HTTP calls that find no adapter. Without DontDestroyOnLoad a scene
    // change would destroy the object and the requests running on it.
    if (!httpClient_) {
        httpClient_ = ZeltoHttpClient::CreateInstance();
        engine::GameObject::DontDestroyOnLoad(httpClient_->gameObject());
    }
    return httpClient_.get();
}

void ZeltoSdk::HttpGet(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
                       ActionOf<std::string> fail, const engine::HttpHeaders& header, int timeOut) {
    if (sdk_)
        sdk_->HttpGet(url, std::move(success), std::move(fail), header, timeOut);
    else
        OwnHttpClient()->Get(url, std::move(success), std::move(fail), header, timeOut);
}

void ZeltoSdk::HttpPost(const std::string& url, const std::string& data,
                        ActionOf<const HttpPostSuccessResult&> success, ActionOf<std::string> fail,
                        const engine::HttpHeaders& header, int timeOut) {
    if (sdk_)
        sdk_->HttpPost(url, data, std::move(success), std::move(fail), header, timeOut);
    else
        OwnHttpClient()->Post(url, data, std::move(success), std::move(fail), header, timeOut);
}

// `url` and `complete` are taken by value so the coroutine frame owns them after LoadCdnConfig has
// returned. `complete` runs on either outcome: a failed request, or a body that doesn't give a
// JSON object, arrives as an empty map.
engine::Routine ZeltoSdk::LoadCdnConfigRoutine(
    std::string url, ActionOf<const std::map<std::string, nlohmann::json>&> complete, int timeOut) {
    engine::HttpRequest request;
    request.url = GetUrl(url);
    // A limit under 1 becomes 0: 30 stays 30, while 0 and -5 both send 0.
    request.timeoutSeconds = timeOut >= 1 ? timeOut : 0;
    engine::HttpOperation op = engine::HttpClient::Send(std::move(request));
    // By reference: the predicate never outlives this frame.
    if (!op.isDone()) co_await engine::WaitUntil([&op] { return op.isDone(); });
    std::map<std::string, nlohmann::json> config;
    auto body = op.response().ok ? engine::ParseBoundedJson(op.response().body, kRemoteConfigDepth)
                                 : nlohmann::json();
    if (!body.is_object()) {
        Log("load config error");
        RunAction(complete, config);
        co_return;
    }
    for (auto& [key, value] : body.items()) config[key] = value;
    Log("load config done");
    RunAction(complete, config);
}

void ZeltoSdk::LoadCdnConfig(const std::string& url,
                             ActionOf<const std::map<std::string, nlohmann::json>&> complete,
                             int timeOut) {
    StartCoroutine(LoadCdnConfigRoutine(url, std::move(complete), timeOut));
}

// Adds the current second, so a cache keyed on the whole URL won't answer a later request with an
// old copy. The address cfg.json at second 1000 becomes cfg.json?=1000.
std::string ZeltoSdk::GetUrl(const std::string& url) {
    return url + "?=" + std::to_string(TimeStampNow());
}

// Whole Unix seconds in UTC; the division drops the part of a second, so 12.9 seconds after the
// epoch gives 12.
int64_t ZeltoSdk::TimeStampNow() {
    return (engine::DateTime::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks) /
           engine::TimeSpan::TicksPerSecond;
}

// --- Sharing, device facts, more games ---

void ZeltoSdk::ShareApp(const std::string& title, const std::string& imageUrl,
                        ActionOf<const ShareAppSuccessResult&> success) {
    if (sdk_) sdk_->ShareApp(title, imageUrl, "", std::move(success));
}

void ZeltoSdk::Share(Action success, ActionOf<int, std::string> fail) {
    if (sdk_) sdk_->Share(nlohmann::json(), std::move(success), std::move(fail));
}

engine::Vector2 ZeltoSdk::GetMiniGameScreenSize() {
    if (sdk_) return sdk_->GetMiniGameScreenSize();
    return {static_cast<float>(engine::Screen::width()),
            static_cast<float>(engine::Screen::height())};
}

std::shared_ptr<IWeixinGameClubBtn> ZeltoSdk::CreateWeixinGameClubButton(
    int left, int top, int width, int height, const std::string& imageUrl) {
    // The caller gets an object in either case: a missing adapter and an adapter that answers null
    // both lead to the inert button, so Show and Hide need no null test.
    std::shared_ptr<IWeixinGameClubBtn> button;
    if (sdk_) button = sdk_->CreateWeixinGameClubButton(left, top, width, height, imageUrl);
    if (!button) button = std::make_shared<SimpleWeixinGameClubBtn>();
    return button;
}

ChannelName ZeltoSdk::GetChannelName() {
    return sdk_ ? sdk_->GetChannelName() : ChannelName::Unknown;
}

// An empty id from the adapter counts as no id, so the device identifier is returned both then and
// without an adapter. GetSdkUID and GetDeviceUniqueID follow the same rule.
std::string ZeltoSdk::GetSDKUserID() {
    std::string id = sdk_ ? sdk_->GetSDKUserID() : "";
    return id.empty() ? engine::SystemInfo::deviceUniqueIdentifier() : id;
}

std::string ZeltoSdk::GetSdkUID() {
    std::string id = sdk_ ? sdk_->GetSdkUID() : "";
    return id.empty() ? engine::SystemInfo::deviceUniqueIdentifier() : id;
}

std::string ZeltoSdk::GetDeviceUniqueID() {
    std::string id = sdk_ ? sdk_->GetDeviceUniqueID() : "";
    return id.empty() ? engine::SystemInfo::deviceUniqueIdentifier() : id;
}

DeviceInfo ZeltoSdk::GetDeviceInfo() {
    if (sdk_) return sdk_->GetDeviceInfo();
    return DeviceInfo{engine::SystemInfo::deviceUniqueIdentifier()};
}

// Version 1.2, build time 77, channel Google and a build type spelled Release give
// 1.2.77_g_release. A channel with no row in the table prints unknown in place of its code.
std::string ZeltoSdk::GetVersionCode() {
    auto binding = _SdkBindings().find(AppConfig::CHANNEL());
    std::string abbreviation =
        binding == _SdkBindings().end() ? "unknown" : binding->second.Abbreviation;
    std::string code = AppConfig::VERSION() + "." + AppConfig::BUILD_DATE_TIME() + "_" +
                       abbreviation + "_" + Lower(ToString(AppConfig::BUILD_TYPE()));
    Log("[SDK调用成功] GetVersionCode result：" + code);
    return code;
}

std::vector<std::string> ZeltoSdk::GetAAAndroidBundleFiles() {
    if (sdk_) return sdk_->GetAAAndroidBundleFiles();
    return {};  // no packaged assets off Android
}

std::vector<std::string> ZeltoSdk::GetAndroidAssetsFiles(const std::string& dir) {
    if (sdk_) return sdk_->GetAndroidAssetsFiles(dir);
    return {};
}

// --- Purchases ---

void ZeltoSdk::RequestProductInfo(ActionOf<bool, std::vector<ProductInfo>> complete) {
    if (sdk_)
        sdk_->RequestProductInfo(std::move(complete));
    else
        RunAction(complete, false, std::vector<ProductInfo>{});
}

// --- Analytics ---

void ZeltoSdk::DotEvent(const std::string& eventName, const std::string& field,
                        const std::string& value, EventLevel level) {
    // The DotEvent overloads differ in the value's type; each wraps its one pair in KVItems and
    // leaves through Track, as the DoEventMultiple forms do.
    Track(eventName, KVItems{{field, value}}, level);
}

void ZeltoSdk::DotEvent(const std::string& eventName, const std::string& field, int value,
                        EventLevel level) {
    Track(eventName, KVItems{{field, value}}, level);
}

void ZeltoSdk::DotEvent(const std::string& eventName, const std::string& field, float value,
                        EventLevel level) {
    Track(eventName, KVItems{{field, value}}, level);
}

void ZeltoSdk::DoEventMultiple(const std::string& eventName,
                               const std::vector<KVValue>& keyValues) {
    Track(eventName, ObjectsToKvItems(keyValues), EventLevel::Level_0);
}

void ZeltoSdk::DoEventMultiple(const std::string& eventName, const KVItems& items) {
    Track(eventName, items, EventLevel::Level_0);
}

void ZeltoSdk::DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                        const std::vector<KVValue>& keyValues) {
    Track(eventName, ObjectsToKvItems(keyValues), level);
}

void ZeltoSdk::SetUserProperty(const std::vector<KVValue>& keyValues) {
    SetUserProperty(ObjectsToKvItems(keyValues));
}

void ZeltoSdk::SetUserProperty(const KVItems& items) {
    TrackUserProperty(items);
}

void ZeltoSdk::TrackUserProperty(const KVItems& items) {
    // The switch is tested at the last step before the adapter, so both SetUserProperty forms and
    // direct callers obey it. Properties sent while it is off are dropped, not queued.
    if (!UserPropertyIsEnable) {
        Log("[ZeltoSdk] 用户属性开关已关闭，略过上报");
        return;
    }
    if (sdk_) sdk_->TrackUserProperty(items);
}

// --- Mini-game platform services ---

void ZeltoSdk::GetWeixinGameClubData(std::vector<int> dataTypes, ActionOf<std::string> success,
                                     ActionOf<std::string> fail) {
    if (sdk_)
        sdk_->GetWeixinGameClubData(std::move(dataTypes), std::move(success), std::move(fail));
    else
        RunAction(fail, "no support");
}

// A shorthand for one fixed data type, as are the next two. Without an adapter, `fail` gets the
// text from GetWeixinGameClubData.
void ZeltoSdk::GetWeixinGameClubDataJoinTime(ActionOf<std::string> success,
                                             ActionOf<std::string> fail) {
    GetWeixinGameClubData({1}, std::move(success), std::move(fail));
}

void ZeltoSdk::GetWeixinGameClubDataPostLikeNumber(ActionOf<std::string> success,
                                                   ActionOf<std::string> fail) {
    GetWeixinGameClubData({4}, std::move(success), std::move(fail));
}

void ZeltoSdk::GetWeixinGameClubDataPostPublishNumber(ActionOf<std::string> success,
                                                      ActionOf<std::string> fail) {
    GetWeixinGameClubData({6}, std::move(success), std::move(fail));
}

void ZeltoSdk::UploadShareTask(const ShareTaskInfo& task, Action success,
                               ActionOf<std::string> fail) {
    if (sdk_)
        sdk_->UploadShareTask(task, std::move(success), std::move(fail));
    else
        RunAction(fail, "not support");
}

void ZeltoSdk::GetShareTaskDetail(const std::string& taskId, ActionOf<ShareTaskInfo> success,
                                  ActionOf<std::string> fail) {
    if (sdk_)
        sdk_->GetShareTaskDetail(taskId, std::move(success), std::move(fail));
    else
        RunAction(fail, "not support");
}

void ZeltoSdk::RequestRemoteConfig(ActionOf<std::optional<std::string>> complete, float timeOut) {
    if (!sdk_) {
        RunAction(complete, std::nullopt);
        return;
    }
    // Only the first of the answer and the time-out reaches `complete`.
    auto once = std::make_shared<ActionHandler<std::optional<std::string>>>(std::move(complete));
    // The clock starts before the request, so an adapter that answers inside the call is handled
    // like a slow one. An answer doesn't cancel the timer, which fires later and finds the handler
    // used. Both lambdas share ownership of the handler. The caller sees a time-out as nullopt and
    // an answer as a string, even an empty one.
    WaitTo(timeOut, [once] { once->Invoke(true, std::nullopt); });
    sdk_->RequestRemoteConfig([once](std::string config) { once->Invoke(true, config); });
}

int ZeltoSdk::ShowToast(const std::string& text, bool blocksRaycasts, float duration) {
    if (sdk_) return sdk_->ShowToast(text, blocksRaycasts, duration);
    // The built-in toast lets clicks through, so blocksRaycasts has no effect on this branch.
    return ToastGUI::Instance()->ShowToast(text, duration);
}

// --- Cloud archive ---

void ZeltoSdk::CloudArchive_Initialize(Action success, ActionOf<std::string> fail) {
    // In this whole group the local server, when Init made one, comes before the adapter, even one
    // set later by SetAdapter. Init has already started it, so initialising succeeds at once.
    if (localHostCloudArchiveServer_)
        RunAction(success);
    else if (sdk_)
        sdk_->CloudArchive_Initialize(std::move(success), std::move(fail));
}

void ZeltoSdk::CloudArchive_GetKeys(ActionOf<const CloudArchiveGetKeysResult&> success,
                                    ActionOf<std::string> fail) {
    if (localHostCloudArchiveServer_)
        localHostCloudArchiveServer_->GetKeys(std::move(success), std::move(fail));
    else if (sdk_)
        sdk_->CloudArchive_GetKeys(std::move(success), std::move(fail));
}

void ZeltoSdk::CloudArchive_GetData(const std::string& key,
                                    ActionOf<const CloudArchiveGetDateResult&> success,
                                    ActionOf<std::string> fail) {
    if (localHostCloudArchiveServer_)
        localHostCloudArchiveServer_->GetData(key, std::move(success), std::move(fail));
    else if (sdk_)
        sdk_->CloudArchive_GetData(key, std::move(success), std::move(fail));
}

void ZeltoSdk::CloudArchive_SetData(const std::string& key, int64_t version,
                                    const std::string& content) {
    if (localHostCloudArchiveServer_)
        localHostCloudArchiveServer_->SetData(key, version, content);
    else if (sdk_)
        sdk_->CloudArchive_SetData(key, version, content);
}

void ZeltoSdk::CloudArchive_UploadSync() {
    if (localHostCloudArchiveServer_)
        localHostCloudArchiveServer_->UploadSync();
    else if (sdk_)
        sdk_->CloudArchive_UploadSync();
}

// --- Server time and address ---

bool ZeltoSdk::IsSeaApp() {
    return sdk_ ? sdk_->IsSeaApp() : CommonTool::IsSeaApp();
}

void ZeltoSdk::GetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail) {
    if (sdk_)
        sdk_->GetNTP(std::move(success), std::move(fail));
    else
        HttpApi::GetNTP(std::move(success), std::move(fail));
}

void ZeltoSdk::GetIp(ActionOf<std::string> success, ActionOf<std::string> fail) {
    if (sdk_)
        sdk_->GetIp(std::move(success), std::move(fail));
    else
        HttpApi::GetIp(std::move(success), std::move(fail));
}

void ZeltoSdk::GetArea(ActionOf<const AreaData&> success, ActionOf<std::string> fail) {
    if (sdk_) {
        sdk_->GetArea(std::move(success), std::move(fail));
        return;
    }
    // HttpApi gets its address lookup and its GET from these two lambdas. Both go back through the
    // facade, which tests sdk_ again at that moment, so an adapter set in the meantime is used.
    // They capture this, so the facade must stay alive until the lookup has answered.
    HttpApi::GetArea(
        CommonTool::IsSeaApp(), [this](auto ok, auto no) { GetIp(std::move(ok), std::move(no)); },
        [this](const std::string& url, auto ok, auto no) {
            HttpGet(url, std::move(ok), std::move(no), {}, 60);
        },
        std::move(success), std::move(fail));
}

// --- Small helpers ---

engine::Routine ZeltoSdk::WaitToRoutine(float seconds, Action callback) {
    // The callback sits by value in the coroutine frame, so it survives the wait after WaitTo has
    // returned.
    co_await engine::WaitForSeconds(seconds);
    RunAction(callback);
}

void ZeltoSdk::WaitTo(float seconds, Action callback) {
    StartCoroutine(WaitToRoutine(seconds, std::move(callback)));
}

std::vector<RankResponseInfo> ZeltoSdk::ConvertToRankData(
    const std::vector<RankResponseInfo>& infos) {
    // A separate copy in the same order, so changing it leaves the input list alone.
    return std::vector<RankResponseInfo>(infos.begin(), infos.end());
}

}  // namespace game
