/*
 * Gives the game one manager object and passes its calls for login, payment, ads, archives and
 * analytics to a single interface object, picked on first use from the game settings. A call that
 * expects an answer first stores a lambda in the interface's matching slot and then starts the
 * request, so an answer that comes at once still finds its receiver. A slot holds one lambda, so a
 * newer request of the same kind takes over the answers. The interface belongs to an engine system
 * rather than to the manager.
 */
#include "sdk/zub_sdk_manager.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "sdk/game_setting.h"
#include "sdk/mini_game_manager.h"
#include "sdk/toast_mgr.h"
#include "sdk/zub_sdk_callback.h"
#include "sdk/zub_sdk_interface_android.h"
#include "sdk/zub_sdk_interface_no_ad.h"

namespace game {
namespace {

// The interface lives as long as the run (the engine).
struct ZubInterfaceHolder : engine::System {
    std::unique_ptr<ZubSDKInterface> iface;
    ~ZubInterfaceHolder() override {
        // The body runs before iface is destroyed, so the pointer that VuqControl may hold is
        // dropped while its target still exists. The comparison leaves a different receiver alone.
        if (VuqControl::Instance().receiver == iface.get())
            VuqControl::Instance().receiver = nullptr;
    }
};

engine::Ref<ZubSDKManager>& Current() {
    static engine::Ref<ZubSDKManager> instance;
    return instance;
}

// Runs the four ad actions by status, for answers of one ad kind only.
std::function<void(const AdParams&)> ByStatus(int kind, Action showSuccess, Action showFailed,
                                              Action clicked, Action closed) {
    // The copy capture lets the returned function outlive the Show call that built it. The kind is
    // compared first, so a banner answer that reaches the splash receiver runs nothing.
    return [=](const AdParams& p) {
        if (p.adType != kind) return;
        switch (p.adStatus) {
            case AdParams::AD_SHOW_SUCCESS:
                RunAction(showSuccess);
                break;
            case AdParams::AD_SHOW_FAILED:
                RunAction(showFailed);
                break;
            case AdParams::AD_CLICK:
                RunAction(clicked);
                break;
            case AdParams::AD_CLOSE:
                RunAction(closed);
                break;
            default:
                break;
        }
    };
}

}  // namespace

ZubSDKManager* ZubSDKManager::Instance() {
    if (!Current()) {
        auto* obj = engine::GameObject::Create("ZubSDKManager");
        Current() = obj->AddComponent<ZubSDKManager>();
        // Current() is already filled at this point, so anything reached from InitCallback that
        // asks for Instance() gets this object and does not start a second one.
        ZubSDKCallback::InitCallback();
        engine::GameObject::DontDestroyOnLoad(obj);
    }
    return Current().get();
}

ZubSDKInterface* ZubSDKManager::_zubSDKInterface() {
    auto& holder = engine::Engine::Current().GetSystem<ZubInterfaceHolder>();
    if (!holder.iface) {
        GameSetting* setting = GameSetting::Instance();
        // No-ad wins over TikTok: with both settings true the NoAd interface is made. With
        // neither, the Android interface is the fallback.
        if (setting->IsNoAd()) {
            holder.iface = std::make_unique<ZubSDKInterfaceNoAd>();
        } else if (setting->IsTiKTok()) {
            holder.iface = std::make_unique<MiniGameManager>();
            // Only this branch registers the interface with VuqControl. The receiver does not own
            // it, which is why the holder's destructor has to withdraw it.
            VuqControl::Instance().receiver = holder.iface.get();
        } else {
            holder.iface = std::make_unique<ZubSDKInterfaceAndroid>();
        }
    }
    engine::Log::Info("ZubSDKInterface:" + std::string(holder.iface->ClassName()));
    return holder.iface.get();
}

ZubSDKInterface* ZubSDKManager::ExistingInterface() {
    // Null comes back when there is no current engine, no holder yet, or no interface chosen in
    // the holder, so callers must check the result.
    engine::Engine* e = engine::Engine::TryCurrent();
    auto* holder = e ? e->FindSystem<ZubInterfaceHolder>() : nullptr;
    return holder ? holder->iface.get() : nullptr;
}

// --- Account ---

void ZubSDKManager::Login() {
    engine::Log::Infof("ZubSDK version:{}", kVersion);
    if (IsLogin) {
        engine::Log::Info("玩家已经登录");
        return;
    }
    _zubSDKInterface()->Login();
}

void ZubSDKManager::LogOut() {
    _zubSDKInterface()->Logout();
}

void ZubSDKManager::SwitchAccount() {
    if (IsLogin)
        _zubSDKInterface()->switchAccount();
    else
        engine::Log::Info("玩家未登录，请直接登录账号，无需切换账号");
}

void ZubSDKManager::submitExtraData(const ZUBUserExtraData& data) {
    _zubSDKInterface()->submitExtraData(data);
}

void ZubSDKManager::Exit() {
    _zubSDKInterface()->Exit();
}

void ZubSDKManager::Pay(const ZUBPayParams* params) {
    _zubSDKInterface()->Pay(params);
}

void ZubSDKManager::PayCall(const ZUBPayParams& params, ActionOf<const ZUBPayParams&> success,
                            ActionOf<const ZUBPayParams&> fail) {
    // The lambda keeps its own copy of params because the answer can come after the caller's
    // object is gone, and both actions receive that copy. The receiver must be in place before
    // Pay, or a result delivered during the call would go to the previous one.
    _zubSDKInterface()->OnPayResult = [params, success, fail](int code, const std::string&,
                                                              const std::string&) {
        if (code == 0)
            RunAction(success, params);
        else
            RunAction(fail, params);
    };
    Pay(&params);
}

void ZubSDKManager::SetPropDeliveredComplete(const std::string& orderId) {
    _zubSDKInterface()->SetPropDeliveredComplete(orderId);
}

void ZubSDKManager::GetGift(const std::string& code) {
    _zubSDKInterface()->Gift(code);
}

void ZubSDKManager::HidenBanner() {
    _zubSDKInterface()->HideBanner();
}
void ZubSDKManager::HidenBigNative() {
    _zubSDKInterface()->hideBigNative();
}
void ZubSDKManager::HidenFloatIcon() {
    _zubSDKInterface()->HideFloatIcon();
}
void ZubSDKManager::HideNativeLucency() {
    _zubSDKInterface()->HideNativeLucency();
}
void ZubSDKManager::OpenMoreGame() {
    _zubSDKInterface()->OpenMoreGame();
}
void ZubSDKManager::showProtocol() {
    _zubSDKInterface()->showProtocol();
}
void ZubSDKManager::showUserAgreement() {
    _zubSDKInterface()->showUserAgreement();
}
void ZubSDKManager::setOpenforum() {
    _zubSDKInterface()->Openforum();
}
void ZubSDKManager::setVibrator(int milliseconds) {
    _zubSDKInterface()->setVibrator(milliseconds);
}
void ZubSDKManager::CrossPushAction(int type) {
    _zubSDKInterface()->CrossPushAction(type);
}
void ZubSDKManager::SelectmutualPush() {
    _zubSDKInterface()->CentermutualPush(2);
}
void ZubSDKManager::CentermutualPush() {
    _zubSDKInterface()->CentermutualPush(1);
}
void ZubSDKManager::HiddenMutualPush() {
    _zubSDKInterface()->CentermutualPush(3);
}

// --- Flags ---

bool ZubSDKManager::IsVideoFlag() {
    return _zubSDKInterface()->getVideoFlag();
}
bool ZubSDKManager::IsInterFlag() {
    return _zubSDKInterface()->getIntersFlag();
}
bool ZubSDKManager::IsHiddenVideoFlag() {
    return _zubSDKInterface()->getHiddenVideoFlag();
}
bool ZubSDKManager::IsBigNativeFlag() {
    return _zubSDKInterface()->getBigNativeFlag();
}
bool ZubSDKManager::getFloatIconFlag() {
    return _zubSDKInterface()->getFloatIconFlag();
}
bool ZubSDKManager::getNativeLucencyFlag() {
    return _zubSDKInterface()->getNativeLucencyFlag();
}
bool ZubSDKManager::isSupportExit() {
    return _zubSDKInterface()->isSupportExit();
}
bool ZubSDKManager::isSingleGame() {
    return _zubSDKInterface()->isSingleGame();
}
bool ZubSDKManager::getCustomSwitch() {
    return _zubSDKInterface()->getCustomSwitch();
}
int ZubSDKManager::RequestChannelValue() {
    return _zubSDKInterface()->requestChannelValue();
}
int64_t ZubSDKManager::getNewTime() {
    return _zubSDKInterface()->getNewTime();
}

// --- Ads ---

void ZubSDKManager::ShowSplash(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                               Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    i->OnSplashResult = ByStatus(AdParams::AD_TYPE_SPLASH, onAdShowSuccess, onAdShowFailed,
                                 onAdClicked, OnAdClosed);
    i->ShowSplash();
}

void ZubSDKManager::ShowBanner(const std::string& msg, Action onAdShowSuccess,
                               Action onAdShowFailed, Action onAdClicked, Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    i->OnBannerResult = ByStatus(AdParams::AD_TYPE_BANNER, onAdShowSuccess, onAdShowFailed,
                                 onAdClicked, OnAdClosed);
    i->ShowBanner(msg);
}

void ZubSDKManager::ShowInters(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                               Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    // The receiver is replaced even when no ad turns out to be ready. In that case the failed
    // action runs at once, inside this call, and nothing is shown. Big native, float icon and
    // lucency ads follow the same pattern with their own slot and flag.
    i->OnIntersResult = ByStatus(AdParams::AD_TYPE_INTERSTITIAL, onAdShowSuccess, onAdShowFailed,
                                 onAdClicked, OnAdClosed);
    if (IsInterFlag())
        i->ShowInters();
    else
        RunAction(onAdShowFailed);
}

void ZubSDKManager::ShowBigNative(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                                  Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    i->OnNativeResult = ByStatus(AdParams::AD_TYPE_NATIVEBIG, onAdShowSuccess, onAdShowFailed,
                                 onAdClicked, OnAdClosed);
    if (IsBigNativeFlag())
        i->showBigNative();
    else
        RunAction(onAdShowFailed);
}

void ZubSDKManager::ShowFloatIcon(float x, float y, Action onAdShowSuccess, Action onAdShowFailed,
                                  Action onAdClicked, Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    i->OnFloatIconResult = ByStatus(AdParams::AD_TYPE_FLOAT_ICON, onAdShowSuccess, onAdShowFailed,
                                    onAdClicked, OnAdClosed);
    if (getFloatIconFlag())
        i->ShowFloatIcon(x, y);
    else
        RunAction(onAdShowFailed);
}

void ZubSDKManager::ShowNativeLucency(float x, float y, Action onAdShowSuccess,
                                      Action onAdShowFailed, Action onAdClicked,
                                      Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    i->OnNativeLucencyResult = ByStatus(AdParams::AD_TYPE_NATIVE_LUCENCY, onAdShowSuccess,
                                        onAdShowFailed, onAdClicked, OnAdClosed);
    if (getNativeLucencyFlag())
        i->ShowNativeLucency(x, y);
    else
        RunAction(onAdShowFailed);
}

// Both kinds of rewarded video end here and share the same two slots, so starting one takes the
// answers away from the other. The hidden argument just picks which interface call starts the
// show.
void ZubSDKManager::ShowVideoKind(bool hidden, bool ready, Action success, Action fail,
                                  Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                                  Action OnAdClosed) {
    auto* i = _zubSDKInterface();
    // One show, one answer: the reward answer and a failed show both end the
    // pause, and only the first of them reaches the game.
    struct Pending {
        bool paused = false;
        bool answered = false;
    };
    // Both lambdas need the same two flags after this method has returned, hence the shared
    // pointer: with separate copies, an answer noted in one would be unseen by the other. A fresh
    // object per call keeps one show's state apart from the next.
    auto pending = std::make_shared<Pending>();
    i->OnVideoResult = [=](const AdParams& p) {
        if (p.adType != AdParams::AD_TYPE_VIDEO) return;
        switch (p.adStatus) {
            case AdParams::AD_SHOW_SUCCESS:
                RunAction(onAdShowSuccess);
                break;
            case AdParams::AD_SHOW_FAILED:
                RunAction(onAdShowFailed);
                // When no video was started, paused is false and fail has already run below, so a
                // stray failed answer must not run it again. The answered flag covers a failure
                // that follows the reward answer. Time is restored before fail runs, while
                // onAdShowFailed above comes before that.
                if (pending->paused && !pending->answered) {
                    pending->answered = true;
                    engine::Time::SetTimeScale(1);
                    RunAction(fail);
                }
                break;
            case AdParams::AD_CLICK:
                RunAction(onAdClicked);
                break;
            case AdParams::AD_CLOSE:
                RunAction(OnAdClosed);
                break;
            default:
                break;
        }
    };
    i->OnRewardVideo = [=](const std::string& code) {
        // Code "1" runs success and "0" runs fail, once per show. With another code, such as "2",
        // neither runs and answered stays false, so a later failed show can still end the request
        // with fail.
        if (!pending->answered && (code == "1" || code == "0")) {
            pending->answered = true;
            RunAction(code == "1" ? success : fail);
        }
        // This sits outside the check, so a repeated or unknown code also lets time run again. It
        // comes after the action, so a time scale set by success or fail is replaced by 1.
        engine::Time::SetTimeScale(1);
    };
    if (ready) {
        // The flag and the stopped clock must come before the show call: if the interface answers
        // inside it, a failure seen with paused still false would skip fail, and the scale would
        // then be set to 0 with no failure left to restore it.
        pending->paused = true;
        engine::Time::SetTimeScale(0);
        if (hidden)
            i->ShowHiddenVideo();
        else
            i->ShowReward();
        return;
    }
    // This path runs inside the call and leaves the time scale as it was, so a game already paused
    // for another reason stays paused.
    RunAction(onAdShowFailed);
    ToastMgr::Instance()->Show("暂时没有广告！", nullptr);
    RunAction(fail);
}

void ZubSDKManager::ShowReward(Action success, Action fail, Action onAdShowSuccess,
                               Action onAdShowFailed, Action onAdClicked, Action OnAdClosed) {
    ShowVideoKind(false, IsVideoFlag(), std::move(success), std::move(fail),
                  std::move(onAdShowSuccess), std::move(onAdShowFailed), std::move(onAdClicked),
                  std::move(OnAdClosed));
}

void ZubSDKManager::ShowHidenVideo(Action success, Action fail, Action onAdShowSuccess,
                                   Action onAdShowFailed, Action onAdClicked, Action OnAdClosed) {
    ShowVideoKind(true, IsHiddenVideoFlag(), std::move(success), std::move(fail),
                  std::move(onAdShowSuccess), std::move(onAdShowFailed), std::move(onAdClicked),
                  std::move(OnAdClosed));
}

// --- Archives, resources, words ---

void ZubSDKManager::SetGameArchive(const std::string& id, const std::string& data,
                                   ActionOf<std::string> callback) {
    auto* i = _zubSDKInterface();
    // Set, get and clear share this one slot, and the callback gets just the message. If a second
    // archive request starts before the first is answered, both answers go to the second callback.
    i->OnGameArchiveResult = [callback](const std::string& msg) { RunAction(callback, msg); };
    i->setGameArchive(id, data);
}

void ZubSDKManager::GetGameArchive(const std::string& id, ActionOf<std::string> callback) {
    auto* i = _zubSDKInterface();
    i->OnGameArchiveResult = [callback](const std::string& msg) { RunAction(callback, msg); };
    i->getGameArchive(id);
}

void ZubSDKManager::ClearGameArchive(const std::string& id, ActionOf<std::string> callback) {
    auto* i = _zubSDKInterface();
    i->OnGameArchiveResult = [callback](const std::string& msg) { RunAction(callback, msg); };
    i->ClearGameArchive(id);
}

void ZubSDKManager::getGameObbRes(const std::string& version, ActionOf<std::string> callback) {
    auto* i = _zubSDKInterface();
    i->OnResourceResult = [callback](const std::string& msg) { RunAction(callback, msg); };
    i->getGameObbRes(version);
}

void ZubSDKManager::GetBlockedWords(const std::string& text, ActionOf<bool, bool> callback) {
    auto* i = _zubSDKInterface();
    i->OnBlockedWordsResult = [callback](bool ok, bool contains) {
        RunAction(callback, ok, contains);
    };
    i->getBlockedWords(text.empty() ? "default" : text);
}

// --- Analytics ---

void ZubSDKManager::UmCustomeEvent(const std::string& eventId) {
    _zubSDKInterface()->UmCustomEvent(eventId, "");
}

void ZubSDKManager::UmCustomeEvents(const std::string& eventId, const std::string& label) {
    // The nested braces make an object with one member, since the inner pair starts with a string:
    // eventId "level" and label "3" give {"level":"3"}. The dump call escapes quotes and throws on
    // text that is not valid UTF-8.
    nlohmann::ordered_json data = {{eventId, label}};
    _zubSDKInterface()->UmCustomEvent(eventId, data.dump());
}

void ZubSDKManager::UmCustomeEventDictionary(const std::string& eventId,
                                             const std::map<std::string, std::string>& data) {
    // The map iterates by key and ordered_json keeps insertion order, so the text comes out sorted
    // by key: b=2 and a=1 give {"a":"1","b":"2"}. An empty map gives {}.
    nlohmann::ordered_json j(data);
    _zubSDKInterface()->UmCustomEvent(eventId, j.dump());
}

int ZubSDKManager::getWidth() {
    return engine::Screen::width();
}

int ZubSDKManager::getHeight() {
    return engine::Screen::height();
}

void ZubSDKManager::OnDestroy() {
    engine::Application::Quit();
}

}  // namespace game
