#pragma once
// The second SDK's route for mini-game platforms. MiniGameManager stands in
// the place of the Android interface and forwards every operation to an
// inner interface chosen by class name; the platforms' own interfaces are
// not part of this game, so unless one is registered the inner interface
// is the inert default. The Vuq module loads each ad kind on the platform,
// retrying every 5 s, and passes the platform's ad reports to the receivers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "sdk/zub_sdk_interface.h"

namespace game {

// Answers "not available" to everything.
class ZubSDKInterfaceDefault final : public ZubSDKInterface {
  public:
    std::string_view ClassName() const override { return "ZubSDKInterfaceDefault"; }
};

class MiniGameManager final : public ZubSDKInterface {
  public:
    using Maker = std::function<std::unique_ptr<ZubSDKInterface>()>;
    static constexpr const char* kVersionLine = "MiniGameManager.........1.0.4";

    // Made from GameSetting: "WXInterfaceMini" on WeiXin, "TiTokInterfaceMini"
    // on TiKTok, else the default.
    MiniGameManager();
    std::string_view ClassName() const override { return "MiniGameManager"; }
    ZubSDKInterface& inner() { return *inner_; }

    // The platform interfaces this build knows, by class name (a closed
    // list: nothing is loaded by name). Empty unless a platform registers.
    static void RegisterInterface(const std::string& className, Maker make);
    static void ClearInterfacesForTests();
    // What the mini-game SDK's configuration says.
    static inline int channelValue = 0;
    static inline bool singleGame = false;
    // The second SDK's analytics: event, registration and user-property
    // reports (unset, they are logged).
    static inline std::function<void(std::string_view kind, const std::string& name,
                                     const std::string& data)>
        analytics;

    void UmCustomEvent(const std::string& eventId, const std::string& data) override;
    void UmRegisterEvent(const std::string& eventName) override;
    void setUserProperty(const std::string& json) override;
    int requestChannelValue() override { return channelValue; }
    bool isSingleGame() override { return singleGame; }
    bool getCustomSwitch() override;
    int64_t getNewTime() override;

    void Login() override { inner_->Login(); }
    void Logout() override { inner_->Logout(); }
    void switchAccount() override { inner_->switchAccount(); }
    void submitExtraData(const ZUBUserExtraData& data) override { inner_->submitExtraData(data); }
    void Exit() override { inner_->Exit(); }
    void Pay(const ZUBPayParams* params) override { inner_->Pay(params); }
    void SetPropDeliveredComplete(const std::string& orderId) override {
        inner_->SetPropDeliveredComplete(orderId);
    }
    void Gift(const std::string& code) override { inner_->Gift(code); }
    void ShowSplash() override { inner_->ShowSplash(); }
    void ShowBanner(const std::string& msg) override { inner_->ShowBanner(msg); }
    void HideBanner() override { inner_->HideBanner(); }
    bool getIntersFlag() override { return inner_->getIntersFlag(); }
    void ShowInters() override { inner_->ShowInters(); }
    bool getVideoFlag() override { return inner_->getVideoFlag(); }
    void ShowReward() override { inner_->ShowReward(); }
    bool getHiddenVideoFlag() override { return inner_->getHiddenVideoFlag(); }
    void ShowHiddenVideo() override { inner_->ShowHiddenVideo(); }
    bool getBigNativeFlag() override { return inner_->getBigNativeFlag(); }
    void showBigNative() override { inner_->showBigNative(); }
    void hideBigNative() override { inner_->hideBigNative(); }
    bool getFloatIconFlag() override { return inner_->getFloatIconFlag(); }
    void ShowFloatIcon(float x, float y) override { inner_->ShowFloatIcon(x, y); }
    void HideFloatIcon() override { inner_->HideFloatIcon(); }
    bool getNativeLucencyFlag() override { return inner_->getNativeLucencyFlag(); }
    void ShowNativeLucency(float x, float y) override { inner_->ShowNativeLucency(x, y); }
    void HideNativeLucency() override { inner_->HideNativeLucency(); }
    void CentermutualPush(int value) override { inner_->CentermutualPush(value); }
    void CrossPushAction(int type) override { inner_->CrossPushAction(type); }
    void setGameArchive(const std::string& version, const std::string& data) override {
        inner_->setGameArchive(version, data);
    }
    void getGameArchive(const std::string& version) override { inner_->getGameArchive(version); }
    void ClearGameArchive(const std::string& version) override {
        inner_->ClearGameArchive(version);
    }
    void showProtocol() override { inner_->showProtocol(); }
    void showUserAgreement() override { inner_->showUserAgreement(); }
    void getGameObbRes(const std::string& version) override { inner_->getGameObbRes(version); }
    void getBlockedWords(const std::string& words) override { inner_->getBlockedWords(words); }
    void Openforum() override { inner_->Openforum(); }
    void OpenMoreGame() override { inner_->OpenMoreGame(); }
    bool isSupportExit() override { return inner_->isSupportExit(); }
    void setVibrator(int milliseconds) override { inner_->setVibrator(milliseconds); }
    void ShowAchievementUI() override { inner_->ShowAchievementUI(); }
    void SetAchievementProgress() override { inner_->SetAchievementProgress(); }
    void HideAchievementUI() override { inner_->HideAchievementUI(); }
    void ShowLeaderboards() override { inner_->ShowLeaderboards(); }
    void SetLeaderboardsProgress() override { inner_->SetLeaderboardsProgress(); }
    void HideLeaderboards() override { inner_->HideLeaderboards(); }
    void Rate() override { inner_->Rate(); }
    void CopyCommentContent() override { inner_->CopyCommentContent(); }
    void GameCenter() override { inner_->GameCenter(); }
    void CreateShortcut() override { inner_->CreateShortcut(); }
    void FollowUserProfile() override { inner_->FollowUserProfile(); }
    void showGridGame() override { inner_->showGridGame(); }
    void hideGridGame() override { inner_->hideGridGame(); }

  private:
    void RouteReceivers();
    std::unique_ptr<ZubSDKInterface> inner_;
};

// The ad configuration the platform's remote service sends.
struct AdvertParams {
    struct Common {
        int id = 0;
        std::string channelId;
        int configType = 0;
        std::string configTypeValue;
    };
    struct AdSwitch : Common {
        bool bannerSwitch = false, intersSwitch = false, splashSwitch = false, videoSwitch = false,
             nativeBannerSwitch = false, nativeIntersSwitch = false, nativeBigSwitch = false,
             intersVideoSwitch = false, floatSwitch = false, disableRealnameSwitch = false,
             jumpRealnameSwitch = false, rebootSkipLoginSwitch = false,
             nativeLucencyAdvertSwitch = false, nativeSplashSwitch = false, customSwitch = false;
    };
    struct BannerControl : Common {
        int refreshRate = 0, loadIntervalTime = 0, priority = 0, maxCloseNum = 0;
    };
    struct IntersControl : Common {
        int startNum = 0, intervalNum = 0, intervalTime = 0;
    };
    struct IncentiveVideoControl : Common {
        bool enableSwitch = false;
        int startNum = 0, intervalTime = 0, limitNum = 0;
    };
    struct CombineControl : Common {
        bool enableSwitch = false;
        int intersRatio = 0, nativeIntersRatio = 0, intersVideoRatio = 0, splashAdvertRatio = 0,
            incentiveVideoRatio = 0;
    };
    struct CombineDelayed : Common {
        bool delayedSwitch = false;
        int ejectionTime = 0, ejectionInterval = 0, ejectionEndTime = 0;
    };
    struct InoutControl : Common {
        bool enableSwitch = false;
        int popupType = 0, intervalNum = 0, intervalTime = 0;
        std::vector<int> ratios;  // the five ratios, in the service's order
    };
    struct ReturnKeyControl {
        bool returnKeySwitch = false;
        int returnProbability = 0, popupType = 0;
    };
    struct VirtualKeyControl {
        bool virtualKeySwitch = false;
        int virtualProbability = 0;
    };
    struct AdvertIdMini {
        bool enableSwitch = false;
        std::string bannerAdvertId, intersAdvertId, incentiveVideoAdvertId, nativeBannerAdvertId,
            nativeIntersAdvertId, nativeBigPictureAdvertId, floatIconAdvertId;
    };

    bool advertSwitch = false;
    std::string ip;
    AdSwitch adSwitch;
    BannerControl adBannerControl;
    IntersControl adIntersControl;
    IncentiveVideoControl adIncentiveVideoControl;
    CombineControl adCombineControl;
    CombineDelayed adCombineDelayed;
    // The native paster, interstitial, translucent and splash settings, kept
    // as sent: nothing in this game reads them.
    std::string adDynamicNativeInters;
    InoutControl adInoutControlEntity;
    ReturnKeyControl adReturnKeyControl;
    VirtualKeyControl adVirtualKeyControl;
    AdvertIdMini advertIdMini;

    // Reads the service's JSON text; fields that are missing or of another
    // type keep their start values. Empty when the text is not an object.
    static std::optional<AdvertParams> FromJson(std::string_view text);
};

// What loads ads on the mini-game platform (the platform's side).
class VuqAdPlatform {
  public:
    virtual ~VuqAdPlatform() = default;
    virtual void LoadAd(int adtype, const std::string& unitId) = 0;
};

class VuqAdInterface;

// The module's single instance: the remote configuration, the ad-unit lists
// and the report routing.
class VuqControl {
  public:
    static constexpr const char* TAG = "ZUBSDK-Mini-Vuq:";
    // Between the ids of one list in the configuration.
    static constexpr char kIdSeparator = ',';

    static VuqControl& Instance();
    static void ResetForTests();

    AdvertParams params;
    std::vector<std::string> bannerAdvertId, intersAdvertId, incentiveVideoAdvertId,
        nativeBannerAdvertId, nativeIntersAdvertId, nativeBigPictureAdvertId, floatIconAdvertId;
    int bannerCloseNum = 0;
    // The platform that loads; none: nothing is loaded.
    VuqAdPlatform* platform = nullptr;
    // Where the ad reports go (the manager's interface); none: dropped.
    ZubSDKInterface* receiver = nullptr;

    // Takes a configuration and splits its id lists.
    void Apply(const AdvertParams& config);
    static std::vector<std::string> SplitIds(std::string_view ids);

    // One ad kind's loader on `host`: loads now and every 5 s after.
    VuqAdInterface* AddAdInterface(engine::GameObject* host, int adtype);

    // The platform's report of an ad: to the receiver of its kind, then to
    // analytics.
    void AdCallback(const std::string& id, int adStatus, int adType);
    void RewardCallBack(const std::string& code);
};

class VuqAdInterface : public engine::Component {
  public:
    static constexpr const char* TAG = "ZUBSDK-Mini-AD:";
    static constexpr float kReloadSeconds = 5;
    static constexpr int kMaxFailures = 9;
    // Kinds.
    static constexpr int kBanner = 1, kInters = 2, kVideo = 3, kVideoNext = 4, kNativeBig = 5,
                         kFloatIcon = 6, kNativeBanner = 8, kNativeInters = 9;

    int adtype = 0;
    std::vector<std::string> bannerAdvertId, intersAdvertId, incentiveVideoAdvertId,
        nativeBannerAdvertId, nativeIntersAdvertId, nativeBigPictureAdvertId, floatIconAdvertId;
    bool isload = false;
    bool isShow = false;
    int failnum = 0;
    int nextnum = 0;
    std::string adid;

    // Copies the lists, loads once and then every 5 s for the rest of the run.
    void Init(int type);
    // Nothing while an ad is loaded or after more than 9 failures in a row.
    void loadAD(int type);
    void OnLoadResult(bool success);
    void OnShowResult(bool shown);
    void OnClose();

  private:
    const std::vector<std::string>& IdsOf(int type) const;
    engine::Routine ReloadRoutine();
};

}  // namespace game
