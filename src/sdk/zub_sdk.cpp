/*
 * Connects the game's SDK operations to the native layer, mostly through ZubSDKManager. Requests
 * go out through the manager, while login, account, gift and payment results come back through
 * receivers that OnCreate puts on the shared interface and the destructor takes off again.
 * OnCreate therefore has to run before any such result is expected. Ad events take another path:
 * each show call hands the manager actions that raise events on the ZeltoADListener handler for
 * that ad kind. User properties go straight to the interface, and analytics events through
 * activity_.
 */
#include "sdk/zub_sdk.h"

#include <fmt/format.h>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/native_bridge.h"
#include "engine/system_info.h"
#include "sdk/zelto_ad_listener.h"
#include "sdk/zelto_sdk.h"
#include "sdk/zub_records.h"
#include "sdk/zub_sdk_manager.h"

namespace game {
namespace {

// Used for log text only; any value other than Top reads as "Bottom".
const char* BannerName(BannerType type) {
    return type == BannerType::Top ? "Top" : "Bottom";
}

// The four raisers of a handler, as actions.
struct Raisers {
    Action showSuccess, showFail, clicked, closed;
};
// The actions hold a pointer to the handler, not a copy, so the handler must live until the
// manager has run the last of them. Subscribers added to it after the ad was requested are
// therefore reached as well.
Raisers RaisersOf(ADResultHandler& h) {
    ADResultHandler* p = &h;
    return {[p] { p->InvokeOnShowSuccess(); }, [p] { p->InvokeOnShowFail(); },
            [p] { p->InvokeOnAdClicked(); }, [p] { p->InvokeOnAdClosed(); }};
}

}  // namespace

// A failed call is only logged; the caller gets no result and cannot react to it. The log line
// names the method but leaves out the text passed to it.
void AndroidKilnPlayerInstance::Call(const std::string& methodName, const std::string& text) const {
    ZeltoSdk::Log("[AndroidKilnPlayerInstance] Call methodName:" + methodName);
    if (!engine::NativeBridge::Current().Call(methodName, text))
        engine::Log::Errorf("[AndroidKilnPlayerInstance] {} failed: no such method", methodName);
}

ZubSdk::~ZubSdk() {
    // The interface outlives this adapter within the run: leave no receiver
    // pointing at it.
    ZubSDKInterface* i = ZubSDKManager::ExistingInterface();
    // With no interface there are no receivers to take off.
    if (!i) return;
    // This list must match the receivers set in OnCreate. Six of the eight capture this, so one
    // left in place would call into a destroyed adapter.
    i->OnLoginSuccess = nullptr;
    i->OnLoginFail = nullptr;
    i->OnInitSDKSuccessful = nullptr;
    i->OnInitSDKFail = nullptr;
    i->OnSwitchAccount = nullptr;
    i->OnLoginOut = nullptr;
    i->OnRedeemResult = nullptr;
    i->OnPayResult = nullptr;
}

// Puts this adapter's receivers on the shared interface, replacing whatever was set there before.
// Each receiver passes its result to one of the On... methods below, except the two for
// initialisation.
void ZubSdk::OnCreate() {
    engine::Log::Info("[ZubSdk] OnCreate...");
    ZubSDKInterface* i = ZubSDKManager::_zubSDKInterface();
    i->OnLoginSuccess = [this](const std::string&) {
        engine::Log::Info("登录成功,进入游戏...");
        engine::Log::Info("Login successful, enter the game...");
        OnLoginResult(true);
    };
    i->OnLoginFail = [this] {
        engine::Log::Error("登录失败！");
        engine::Log::Error("Login failed!");
        OnLoginResult(false);
    };
    // The two initialisation receivers only log and do not capture this. InitSdk does not depend
    // on them: it runs its success callback at once.
    i->OnInitSDKSuccessful = [] {
        engine::Log::Info("初始化成功，登录游戏");
        engine::Log::Info("SDK Initialization succeeded. Login to the game");
    };
    i->OnInitSDKFail = [] {
        engine::Log::Error("SDK初始化失败！");
        engine::Log::Error("SDK initialization failed!");
    };
    // A switched account takes the same path as a login, so the role record is submitted again.
    // The login callbacks run only if a login is still waiting for its result.
    i->OnSwitchAccount = [this] {
        engine::Log::Error("切换账号成功！");
        engine::Log::Error("Account switching succeeded");
        OnLoginResult(true);
    };
    i->OnLoginOut = [this] {
        engine::Log::Error("登出账号成功！");
        engine::Log::Error("Account logout succeeded");
        OnLoginOut();
    };
    i->OnRedeemResult = [this](int propNumber, const std::string& propType,
                               const std::string& msg) {
        OnGiftCallBack(propNumber, propType, msg);
    };
    i->OnPayResult = [this](int code, const std::string& productId, const std::string& orderId) {
        OnPayCallback(code, productId, orderId);
    };
    engine::Log::Info("[ZubSdk] OnCreate Done!");
}

void ZubSdk::InitSdk(Action success, Action fail) {
    ZeltoSdk::Log("[ZubSdk] InitSdk 成功");
    RunAction(success);
}

void ZubSdk::Login(Action success, Action fail) {
    ZeltoSdk::Log("[ZubSdk] Login...");
    // The callbacks are stored before the manager is called, so that a result arriving during that
    // call already finds them.
    _loginSuccess = ActionHandler<>(std::move(success));
    _loginFail = ActionHandler<>(std::move(fail));
    ZubSDKManager::Instance()->Login();
    // Success is reported here without waiting for the native answer, so the caller's callback
    // runs before Login returns. OnLoginResult then clears both handlers, and a later native
    // answer finds them empty; if that answer is a success, the role record is sent once more.
    OnLoginResult(true);
}

// The common end of Login, the native login results and an account switch. On success the caller's
// callback runs first and the role record is submitted after it.
void ZubSdk::OnLoginResult(bool result) {
    if (result) {
        _loginSuccess.Invoke(true);
        // Only the role id varies, by device; the other values set here are fixed. The two role
        // times are not set, so builder() fills in the local time of this login.
        ZUBUserExtraData data = ZUBUserExtraDataBuilder()
                                    .dataType(2)
                                    .roleID(engine::SystemInfo::deviceUniqueIdentifier())
                                    .roleName("角色名称")
                                    .roleLevel("1")
                                    .serverID(12345)
                                    .serverName("1大区")
                                    .moneyNum(100)
                                    .vip("1")
                                    .roleGender(1)
                                    .professionID("123")
                                    .professionName("圣骑士")
                                    .power("123456789")
                                    .partyID("123")
                                    .partyName("宇宙无敌超级厉害帮")
                                    .builder();
        ZubSDKManager::Instance()->submitExtraData(data);
    } else {
        _loginFail.Invoke(true);
    }
    // Both handlers are cleared whatever the result, so a callback that was not used cannot run on
    // a later one.
    _loginSuccess.Clear();
    _loginFail.Clear();
}

// Ends the game on the two channels tested below; on other channels a logout is only logged.
void ZubSdk::OnLoginOut() {
    ZeltoSdk::Log("[ZubSdk] OnLoginOut");
    ChannelName channel = GetChannelName();
    if (channel == ChannelName::_4399_AD || channel == ChannelName::_4399) {
        ZeltoSdk::Log("[ZubSdk] _4399,_4399_AD 特殊处理，登出时杀掉游戏进程");
        // The native exit is requested first, where the channel supports it. Quit follows in
        // either case.
        if (IsSupportExitRetention()) Exit();
        engine::Application::Quit();
    }
}

void ZubSdk::OnGiftCallBack(int propNumber, const std::string& propType, const std::string& msg) {
    ZeltoSdk::Log(fmt::format("[ZubSdk] OnGiftCallBack propNumber:{} propType:{}  msg:{}",
                              propNumber, propType, msg));
    // Only the exact text "success" counts as a granted gift; "Success" or an empty message is
    // reported as false. The listener hears of failures too.
    if (SdkListener) SdkListener->InvokeOnGiftResult(msg == "success", propNumber, propType);
}

// Code 0 is a paid order and code 1 a failed one; any other code, such as 2, is dropped without a
// report or a log line.
void ZubSdk::OnPayCallback(int code, const std::string& productId, const std::string& orderId) {
    if (code == 0) {
        // With no listener the && stops at once and granted is false, so the order stays
        // unconfirmed. The listener must grant the goods before it returns true, because delivery
        // is confirmed straight afterwards.
        bool granted =
            SdkListener && SdkListener->InvokeOnPayResult(true, productId, orderId, "", "");
        // Confirming delivery of something nobody granted would lose the purchase.
        if (granted)
            ZubSDKManager::Instance()->SetPropDeliveredComplete(orderId);
        else
            engine::Log::Warning("[ZubSdk] a paid order was left unconfirmed: nothing granted it");
    } else if (code == 1) {
        if (SdkListener) SdkListener->InvokeOnPayResult(false, productId, orderId, "", "");
    }
}

// --- Ads ---

void ZubSdk::ShowVideo(std::string sceneName, Action success, Action fail) {
    ZeltoSdk::Log("[ZubSdk] ShowVideo sceneName：" + sceneName);
    Raisers r = RaisersOf(ZeltoADListener::VideoHandler());
    ZubSDKManager::Instance()->ShowReward(std::move(success), std::move(fail), r.showSuccess,
                                          r.showFail, r.clicked, r.closed);
}

bool ZubSdk::HasVideo() {
    bool flag = ZubSDKManager::Instance()->IsVideoFlag();
    ZeltoSdk::Log(fmt::format("[ZubSdk] HasVideo flag：{}", CsBool(flag)));
    return flag;
}

bool ZubSdk::HasInters() {
    bool flag = ZubSDKManager::Instance()->IsInterFlag();
    ZeltoSdk::Log(fmt::format("[ZubSdk] HasInters flag:{}", CsBool(flag)));
    return flag;
}

void ZubSdk::ShowInters(std::string scene, Action onClose) {
    ZeltoSdk::Log("[ZubSdk] ShowInters scene:" + scene);
    Raisers r = RaisersOf(ZeltoADListener::InterHandler());
    // Joins two receivers into the manager's single close action: the shared close event is raised
    // first, then the caller's onClose runs. The lambda keeps its own copies, as it runs after
    // this method's locals may be gone.
    Action closed = [raise = r.closed, onClose] {
        raise();
        RunAction(onClose);
    };
    ZubSDKManager::Instance()->ShowInters(r.showSuccess, r.showFail, r.clicked, closed);
}

void ZubSdk::ShowBanner(BannerType type) {
    ZeltoSdk::Log(fmt::format("[ZubSdk] ShowBanner arg：{}", BannerName(type)));
    Raisers r = RaisersOf(ZeltoADListener::BannerHandler());
    // The manager gets the enum's number as text, not the name from the log, so renumbering
    // BannerType would change what is sent.
    ZubSDKManager::Instance()->ShowBanner(std::to_string(static_cast<int>(type)), r.showSuccess,
                                          r.showFail, r.clicked, r.closed);
}

void ZubSdk::HideBanner() {
    ZeltoSdk::Log("[ZubSdk] HideBanner");
    ZubSDKManager::Instance()->HidenBanner();
}

bool ZubSdk::HasBigNative() {
    bool flag = ZubSDKManager::Instance()->IsBigNativeFlag();
    ZeltoSdk::Log(fmt::format("[ZubSdk] HasBigNative flag:{}", CsBool(flag)));
    return flag;
}

void ZubSdk::HideBigNative() {
    ZeltoSdk::Log("[ZubSdk] HideBigNative");
    ZubSDKManager::Instance()->HidenBigNative();
}

void ZubSdk::ShowBigNative(std::string scene) {
    ZeltoSdk::Log("[ZubSdk] ShowBigNative scene:" + scene);
    Raisers r = RaisersOf(ZeltoADListener::BigNativeHandler());
    // The scene appears only in the log; the manager is not told which scene asked.
    ZubSDKManager::Instance()->ShowBigNative(r.showSuccess, r.showFail, r.clicked, r.closed);
}

void ZubSdk::ShowFloatIconAd(float posX, float posY) {
    ZeltoSdk::Log(fmt::format("[ZubSdk] ShowFloatIconAd posX：{} posY:{}", posX, posY));
    Raisers r = RaisersOf(ZeltoADListener::FloatIconHandler());
    ZubSDKManager::Instance()->ShowFloatIcon(posX, posY, r.showSuccess, r.showFail, r.clicked,
                                             r.closed);
}

void ZubSdk::HideFloatIcon() {
    ZeltoSdk::Log("[ZubSdk] HideFloatIcon");
    ZubSDKManager::Instance()->HidenFloatIcon();
}

// --- Exit, channel, more games ---

bool ZubSdk::IsSupportExitRetention() {
    bool flag = ZubSDKManager::Instance()->isSupportExit();
    ZeltoSdk::Log(fmt::format("[ZubSdk] isSupportExit flag:{}", CsBool(flag)));
    return flag;
}

void ZubSdk::PopUpExitRetention() {
    ZeltoSdk::Log("[ZubSdk] PopUpExitRetention");
    ZubSDKManager::Instance()->Exit();
}

// A fixed answer, unlike IsSupportExitRetention, which asks the manager on each call.
bool ZubSdk::HasExit() {
    ZeltoSdk::Log("[ZubSdk] HasExit 返回true");
    return true;
}

// Makes the same manager call as PopUpExitRetention; the two differ only in their log line.
void ZubSdk::Exit() {
    ZeltoSdk::Log("[ZubSdk] Exit");
    ZubSDKManager::Instance()->Exit();
}

ChannelName ZubSdk::GetChannelName() {
    // The native number is cast directly, so the values of ChannelName are a contract with the
    // native side: renumbering them would change the channel checks in this class. The manager is
    // asked again on each call.
    auto name = static_cast<ChannelName>(ZubSDKManager::Instance()->RequestChannelValue());
    ZeltoSdk::Log("[ZubSdk] GetChannelName result:" + ToString(name));
    return name;
}

// True on any channel but the two listed, so a newly added channel has it by default. HasMoreGame
// works the other way round and is true on a single channel.
bool ZubSdk::HasGameCounsel() {
    ChannelName name = GetChannelName();
    return name != ChannelName::HuaWei_Sea && name != ChannelName::Honor_Sea;
}

bool ZubSdk::HasMoreGame() {
    bool flag = GetChannelName() == ChannelName::Oppo;
    ZeltoSdk::Log(fmt::format("[ZubSdk] HasMoreGame flag:{} ", CsBool(flag)));
    return flag;
}

// Makes no channel check of its own; HasMoreGame is the check for callers.
void ZubSdk::OpenMoreGame() {
    ZeltoSdk::Log("[ZubSdk] OpenMoreGame");
    ZubSDKManager::Instance()->OpenMoreGame();
}

bool ZubSdk::GetSpecialGameSwitch() {
    bool flag = ZubSDKManager::Instance()->getCustomSwitch();
    ZeltoSdk::Log(fmt::format("[ZubSdk] GetSpecialGameSwitch result：{}", CsBool(flag)));
    return flag;
}

// --- Pay, gift, analytics ---

void ZubSdk::Pay(int price, std::string productId, std::string productName,
                 std::string productDesc) {
    ZeltoSdk::Log(fmt::format("[ZubSdk] Pay price:{} productId:{} productName:{} productDesc:{}",
                              price, productId, productName, productDesc));
    // Extension and order id are not set and go out empty. Pay(600, "p1", ...) gives price 600,
    // productId "p1", serverId "1", roleId "1" and vip "0".
    ZUBPayParams params = ZUBPayParamsBuilder()
                              .price(price)
                              .productId(productId)
                              .productName(productName)
                              .productDesc(productDesc)
                              .builder();
    // params is a local, so the pointer is valid only until this method returns.
    ZubSDKManager::Instance()->Pay(&params);
}

bool ZubSdk::CanGift() {
    ZeltoSdk::Log("[ZubSdk] CanGift result:true");
    return true;
}

void ZubSdk::Gift(std::string code) {
    ZeltoSdk::Log("[ZubSdk] Gift giftCode:" + code);
    // The outcome comes back through the OnRedeemResult receiver and OnGiftCallBack, not from this
    // call.
    ZubSDKManager::Instance()->GetGift(code);
}

void ZubSdk::TrackUserProperty(KVItems items) {
    ZeltoSdk::Log("[ZubSdk] TrackUserProperty items:" + items.ToJson());
    // What is sent is the dictionary form of the items, while the log line shows ToJson; the two
    // come from different conversions.
    ZubSDKManager::_zubSDKInterface()->setUserProperty(items.ToTrackDictionaryData().dump());
}

void ZubSdk::Track(std::string eventName, KVItems items, EventLevel level) {
    ZeltoSdk::Log(fmt::format("[ZubSdk] Track eventName：{} items:{} level:{}", eventName,
                              items.ToJson(), static_cast<int>(level)));
    // Wraps the event in one JSON object with the level as a number, its keys in the order written
    // here. Texts must be valid UTF-8, since dump() throws on other bytes.
    nlohmann::ordered_json j = {{"eventName", eventName},
                                {"data", items.ToTrackDictionaryData()},
                                {"level", static_cast<int>(level)}};
    activity_.Call("ReportEvent", j.dump());
}

}  // namespace game
