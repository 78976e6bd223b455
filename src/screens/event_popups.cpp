/*
 * Serves the weekly event's info and end-of-run reward popups, plus a popup that opens the store
 * page. The info popup shows default times first, then replaces them once the event status request
 * has ended. For rewards, two lists are summed into six boxes, and a claim sends one request to
 * the backend. The grant happens only in the answer handler, which reads the totals still held in
 * those boxes, so they must stay unchanged between filling and answer. After the grant come the
 * save, the chest queue, the leaderboard and the refresh of the event menu.
 */
#include "screens/event_popups.h"

#include <algorithm>
#include <cstdio>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/backend_manager.h"
#include "online/event_run.h"
#include "screens/chest_popup.h"
#include "screens/event_menu.h"
#include "ui/menu_controller.h"
#include "ui/small_popups.h"

namespace game {

// Declared here at game scope because OnClaimed needs only the name. Inside the unnamed namespace
// below it would be a different class.
class LeaderboardPopup;

namespace {

using engine::DateTime;
using engine::TimeSpan;

void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// Flies a granted amount from a box to the top bar. With too small an
// amount for one icon nothing flies, and the counter is brought up to date
// at once instead.
void Fly(CurrencyType currency, int amount, const EventEndRewards* box, int perIcon) {
    // FlightStack turns the amount and the amount per icon into the size of the flight. The grant
    // has to be made before this call, because the zero case refreshes the top bar at once.
    const int stack = UnclaimedRewardsPopup::FlightStack(amount, perIcon);
    if (stack <= 0) {
        MenuController::UpdateTopMenu();
        return;
    }
    MenuController::AnimateCurrency(currency, amount, box ? box->FlightStart() : engine::Vector3{},
                                    stack);
}

}  // namespace

// Any rarity other than Epic or Rare takes the common picture, both by configured name and by
// fallback.
std::shared_ptr<engine::Sprite> ChestPicture(const Variables& config, Rarity rarity) {
    const std::string& named = rarity == Rarity::Epic   ? config.chestSpriteEpic
                               : rarity == Rarity::Rare ? config.chestSpriteRare
                                                        : config.chestSpriteCommon;
    // The configuration names the picture; our own art stands in for a name
    // it does not draw.
    if (!named.empty() && engine::Art::Has(named)) return engine::Art::GetSprite(named);
    return engine::Art::GetSprite(rarity == Rarity::Epic   ? "chest_epic"
                                  : rarity == Rarity::Rare ? "chest_rare"
                                                           : "chest_common");
}

// ---------------------------------------------------------------- date forms

const EventDateCulture& EventDateCulture::Invariant() {
    // One shared instance that lives until the program ends, so ChosenCulture can hand out a
    // reference to it.
    static const EventDateCulture c{
        "", {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}, false, true};
    return c;
}

// The match is exact: "en" is found, while "en-US" gives null and leaves the choice of a fallback
// to the caller. The table is never changed after it is built, so the returned pointer stays
// valid.
const EventDateCulture* EventDateCulture::Find(std::string_view code) {
    static const std::vector<EventDateCulture> cultures = {
        {"en", {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}, true, false},
        {"de", {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."}, false, true},
        {"ru", {"вс", "пн", "вт", "ср", "чт", "пт", "сб"}, false, true},
        {"zh-CN", {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}, false, false},
    };
    for (const auto& c : cultures)
        if (c.code == code) return &c;
    return nullptr;
}

// Expects the moment already in local time. The day names start with Sunday, so the weekday's
// number must count from Sunday as 0. Monday 07:00 gives "Mon 7:00 AM" for en, "Mo. 07:00" for de
// and "周一 7:00" for zh-CN.
std::string EventDateCulture::Format(DateTime local) const {
    const int day = static_cast<int>(local.DayOfWeek());
    const int hour = local.Hour();
    char time[16];
    if (twelveHour) {
        // Hours 0 and 12 both print as 12: 00:05 becomes 12:05 AM and 13:05 becomes 1:05 PM.
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(time, sizeof time, "%d:%02d %s", h12, local.Minute(),
                      hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(time, sizeof time, padHour ? "%02d:%02d" : "%d:%02d", hour, local.Minute());
    }
    return days[day] + " " + time;
}

// ---------------------------------------------------------------- event info

const EventDateCulture& EventInfoPopup::ChosenCulture() {
    // A language's own date form is used only if the localization also has the "EventInfo" text;
    // otherwise the invariant form with English day names applies.
    const EventDateCulture* c = EventDateCulture::Find(engine::Localization::CurrentLanguageCode());
    if (c && engine::Localization::Has("EventInfo")) return *c;
    return EventDateCulture::Invariant();
}

// The server's end time wins; MinValue means none has been set. The fallback goes back 14 days and
// on to the nearest Monday at 07:00 UTC: from Wednesday the 31st to Wednesday the 17th, then
// Monday the 15th. Format prints only weekday and time, so the chosen week is not seen.
DateTime EventInfoPopup::EndMoment() {
    if (BackendManager::eventEndTime != DateTime::MinValue()) return BackendManager::eventEndTime;
    DateTime d = DateTime::SpecifyKind(DateTime::UtcNow().Date(), engine::DateTimeKind::Utc)
                     .AddDays(-14)
                     .AddHours(7);
    while (d.DayOfWeek() != engine::DayOfWeek::Monday) d = d.AddDays(-1);
    return d;
}

// Works like EndMoment, but goes back 21 days and then to a Thursday. From Wednesday the 31st that
// is Wednesday the 10th, then Thursday the 4th at 07:00 UTC.
DateTime EventInfoPopup::StartMoment() {
    if (BackendManager::eventStartTime != DateTime::MinValue())
        return BackendManager::eventStartTime;
    DateTime d = DateTime::SpecifyKind(DateTime::UtcNow().Date(), engine::DateTimeKind::Utc)
                     .AddDays(-21)
                     .AddHours(7);
    while (d.DayOfWeek() != engine::DayOfWeek::Thursday) d = d.AddDays(-1);
    return d;
}

// Pushes the stored parameters into the texts. Changing textParams alone shows nothing, so a
// change must be followed by this call.
void EventInfoPopup::Apply() {
    for (auto& text : texts) {
        if (!text) continue;
        for (const auto& [name, value] : textParams) text->SetParameter(name, value);
    }
}

void EventInfoPopup::OnEnable() {
    // These defaults are applied before the routine starts, so the texts are filled during the
    // wait and stay so if the connection is missing.
    textParams["GAME_MODE"] = "1vs1";
    textParams["START_TIME"] = "Thu 07:00 (GMT+0)";
    textParams["END_TIME"] = "Mon 07:00 (GMT+0)";
    Apply();
    StartCoroutine(InitializationRoutine(this));
}

engine::Routine EventInfoPopup::InitializationRoutine(EventInfoPopup* self) {
    // Checks once per frame whether the status request has ended. The times and the mode are read
    // only after that, since the answer may set them.
    while (BackendManager::fetchingEventStatus) {
        // Nobody will answer the status request: the defaults stay.
        if (!BackendManager::IsConnected()) co_return;
        co_await engine::NextFrame();
    }
    const EventDateCulture& culture = ChosenCulture();
    self->textParams["END_TIME"] = culture.Format(EndMoment().ToLocalTime());
    self->textParams["START_TIME"] = culture.Format(StartMoment().ToLocalTime());
    // Without event data the mode falls back to 1VS1.
    const bool twoVsTwo = BackendManager::eventData && BackendManager::eventData->versusMode > 1;
    self->textParams["GAME_MODE"] = twoVsTwo ? "2VS2" : "1VS1";
    self->Apply();
}

// ---------------------------------------------------------------- reward boxes

void EventEndRewards::Reset() {
    // Needed before a box is filled again, because AddReward only adds. Type is left as it was, so
    // a box that gets no reward keeps its earlier type.
    BannerCount = TotalAmount = TotalCommonAmount = TotalRareAmount = TotalEpicAmount = 0;
}

// Type follows the latest reward, so one box must receive a single type; SetRewards sees to that.
// BannerCount counts rewards, not their amounts: coin rewards of 50 and 100 give a BannerCount of
// 2 and a TotalAmount of 150.
void EventEndRewards::AddReward(const EventProgressReward& reward) {
    Type = static_cast<RewardType>(reward.type);
    ++BannerCount;
    if (Type == RewardType::Chest) {
        switch (static_cast<Rarity>(reward.rarity)) {
            case Rarity::Epic:
                TotalEpicAmount += reward.amount;
                break;
            case Rarity::Rare:
                TotalRareAmount += reward.amount;
                break;
            case Rarity::Common:
                TotalCommonAmount += reward.amount;
                break;
            default:
                break;  // a lite chest is counted but holds nothing here
        }
    } else {
        TotalAmount += reward.amount;
    }
}

// Shows the summed totals and hides a box that holds nothing, so it must run after the last
// AddReward.
void EventEndRewards::SetValues() {
    const int total = IsChestBox() ? ChestCount() : TotalAmount;
    gameObject()->SetActive(total > 0);
    // Marks from an earlier, longer fill are cleared first. The loop below stops at the number of
    // marks: five rewards with three marks light three.
    for (auto& mark : countIndicators) Show(mark, false);
    for (int i = 0; i < std::min<int>(BannerCount, static_cast<int>(countIndicators.size())); ++i)
        Show(countIndicators[i], true);
    if (IsChestBox()) {
        SetChestValues();
        return;
    }
    if (!amountText.empty() && amountText[0]) amountText[0]->SetText(std::to_string(TotalAmount));
}

// The labels are expected in the order common, rare, epic, and a label with a zero count is
// hidden. The picture shows the highest rarity present: counts of 2, 1 and 0 give the rare chest.
void EventEndRewards::SetChestValues() {
    const int counts[3] = {TotalCommonAmount, TotalRareAmount, TotalEpicAmount};
    for (int i = 0; i < 3 && i < static_cast<int>(amountText.size()); ++i) {
        if (!amountText[i]) continue;
        amountText[i]->SetText(std::to_string(counts[i]));
        amountText[i]->gameObject()->SetActive(counts[i] > 0);
    }
    if (!chestImage) return;
    const Variables& config = PlayerDataManager::Config();
    chestImage->SetSprite(ChestPicture(config, TotalEpicAmount > 0   ? Rarity::Epic
                                               : TotalRareAmount > 0 ? Rarity::Rare
                                                                     : Rarity::Common));
}

// Starts from animateFrom if set, otherwise from the box itself. An object without a RectTransform
// gives the zero vector.
engine::Vector3 EventEndRewards::FlightStart() const {
    engine::GameObject* from = animateFrom ? animateFrom.get() : gameObject();
    if (auto* rt = from->GetComponent<engine::RectTransform>())
        return {rt->position().x, rt->position().y, 0};
    return {};
}

// ---------------------------------------------------------------- unclaimed rewards

void UnclaimedRewardsPopup::SetRewards(const std::vector<EventProgressReward>& normal,
                                       const std::vector<EventProgressReward>& vip) {
    // The order matters: the calls to route below pick boxes by index, 0 to 2 for normal and 3 to
    // 5 for VIP, each as coin, gem, chest. Entries may be null.
    EventEndRewards* boxes[] = {normalCoinRewards.get(),  normalGemRewards.get(),
                                normalChestRewards.get(), vipCoinRewards.get(),
                                vipGemRewards.get(),      vipChestRewards.get()};
    for (auto* box : boxes)
        if (box) box->Reset();
    auto route = [](const EventProgressReward& r, EventEndRewards* coin, EventEndRewards* gem,
                    EventEndRewards* chest) {
        EventEndRewards* box = nullptr;
        switch (static_cast<RewardType>(r.type)) {
            case RewardType::Coin:
                box = coin;
                break;
            case RewardType::Gem:
                box = gem;
                break;
            case RewardType::Chest:
                box = chest;
                break;
            default:
                return;  // not offered by the track
        }
        if (box) box->AddReward(r);
    };
    for (const auto& r : normal) route(r, boxes[0], boxes[1], boxes[2]);
    for (const auto& r : vip) route(r, boxes[3], boxes[4], boxes[5]);
    // Runs for empty boxes too, which is what hides them.
    for (auto* box : boxes)
        if (box) box->SetValues();
}

void UnclaimedRewardsPopup::OnEnter() {
    Show(vipContainer, true);
    Show(nonVipContainer, false);
    // The offer counts as seen once the popup is entered, whether or not a claim follows.
    PlayerDataManager::SetEventEndRewardOfferSeen(true);
}

void UnclaimedRewardsPopup::Start() {
    // Keeps a second Start from adding the listeners twice. Both buttons run the same Claim.
    if (started_) return;
    started_ = true;
    if (claimNormalButton) claimNormalButton->onClick.AddListener([this] { Claim(); });
    if (claimVipButton) claimVipButton->onClick.AddListener([this] { Claim(); });
}

void UnclaimedRewardsPopup::SetClaimInteractable(bool on) {
    if (claimNormalButton) claimNormalButton->SetInteractable(on);
    if (claimVipButton) claimVipButton->SetInteractable(on);
}

void UnclaimedRewardsPopup::Claim() {
    // One claim at a time: a second answer would grant again.
    if (claiming_) return;
    auto* backend = BackendManager::instance();
    if (!backend) return;
    // Set before the request goes out, so an answer delivered within the call would still find the
    // flag and clear it.
    claiming_ = true;
    SetClaimInteractable(false);
    // The callback holds a Ref and checks it, so an answer arriving after the popup is gone is
    // dropped.
    engine::Ref<UnclaimedRewardsPopup> self(this);
    backend->ClaimProgressRewards([self](const BackendResponse& r) {
        if (UnclaimedRewardsPopup* p = self.get()) p->OnClaimed(r);
    });
    if (!BackendManager::IsConnected()) {
        // Nobody will answer: the claim stays open for another try.
        claiming_ = false;
        SetClaimInteractable(true);
        MenuController::ShowMenu<ConnectionErrorPopup>();
    }
}

// On an error nothing is granted, the box totals remain, and the buttons work again for another
// try. On success the amounts come from the boxes, not from the response.
void UnclaimedRewardsPopup::OnClaimed(const BackendResponse& response) {
    claiming_ = false;
    if (response.error != BackendError::Ok) {
        MenuController::ShowMenu<ConnectionErrorPopup>();
        SetClaimInteractable(true);
        return;
    }
    if (vipGemRewards && vipGemRewards->TotalAmount > 0) {
        PlayerDataManager::AddGems(vipGemRewards->TotalAmount, false);
        Fly(CurrencyType::Gems, vipGemRewards->TotalAmount, vipGemRewards.get(), 1);
    }
    if (vipCoinRewards && vipCoinRewards->TotalAmount > 0) {
        PlayerDataManager::AddCoins(vipCoinRewards->TotalAmount, false, false);
        Fly(CurrencyType::Coins, vipCoinRewards->TotalAmount, vipCoinRewards.get(), 40);
    }
    if (normalGemRewards && normalGemRewards->TotalAmount > 0) {
        PlayerDataManager::AddGems(normalGemRewards->TotalAmount, false);
        Fly(CurrencyType::Gems, normalGemRewards->TotalAmount, normalGemRewards.get(), 1);
    }
    if (normalCoinRewards && normalCoinRewards->TotalAmount > 0) {
        PlayerDataManager::AddCoins(normalCoinRewards->TotalAmount, false, false);
        Fly(CurrencyType::Coins, normalCoinRewards->TotalAmount, normalCoinRewards.get(), 20);
    }
    // Placed after the four currency grants; any earlier, the save would miss some of them.
    TankPrefs::SaveAndSendToCloud(true);
    std::vector<Rarity> chests;
    for (EventEndRewards* box : {vipChestRewards.get(), normalChestRewards.get()}) {
        if (!box) continue;
        // Adds one entry per chest, VIP box first: two common and one epic become Common, Common,
        // Epic.
        chests.insert(chests.end(), box->TotalCommonAmount, Rarity::Common);
        chests.insert(chests.end(), box->TotalRareAmount, Rarity::Rare);
        chests.insert(chests.end(), box->TotalEpicAmount, Rarity::Epic);
    }
    // Handed on in both branches below, so the leaderboard follows the chest opening, or comes by
    // the same path when there are no chests.
    auto then = [] {
        MenuController::Delay(2, [] {
            if (!MenuController::ShowMenuOf<LeaderboardPopup>())
                engine::Log::Warning("UnclaimedRewardsPopup: no leaderboard screen");
        });
    };
    // The empty case needs its own branch, since back() on an empty vector is undefined.
    if (chests.empty()) {
        PlayerDataManager::OpenChestQueue(then);
    } else {
        // All but the last wait in the queue; the last goes through the
        // chest popup's entry point, which keeps the whole queue and opens it.
        for (size_t i = 0; i + 1 < chests.size(); ++i)
            PlayerDataManager::AddToChestOpenQueue(chests[i]);
        ChestPopup::QueueAndOpen(chests.back(), then, false);
    }
    if (auto* menu = MenuController::GetMenu<EventMenu>()) {
        menu->rewardsToShow.clear();
        menu->haveRewardsToShow = false;
    }
    MenuController::HideMenu<UnclaimedRewardsPopup>();
    // Must be set before RefreshRewards, so that a refresh reading the run's counters sees the new
    // value.
    EventRun::VipHighestWins = EventRun::HighestWins;
    if (auto* menu = MenuController::GetMenu<EventMenu>()) menu->RefreshRewards();
}

// ---------------------------------------------------------------- version popup

void VersionUpdatePopup::Start() {
    if (started_) return;
    started_ = true;
    if (!updateLink) return;
    // The prefix test is case-sensitive and looks only at the start of the address. The popup
    // closes whether or not the address was opened.
    updateLink->onClick.AddListener([this] {
        // Only a web address leaves the game.
        if (androidStoreUrl.rfind("https://", 0) == 0)
            engine::Application::OpenURL(androidStoreUrl);
        else
            engine::Log::Warning("VersionUpdatePopup: the store address is not https; not opened");
        MenuController::HideMenu<VersionUpdatePopup>();
    });
}

}  // namespace game
