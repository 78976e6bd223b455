#pragma once
// The popups around the weekly event screen: the event's info (mode and the
// weekly start and end in the player's time and language), the rewards a
// run reached and did not claim (granted on Claim, once the server agrees),
// and the notice that the event needs a newer version of the game.
#include <memory>
#include <string>
#include <vector>

#include "core/backend_protocol.h"
#include "core/game_types.h"
#include "engine/datetime.h"
#include "engine/localization.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
class LocalizedText;
class Sprite;
}  // namespace engine

namespace game {

// How a language writes a short day name ("ddd") and a short time ("t").
struct EventDateCulture {
    std::string code;               // the language's code; "" for the invariant one
    std::vector<std::string> days;  // Sunday first
    bool twelveHour = false;        // "h:mm AM" rather than "HH:mm"
    bool padHour = true;            // "07:00" rather than "7:00" (24-hour forms)

    static const EventDateCulture& Invariant();
    // The culture of that language code, or none.
    static const EventDateCulture* Find(std::string_view code);
    // "ddd t" of a local date-time.
    std::string Format(engine::DateTime local) const;
};

class EventInfoPopup : public MenuBase<EventInfoPopup> {
  public:
    // The named parameters of the popup's texts.
    engine::LocalizationParams textParams;
    std::vector<engine::Ref<engine::LocalizedText>> texts;

    void OnEnable() override;
    static engine::Routine InitializationRoutine(EventInfoPopup* self);

    // The culture the dates are written in: the current language's when it
    // has one and "EventInfo" is translated, else the invariant one.
    static const EventDateCulture& ChosenCulture();
    // The weekly event's end and start (UTC): the client's, or the last
    // Monday (end) and Thursday (start) at 07:00 two and three weeks back.
    static engine::DateTime EndMoment();
    static engine::DateTime StartMoment();
    void Apply();
};

class Variables;

// The chest picture of a rarity: the configuration's, else our own.
std::shared_ptr<engine::Sprite> ChestPicture(const Variables& config, Rarity rarity);

// One box of the unclaimed-rewards popup: the sum of the coins, the gems or
// the chests (by rarity) of one track.
class EventEndRewards : public engine::Component {
  public:
    engine::Ref<engine::GameObject> animateFrom;
    std::vector<engine::Ref<engine::GameObject>> countIndicators;
    std::vector<engine::Ref<engine::Label>> amountText;
    engine::Ref<engine::Image> chestImage;
    RewardType Type = RewardType::Coin;
    int BannerCount = 0;
    int TotalAmount = 0;
    int TotalCommonAmount = 0, TotalRareAmount = 0, TotalEpicAmount = 0;

    void Reset();
    void AddReward(const EventProgressReward& reward);
    void SetValues();
    void SetChestValues();
    bool IsChestBox() const { return Type == RewardType::Chest; }
    int ChestCount() const { return TotalCommonAmount + TotalRareAmount + TotalEpicAmount; }
    // Where granted currency flies from (screen pixels).
    engine::Vector3 FlightStart() const;
};

class UnclaimedRewardsPopup : public MenuBase<UnclaimedRewardsPopup> {
  public:
    engine::Ref<EventEndRewards> normalCoinRewards, normalGemRewards, normalChestRewards,
        vipCoinRewards, vipGemRewards, vipChestRewards;
    engine::Ref<engine::GameObject> nonVipContainer, vipContainer;
    engine::Ref<engine::Button> claimNormalButton, claimVipButton, subscribeButton;

    // The amount each flying icon carries: gems one each (`perIcon` 1),
    // coins amount / 40 (subscriber) or / 20 (normal); 0 flies none.
    static int FlightStack(int amount, int perIcon) { return perIcon <= 1 ? 1 : amount / perIcon; }

    void SetRewards(const std::vector<EventProgressReward>& normal,
                    const std::vector<EventProgressReward>& vip);
    void Claim();
    // The server's answer to the claim.
    void OnClaimed(const BackendResponse& response);

    void Start() override;
    void OnEnter() override;

  private:
    void SetClaimInteractable(bool on);
    bool started_ = false;
    bool claiming_ = false;
};

class VersionUpdatePopup : public MenuBase<VersionUpdatePopup> {
  public:
    engine::Ref<engine::Label> deviceVersionText, serverVersionText;
    engine::Ref<engine::Button> updateLink;
    std::string androidStoreUrl, iosStoreUrl;

    void Start() override;

  private:
    bool started_ = false;
};

EventInfoPopup* BuildEventInfoPopup(engine::UiNode container);
UnclaimedRewardsPopup* BuildUnclaimedRewardsPopup(engine::UiNode container);
VersionUpdatePopup* BuildVersionUpdatePopup(engine::UiNode container);

}  // namespace game
