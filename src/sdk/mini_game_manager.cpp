/*
 * Connects the game to a mini game platform and runs its ads. The MiniGameManager constructor
 * picks a registered platform interface, or a default one, and forwards its reports to the
 * manager's own receivers. For ads, AdvertParams::FromJson parses the configuration,
 * VuqControl::Apply stores it with the split ad ids, and AddAdInterface then creates a component
 * that copies those ids and keeps requesting loads from the platform. Ad results come back through
 * VuqControl::AdCallback. The order matters: interfaces are registered before the manager is
 * built, and Apply runs before AddAdInterface.
 */
#include "sdk/mini_game_manager.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "engine/json_input.h"
#include "engine/log.h"
#include "sdk/game_setting.h"

namespace game {

using engine::Log;
using Json = nlohmann::json;

namespace {

// A function-local static is built on first use, so an interface can register itself during static
// initialization, whatever the order of the source files.
std::map<std::string, MiniGameManager::Maker>& Makers() {
    static std::map<std::string, MiniGameManager::Maker> makers;
    return makers;
}

// Reads one member when it is there with a usable type.
void Read(const Json& j, const char* key, bool& out) {
    // Accepts true and false as well as whole numbers, where 0 is false and any other is true.
    // Other types, such as the text "1", leave `out` at its default.
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else if (it->is_number_integer())
        out = it->get<int64_t>() != 0;
}
void Read(const Json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        // A number that does not fit is skipped rather than cut down: 3000000000 leaves `out`
        // unchanged.
        if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
    }
}
void Read(const Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}
// Returns the nested object, or a shared empty one when it is missing or not an object, so that
// the following Read calls find nothing and the defaults stay. The result may point into `j` and
// must not outlive it.
const Json& Part(const Json& j, const char* key) {
    static const Json none = Json::object();
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : none;
}
void ReadCommon(const Json& j, AdvertParams::Common& c) {
    Read(j, "id", c.id);
    Read(j, "channelId", c.channelId);
    Read(j, "configType", c.configType);
    Read(j, "configTypeValue", c.configTypeValue);
}

}  // namespace

// ---------------------------------------------------------------- manager

MiniGameManager::MiniGameManager() {
    // WeiXin is tested first, so it wins if both checks hold. Without a setting or a known
    // platform the name stays empty, and the default interface is taken without a warning.
    const GameSetting* setting = GameSetting::Instance();
    std::string name;
    if (setting && setting->IsWeiXin())
        name = "WXInterfaceMini";
    else if (setting && setting->IsTiKTok())
        name = "TiTokInterfaceMini";
    auto it = name.empty() ? Makers().end() : Makers().find(name);
    // The maker may itself return nothing; that case falls through to the default below, just like
    // a name that was not registered. From here on inner_ is set, which RouteReceivers relies on.
    if (it != Makers().end() && it->second) inner_ = it->second();
    if (!inner_) {
        if (!name.empty()) Log::Warningf("MiniGameManager: no platform interface {} here", name);
        inner_ = std::make_unique<ZubSDKInterfaceDefault>();
    }
    Log::Info(kVersionLine);
    RouteReceivers();
}

void MiniGameManager::RegisterInterface(const std::string& className, Maker make) {
    // Registering the same name again replaces the earlier maker, but a manager that is already
    // built keeps its interface.
    Makers()[className] = std::move(make);
}

void MiniGameManager::ClearInterfacesForTests() {
    Makers().clear();
    channelValue = 0;
    singleGame = false;
    analytics = nullptr;
}

void MiniGameManager::RouteReceivers() {
    // The manager fills the receivers of this object; the inner interface
    // reports through them.
    ZubSDKInterface& in = *inner_;
    // Each forwarder looks up the manager's receiver when the report arrives, not now. Receivers
    // can therefore be set or replaced after construction, and a report with no receiver is
    // dropped. The forwarders capture `this`, so the manager has to stay at its address while the
    // inner interface can still report.
    in.OnInitSDKSuccessful = [this] {
        if (OnInitSDKSuccessful) OnInitSDKSuccessful();
    };
    in.OnInitSDKFail = [this] {
        if (OnInitSDKFail) OnInitSDKFail();
    };
    in.OnLoginSuccess = [this](const std::string& s) {
        if (OnLoginSuccess) OnLoginSuccess(s);
    };
    in.OnLoginFail = [this] {
        if (OnLoginFail) OnLoginFail();
    };
    in.OnLoginOut = [this] {
        if (OnLoginOut) OnLoginOut();
    };
    in.OnSwitchAccount = [this] {
        if (OnSwitchAccount) OnSwitchAccount();
    };
    in.OnPayResult = [this](int code, const std::string& p, const std::string& o) {
        if (OnPayResult) OnPayResult(code, p, o);
    };
    in.OnRedeemResult = [this](int n, const std::string& t, const std::string& m) {
        if (OnRedeemResult) OnRedeemResult(n, t, m);
    };
    in.OnResourceResult = [this](const std::string& s) {
        if (OnResourceResult) OnResourceResult(s);
    };
    in.OnGameArchiveResult = [this](const std::string& s) {
        if (OnGameArchiveResult) OnGameArchiveResult(s);
    };
    in.OnBlockedWordsResult = [this](bool ok, bool contains) {
        if (OnBlockedWordsResult) OnBlockedWordsResult(ok, contains);
    };
    in.OnThirdPartyResult = [this](const std::string& s) {
        if (OnThirdPartyResult) OnThirdPartyResult(s);
    };
    // Builds the same forwarder for each ad receiver. It holds a pointer to the member, not a copy
    // of the function, so it too sees receivers that are set later.
    auto ad = [this](std::function<void(const AdParams&)> ZubSDKInterface::*receiver) {
        return [this, receiver](const AdParams& p) {
            if (this->*receiver) (this->*receiver)(p);
        };
    };
    in.OnSplashResult = ad(&ZubSDKInterface::OnSplashResult);
    in.OnBannerResult = ad(&ZubSDKInterface::OnBannerResult);
    in.OnIntersResult = ad(&ZubSDKInterface::OnIntersResult);
    in.OnVideoResult = ad(&ZubSDKInterface::OnVideoResult);
    in.OnNativeResult = ad(&ZubSDKInterface::OnNativeResult);
    in.OnFloatIconResult = ad(&ZubSDKInterface::OnFloatIconResult);
    in.OnNativeLucencyResult = ad(&ZubSDKInterface::OnNativeLucencyResult);
    in.OnRewardVideo = [this](const std::string& code) {
        if (OnRewardVideo) OnRewardVideo(code);
    };
}

void MiniGameManager::UmCustomEvent(const std::string& eventId, const std::string& data) {
    // The analytics hook gets the kind of record as its first argument; while no hook is set, the
    // record goes to the log instead.
    if (analytics)
        analytics("event", eventId, data);
    else
        Log::Infof("MiniGameManager: event {} {}", eventId, data);
}

void MiniGameManager::UmRegisterEvent(const std::string& eventName) {
    if (analytics)
        analytics("register", eventName, "");
    else
        Log::Infof("MiniGameManager: register {}", eventName);
}

void MiniGameManager::setUserProperty(const std::string& json) {
    if (analytics)
        analytics("userProperty", "", json);
    else
        Log::Infof("MiniGameManager: user property {}", json);
}

bool MiniGameManager::getCustomSwitch() {
    // Reads the configuration applied last; before any Apply this is the default of AdvertParams.
    return VuqControl::Instance().params.adSwitch.customSwitch;
}

int64_t MiniGameManager::getNewTime() {
    using namespace std::chrono;
    // Milliseconds of the system's wall clock, which can jump when the clock is set, so
    // differences between two calls are not reliable durations.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- configuration

std::optional<AdvertParams> AdvertParams::FromJson(std::string_view text) {
    // Nesting is limited to 8 levels. A text that cannot be parsed, or whose root is not an
    // object, gives nullopt. Inside an accepted object a missing or wrongly typed member does not
    // fail the parse; it keeps its default.
    std::string error;
    Json j = engine::ParseBoundedJson(text, 8, &error);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warningf("{} ad configuration refused: {}", VuqControl::TAG,
                      error.empty() ? "not an object" : error);
        return std::nullopt;
    }
    AdvertParams p;
    Read(j, "advertSwitch", p.advertSwitch);
    Read(j, "ip", p.ip);
    {
        const Json& s = Part(j, "adSwitch");
        auto& a = p.adSwitch;
        ReadCommon(s, a);
        Read(s, "bannerSwitch", a.bannerSwitch);
        Read(s, "intersSwitch", a.intersSwitch);
        Read(s, "splashSwitch", a.splashSwitch);
        Read(s, "videoSwitch", a.videoSwitch);
        Read(s, "nativeBannerSwitch", a.nativeBannerSwitch);
        Read(s, "nativeIntersSwitch", a.nativeIntersSwitch);
        Read(s, "nativeBigSwitch", a.nativeBigSwitch);
        Read(s, "intersVideoSwitch", a.intersVideoSwitch);
        Read(s, "floatSwitch", a.floatSwitch);
        Read(s, "disableRealnameSwitch", a.disableRealnameSwitch);
        Read(s, "jumpRealnameSwitch", a.jumpRealnameSwitch);
        Read(s, "rebootSkipLoginSwitch", a.rebootSkipLoginSwitch);
        Read(s, "nativeLucencyAdvertSwitch", a.nativeLucencyAdvertSwitch);
        Read(s, "nativeSplashSwitch", a.nativeSplashSwitch);
        Read(s, "customSwitch", a.customSwitch);
    }
    {
        const Json& s = Part(j, "adBannerControl");
        auto& a = p.adBannerControl;
        ReadCommon(s, a);
        Read(s, "refreshRate", a.refreshRate);
        Read(s, "loadIntervalTime", a.loadIntervalTime);
        Read(s, "priority", a.priority);
        Read(s, "maxCloseNum", a.maxCloseNum);
    }
    {
        const Json& s = Part(j, "adIntersControl");
        auto& a = p.adIntersControl;
        ReadCommon(s, a);
        Read(s, "startNum", a.startNum);
        Read(s, "intervalNum", a.intervalNum);
        Read(s, "intervalTime", a.intervalTime);
    }
    {
        const Json& s = Part(j, "adIncentiveVideoControl");
        auto& a = p.adIncentiveVideoControl;
        ReadCommon(s, a);
        Read(s, "enableSwitch", a.enableSwitch);
        Read(s, "startNum", a.startNum);
        Read(s, "intervalTime", a.intervalTime);
        Read(s, "limitNum", a.limitNum);
    }
    {
        const Json& s = Part(j, "adCombineControl");
        auto& a = p.adCombineControl;
        ReadCommon(s, a);
        Read(s, "enableSwitch", a.enableSwitch);
        Read(s, "intersRatio", a.intersRatio);
        Read(s, "nativeIntersRatio", a.nativeIntersRatio);
        Read(s, "intersVideoRatio", a.intersVideoRatio);
        Read(s, "splashAdvertRatio", a.splashAdvertRatio);
        Read(s, "incentiveVideoRatio", a.incentiveVideoRatio);
    }
    {
        const Json& s = Part(j, "adCombineDelayed");
        auto& a = p.adCombineDelayed;
        ReadCommon(s, a);
        Read(s, "delayedSwitch", a.delayedSwitch);
        Read(s, "ejectionTime", a.ejectionTime);
        Read(s, "ejectionInterval", a.ejectionInterval);
        Read(s, "ejectionEndTime", a.ejectionEndTime);
    }
    // This part is kept as JSON text instead of being read member by member; anything but an
    // object leaves the default.
    if (auto it = j.find("adDynamicNativeInters"); it != j.end() && it->is_object())
        p.adDynamicNativeInters = it->dump();
    {
        const Json& s = Part(j, "adInoutControlEntity");
        auto& a = p.adInoutControlEntity;
        ReadCommon(s, a);
        Read(s, "enableSwitch", a.enableSwitch);
        Read(s, "popupType", a.popupType);
        Read(s, "intervalNum", a.intervalNum);
        Read(s, "intervalTime", a.intervalTime);
    }
    {
        const Json& s = Part(j, "adReturnKeyControl");
        Read(s, "returnKeySwitch", p.adReturnKeyControl.returnKeySwitch);
        Read(s, "returnProbability", p.adReturnKeyControl.returnProbability);
        Read(s, "popupType", p.adReturnKeyControl.popupType);
    }
    {
        const Json& s = Part(j, "adVirtualKeyControl");
        Read(s, "virtualKeySwitch", p.adVirtualKeyControl.virtualKeySwitch);
        Read(s, "virtualProbability", p.adVirtualKeyControl.virtualProbability);
    }
    {
        const Json& s = Part(j, "advertIdMini");
        auto& a = p.advertIdMini;
        Read(s, "enableSwitch", a.enableSwitch);
        Read(s, "bannerAdvertId", a.bannerAdvertId);
        Read(s, "intersAdvertId", a.intersAdvertId);
        Read(s, "incentiveVideoAdvertId", a.incentiveVideoAdvertId);
        Read(s, "nativeBannerAdvertId", a.nativeBannerAdvertId);
        Read(s, "nativeIntersAdvertId", a.nativeIntersAdvertId);
        Read(s, "nativeBigPictureAdvertId", a.nativeBigPictureAdvertId);
        Read(s, "floatIconAdvertId", a.floatIconAdvertId);
    }
    return p;
}

// ---------------------------------------------------------------- control

VuqControl& VuqControl::Instance() {
    static VuqControl control;
    return control;
}

void VuqControl::ResetForTests() {
    // Assigns over the one instance, so references to it stay valid while its configuration,
    // receiver and platform go back to their defaults.
    Instance() = VuqControl{};
}

// Splits at kIdSeparator, trims spaces from both ends of each piece and drops empty pieces, so
// doubled or trailing separators do no harm. An empty text gives an empty list.
std::vector<std::string> VuqControl::SplitIds(std::string_view ids) {
    std::vector<std::string> out;
    size_t start = 0;
    // `<=` lets an empty last piece through, which is then dropped. After the last piece `end` is
    // the text's size, so `start` becomes size + 1 and the loop ends.
    while (start <= ids.size()) {
        size_t end = ids.find(kIdSeparator, start);
        if (end == std::string_view::npos) end = ids.size();
        std::string_view id = ids.substr(start, end - start);
        while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
        if (!id.empty()) out.emplace_back(id);
        start = end + 1;
    }
    return out;
}

// Replaces the configuration and all id lists. Ad components made earlier keep the lists they
// copied in Init, so a new configuration reaches only components added afterwards.
void VuqControl::Apply(const AdvertParams& config) {
    params = config;
    const auto& ids = config.advertIdMini;
    bannerAdvertId = SplitIds(ids.bannerAdvertId);
    intersAdvertId = SplitIds(ids.intersAdvertId);
    incentiveVideoAdvertId = SplitIds(ids.incentiveVideoAdvertId);
    nativeBannerAdvertId = SplitIds(ids.nativeBannerAdvertId);
    nativeIntersAdvertId = SplitIds(ids.nativeIntersAdvertId);
    nativeBigPictureAdvertId = SplitIds(ids.nativeBigPictureAdvertId);
    floatIconAdvertId = SplitIds(ids.floatIconAdvertId);
}

VuqAdInterface* VuqControl::AddAdInterface(engine::GameObject* host, int adtype) {
    if (!host) return nullptr;
    auto* ad = host->AddComponent<VuqAdInterface>();
    // The ids are copied and the first load is requested here, so a configuration applied after
    // this call comes too late for the component.
    ad->Init(adtype);
    return ad;
}

// Builds one result record and hands it to the receiver that matches the ad type. A type without a
// case, or a receiver that is not set, skips that step, but the analytics hook is still told.
void VuqControl::AdCallback(const std::string& id, int adStatus, int adType) {
    AdParams p;
    p.platform = "weixin";
    p.adCode = id;
    p.adSource = std::to_string(adType);
    p.adType = adType;
    p.adStatus = adStatus;
    if (receiver) {
        std::function<void(const AdParams&)>* to = nullptr;
        switch (adType) {
            case AdParams::AD_TYPE_SPLASH:
                to = &receiver->OnSplashResult;
                break;
            case AdParams::AD_TYPE_BANNER:
                // Closed banners are counted only while a receiver is attached, but even if its
                // OnBannerResult is empty.
                if (adStatus == AdParams::AD_CLOSE) ++bannerCloseNum;
                to = &receiver->OnBannerResult;
                break;
            case AdParams::AD_TYPE_INTERSTITIAL:
                to = &receiver->OnIntersResult;
                break;
            case AdParams::AD_TYPE_VIDEO:
                to = &receiver->OnVideoResult;
                break;
            case AdParams::AD_TYPE_NATIVEBIG:
                to = &receiver->OnNativeResult;
                break;
            case AdParams::AD_TYPE_FLOAT_ICON:
                to = &receiver->OnFloatIconResult;
                break;
            case AdParams::AD_TYPE_NATIVE_LUCENCY:
                to = &receiver->OnNativeLucencyResult;
                break;
            default:
                break;
        }
        // The outer test covers ad types without a case, the inner one a receiver function that
        // was never filled; calling an empty std::function would throw.
        if (to && *to) (*to)(p);
    }
    if (MiniGameManager::analytics)
        MiniGameManager::analytics("ad", p.adCode, std::to_string(adStatus));
}

void VuqControl::RewardCallBack(const std::string& code) {
    if (receiver && receiver->OnRewardVideo) receiver->OnRewardVideo(code);
}

// ---------------------------------------------------------------- one ad kind

void VuqAdInterface::Init(int type) {
    adtype = type;
    const VuqControl& c = VuqControl::Instance();
    bannerAdvertId = c.bannerAdvertId;
    intersAdvertId = c.intersAdvertId;
    incentiveVideoAdvertId = c.incentiveVideoAdvertId;
    nativeBannerAdvertId = c.nativeBannerAdvertId;
    nativeIntersAdvertId = c.nativeIntersAdvertId;
    nativeBigPictureAdvertId = c.nativeBigPictureAdvertId;
    floatIconAdvertId = c.floatIconAdvertId;
    loadAD(type);
    StartCoroutine(ReloadRoutine());
}

engine::Routine VuqAdInterface::ReloadRoutine() {
    // Never ends by itself. Rounds in which an ad is already loaded, or too many loads have
    // failed, return early in loadAD; the loop still goes on, so loading resumes once OnShowResult
    // or OnClose clears the failure count.
    while (true) {
        co_await engine::WaitForSecondsRealtime(kReloadSeconds);
        loadAD(adtype);
    }
}

const std::vector<std::string>& VuqAdInterface::IdsOf(int type) const {
    static const std::vector<std::string> none;
    switch (type) {
        case kBanner:
            return bannerAdvertId;
        case kInters:
            return intersAdvertId;
        case kVideo:
        // Both video kinds share one list; loadAD sets them apart by the position it picks.
        case kVideoNext:
            return incentiveVideoAdvertId;
        case kNativeBig:
            return nativeBigPictureAdvertId;
        case kFloatIcon:
            return floatIconAdvertId;
        case kNativeBanner:
            return nativeBannerAdvertId;
        case kNativeInters:
            return nativeIntersAdvertId;
        default:
            return none;
    }
}

// Requests the next ad id of the list in turn. It does not set isload, which follows from
// OnLoadResult, so a further call before that report requests again with the following id.
void VuqAdInterface::loadAD(int type) {
    // Because of the `>`, loading stops only after kMaxFailures + 1 failures in a row.
    if (isload || failnum > kMaxFailures) return;
    const auto& ids = IdsOf(type);
    if (!ids.empty()) {
        const size_t n = ids.size();
        size_t at = static_cast<size_t>(nextnum) % n;
        // Takes the id after the one kVideo would get at the same count, wrapping at the end. With
        // three ids and nextnum 4, kVideo picks index 1 and kVideoNext index 2; with nextnum 5
        // they pick 2 and 0. With a single id both get the same one.
        if (type == kVideoNext) at = (at + 1) % n;
        // The chosen id is stored even when no platform is set, in which case nothing is
        // requested.
        adid = ids[at];
        if (VuqAdPlatform* platform = VuqControl::Instance().platform) platform->LoadAd(type, adid);
    }
    // Advances even if the list is empty or no platform is set, so the turn depends on the number
    // of attempts, not on successful loads.
    ++nextnum;
}

void VuqAdInterface::OnLoadResult(bool success) {
    isload = success;
    failnum = success ? 0 : failnum + 1;
    // Tests for equality so that the stop is logged once, at the failure that crosses the limit,
    // and not again for later ones.
    if (failnum == kMaxFailures + 1) Log::Warningf("{} kind {} stops loading", TAG, adtype);
}

void VuqAdInterface::OnShowResult(bool shown) {
    isShow = shown;
    // Cleared even when the ad was not shown, which lets a component that had stopped loading try
    // again.
    failnum = 0;
}

void VuqAdInterface::OnClose() {
    failnum = 0;
    // Has to be cleared, like failnum, before loadAD, which would otherwise return at once. The
    // replacement is then requested right away instead of at the next reload round.
    isload = false;
    isShow = false;
    loadAD(adtype);
}

}  // namespace game
