/*
 * Sells chests and coins for gems, hands out free and video rewards, and sizes and scrolls the
 * shop's list of sections. Gem purchases pass through TryPurchase, which checks the balance, takes
 * the price, runs the caller's grant and saves; video rewards are granted in the video's answer
 * instead. Start fills fixed labels and attaches the buttons once, OnEnable chooses the sections
 * for this visit, and Update refreshes states and countdowns. Scrolling depends on contentHeight,
 * so a change in which sections are visible must be followed by RebuildContent, as ShowSection and
 * HideSection do.
 */
#include "screens/shop_menu.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/chest_rewards.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/input/input.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "online/tank_analytics.h"
#include "screens/main_menu.h"
#include "screens/out_of_currency_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_item.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/animated_currency_controller.h"
#include "ui/audio_map.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

void PlayUi(std::string_view name) {
    // Without an audio map the clip is still requested, just with no mixer group.
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

// The screen point of a widget (where flying currency starts).
engine::Vector3 PointOf(const engine::Component* c) {
    // A missing widget or rect gives the zero point, so a currency animation still runs, only from
    // the origin. Callers can therefore pass a null pointer.
    if (!c) return {};
    auto* rt = c->gameObject()->GetComponent<engine::RectTransform>();
    if (!rt) return {};
    return {rt->position().x, rt->position().y, 0};
}

std::string RarityName(Rarity r) {
    return std::string(EnumName(r));
}

}  // namespace

// ---- purchases

bool ShopMenu::TryPurchase(int price, CurrencyType currency,
                           const std::function<void()>& onSuccess) {
    // A negative price would pass the balance test below, so it is stopped here. A price of 0 goes
    // through as a normal purchase.
    if (price < 0) {
        Log::Warningf("shop: a purchase at the price {} is refused", price);
        return false;
    }
    // A press while a purchase is being carried out does nothing.
    if (purchaseRunning_) return false;
    // A balance equal to the price is enough: 80 gems buy at 80, while 79 bring up the popup and
    // end the attempt with nothing taken.
    if (PlayerDataManager::GetCurrency(currency) < price) {
        if (auto* popup = MenuController::ShowMenu<OutOfCurrencyPopup>())
            popup->SetCurrency(currency, price);
        return false;
    }
    // The price and the goods go together and are saved together.
    purchaseRunning_ = true;
    // The flag is up while onSuccess runs, so a purchase started from inside the grant returns
    // false. It comes down only after the save. The callback has run by the time TryPurchase
    // returns, which is why callers may capture plain this.
    PlayerDataManager::TakeCurrency(currency, price);
    if (onSuccess) onSuccess();
    TankPrefs::Save();
    purchaseRunning_ = false;
    // After the grant, so the bar shows the balance with both the price and the goods counted.
    MenuController::UpdateTopMenu();
    return true;
}

void ShopMenu::OpenChestHere(Rarity rarity, bool completeWithOffers) {
    // The chest popup may call done long after this method has returned, so the shop is held by
    // Ref and tested then. With completeWithOffers false, as for a video chest, done leaves the
    // offers alone.
    engine::Ref<ShopMenu> self(this);
    auto done = [self, completeWithOffers] {
        if (self && completeWithOffers) self->UpdateOfferItems();
    };
    // The chest popup grants and saves the chest (or keeps it queued).
    if (openChest && openChest(rarity, done)) return;
    // No chest popup: the contents are granted here, without the opening.
    const Variables& config = PlayerDataManager::Config();
    // The generator may return nothing. In that case an error is logged and nothing is granted,
    // but the save, the top bar and done still follow, so the caller's refresh is not lost.
    if (auto rewards = config.GenerateChestRewards(rarity, PlayerDataManager::Collection())) {
        PlayerDataManager::AddChestRewards(*rewards);
        // Whether the chest held a new card is read from the rewards' own isNew marks, and an
        // empty card list gives false.
        const bool gotNew = std::any_of(rewards->cards.begin(), rewards->cards.end(),
                                        [](const Card& card) { return card.isNew; });
        PlayerDataManager::OnChestOpened(rarity, gotNew);
    } else {
        Log::Errorf("shop: no contents for a chest of rarity {}", RarityName(rarity));
    }
    TankPrefs::Save();
    MenuController::UpdateTopMenu();
    done();
}

void ShopMenu::ClaimFreeChest() {
    // Tested again at the press, because the button's visibility is only as fresh as the last
    // UpdateChestItems.
    if (!PlayerDataManager::IsDailyChestReady()) return;
    // The claim is recorded before the chest is opened, so a second press during the opening meets
    // a claim already made. The grant does not wait for OpenDailyChestVideo, which gets no
    // callback here.
    PlayerDataManager::DailyChestOpened();
    TarvokAdManager::Instance()->OpenDailyChestVideo();
    OpenChestHere(Rarity::Common, true);
    UpdateChestItems();
    PlayerDataManager::HandleDailyChestNotification();
}

void ShopMenu::WatchChestVideo() {
    // The answer can come after the shop is gone, so the callback holds a Ref and leaves at once
    // when it is empty.
    engine::Ref<ShopMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (!self) return;
            if (status == TarvokVideoStatus::SUCCESS) self->OpenChestHere(Rarity::Common, false);
            // Refreshed whatever the status, as the number of videos left may have changed even
            // without a reward.
            self->UpdateChestItems();
        },
        TarvokVideoPlace("adchest", "adchest", "adchest"));
}

void ShopMenu::BuyChest(size_t i) {
    // Entries 0 and 1 are the free and the video chest, which have their own handlers in Start.
    // Gem prices begin at 2, so with five entries just 2, 3 and 4 get past this line.
    if (i < 2 || i >= chestItems.size()) return;
    const Rarity rarity = chestItems[i].rarity;
    // Read from the same configuration as the label in Start, so the price shown and the price
    // taken have one source.
    const int price = PlayerDataManager::Config().GetChest(rarity).gemValue;
    TryPurchase(price, CurrencyType::Gems, [this, rarity, price] {
        TankPrefs::CloudSyncComplete = true;
        OpenChestHere(rarity, true);
        TankAnalytics::BoughtChest(rarity);
        TankAnalytics::BoughtWithPremiumCurrency("chest", RarityName(rarity), price);
    });
}

void ShopMenu::BuyCoins(size_t i) {
    if (i >= coinItems.size()) return;
    // A copy, so the grant uses one fixed price and amount throughout. A pack of 500 is reported
    // as "coinPack_500".
    const CoinItem item = coinItems[i];
    TryPurchase(item.gemPrice, CurrencyType::Gems, [item] {
        MenuController::AnimateCurrency(CurrencyType::Coins, item.coinAmount,
                                        PointOf(item.graphicButton.get()), 1);
        PlayerDataManager::AddCoins(item.coinAmount, true, true);
        TankAnalytics::BoughtWithPremiumCurrency(
            "coins", "coinPack_" + std::to_string(item.coinAmount), item.gemPrice);
    });
}

void ShopMenu::WatchGemVideo() {
    engine::Ref<ShopMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (!self) return;
            // The animation, the sound and the gems belong to a finished video alone, while the
            // refresh after this block runs for the other answers too.
            if (status == TarvokVideoStatus::SUCCESS) {
                MenuController::AnimateCurrency(CurrencyType::Gems, dailyGemReward,
                                                PointOf(self->dailyGemButton.get()), 1);
                PlayUi("gemCollect");
                PlayerDataManager::AddGems(dailyGemReward, true);
            }
            self->UpdateDailyGem();
        },
        TarvokVideoPlace("gembox", "gembox", "gembox"));
}

void ShopMenu::WatchCoinVideo() {
    engine::Ref<ShopMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            // Nothing needs refreshing after this video, so a missing shop and a failed video can
            // share one exit.
            if (!self || status != TarvokVideoStatus::SUCCESS) return;
            MenuController::AnimateCurrency(CurrencyType::Coins, dailyCoinReward,
                                            PointOf(self->dailyCoinButton.get()), 1);
            // The sound map holds no "coinCollect"; the coins' own landing
            // sound plays instead of a missing-clip line.
            PlayerDataManager::AddCoins(dailyCoinReward, true, false);
        },
        TarvokVideoPlace("coinbox", "coinbox", "coinbox"));
}

// ---- refreshing

void ShopMenu::UpdateChestItems() {
    Show(dailyChestAlert, PlayerDataManager::IsTimeForDailyChestAlert());
    // One readiness value drives both widgets, so the claimed look and the free button are never
    // shown together. The countdown and the "over" text are opposites in the same way, depending
    // on the videos left.
    const bool ready = PlayerDataManager::IsDailyChestReady();
    Show(dailyChestClaimedContainer, !ready);
    if (!chestItems.empty()) Show(chestItems[0].graphicButton, ready);
    Show(dailyChestLoadingContainer, false);
    const bool videosLeft = TarvokAdManager::Instance()->GetDailyChestVideoCountLeft() > 0;
    Show(DailyChestAdTimerText, videosLeft);
    Show(DailyChestOverText, !videosLeft);
}

void ShopMenu::UpdateDailyGem() {
    // The gem tile has a single state: the button is shown, and the claimed and loading looks are
    // put away.
    Show(dailyGemClaimedContainer, false);
    Show(dailyGemLoadingContainer, false);
    Show(dailyGemButton, true);
}

std::string ShopMenu::FormatChestTimer(engine::TimeSpan remaining) {
    // A moment already reached gives an empty text and not zeros or a negative time. For 3725
    // seconds left the result is "01:02:05".
    if (remaining.Ticks() <= 0) return {};
    return fmt::format("{:02}:{:02}:{:02}", remaining.Hours(), remaining.Minutes(),
                       remaining.Seconds());
}

std::string ShopMenu::FormatGemTimer(engine::TimeSpan remaining) {
    // Same rule for a passed moment, but without hours: 75 seconds give "01:15".
    if (remaining.Ticks() <= 0) return {};
    return fmt::format("{:02}:{:02}", remaining.Minutes(), remaining.Seconds());
}

std::shared_ptr<engine::Sprite> ShopMenu::GetCardBackground(Rarity rarity, bool small) const {
    // The two sizes fall back differently. A rarity other than Epic or Rare gets blue when small,
    // while the large set has a white background for rarities not listed.
    if (small) {
        if (rarity == Rarity::Epic) return cardBackgroundPurpleSmall;
        if (rarity == Rarity::Rare) return cardBackgroundOrangeSmall;
        return cardBackgroundBlueSmall;
    }
    switch (rarity) {
        case Rarity::Common:
            return cardBackgroundBlue;
        case Rarity::Rare:
            return cardBackgroundOrange;
        case Rarity::Epic:
            return cardBackgroundPurple;
        default:
            return cardBackgroundWhite;
    }
}

// ---- sections and scrolling

engine::GameObject* ShopMenu::SectionObject(Section section) const {
    // The result is null when the layout left the section out, so callers test it before use.
    switch (section) {
        case Section::DailyOffers:
            return dailyOfferSection.get();
        case Section::Subscriptions:
            return subscriptionSection.get();
        case Section::Chests:
            return chestsSection.get();
        default:
            // The special offer and the coins share the gems' rect, as they
            // always have.
            return gemsSection.get();
    }
}

float ShopMenu::ScrollPosition() const {
    // The position is the content's lower offset: -contentHeight with the top of the list in view,
    // 0 at its bottom. An absent container reads as 0.
    return contentContainer ? contentContainer->offsetMin().y : 0;
}

void ShopMenu::SetScrollPosition(float y) {
    if (!contentContainer) return;
    engine::RectTransform* c = contentContainer.get();
    const float x = c->offsetMin().x;
    // Both edges move by the same amount, which keeps the content's size. With contentHeight 2000,
    // y = -2000 gives the offsets -2000 and 0, and y = 0 gives 0 and 2000. Setting one edge alone
    // would stretch the list.
    c->SetOffsetMin({x, y});
    c->SetOffsetMax({c->offsetMax().x, y + contentHeight});
}

void ShopMenu::RebuildContent() {
    if (!contentContainer || !viewport) return;
    engine::RectTransform* c = contentContainer.get();
    float total = 0;
    float spacing = 0;
    int shown = 0;
    // Padding and spacing come from the layout group itself, so the total agrees with what it lays
    // out. Without a group both count as 0.
    if (auto* layout = c->gameObject()->GetComponent<engine::VerticalLayoutGroup>()) {
        spacing = layout->spacing;
        total += static_cast<float>(layout->padding.top + layout->padding.bottom);
    }
    for (engine::GameObject* s :
         {specialOfferSection.get(), dailyOfferSection.get(), subscriptionSection.get(),
          chestsSection.get(), gemsSection.get(), coinsSection.get()}) {
        // A hidden section takes neither height nor spacing, so it must not be counted in shown.
        if (!s || !s->activeSelf()) continue;
        if (auto* rt = s->GetComponent<engine::RectTransform>()) total += rt->sizeDelta().y;
        ++shown;
    }
    // Gaps lie between sections, one fewer than there are sections. Heights of 900, 700 and 800
    // with a spacing of 20 and a padding of 30 give 2400 + 40 + 30 = 2470.
    if (shown > 1) total += spacing * static_cast<float>(shown - 1);
    // Only the part that does not fit is kept: a total of 2470 in a viewport of 1000 leaves 1470
    // to scroll. A list shorter than the viewport gives 0, so its start and end positions
    // coincide.
    contentHeight = std::max(0.0f, total - viewport->rect().height);
    // At the start: the top edge on the viewport's top.
    c->SetOffsetMin({c->offsetMin().x, -contentHeight});
    c->SetOffsetMax({c->offsetMax().x, 0});
    // The layout runs after the offsets are set, so the sections are placed in the new size at
    // once and not a frame later.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(c);
}

void ShopMenu::HideSection(Section section) {
    engine::GameObject* obj = SectionObject(section);
    // A section already hidden ends the call here. RebuildContent sends the list back to its top,
    // so an unneeded rebuild would make it jump.
    if (!obj || !obj->activeSelf()) return;
    obj->SetActive(false);
    RebuildContent();
}

void ShopMenu::ShowSection(Section section) {
    engine::GameObject* obj = SectionObject(section);
    if (!obj || obj->activeSelf()) return;
    obj->SetActive(true);
    RebuildContent();
}

float ShopMenu::ScrollTarget(Section section) const {
    // A missing or hidden section counts as 0, so targets adapt to what is visible: with the
    // subscriptions hidden and chests 800 high, the chests' target is -800.
    auto height = [](const engine::Ref<engine::GameObject>& s) {
        if (!s || !s->activeSelf()) return 0.0f;
        auto* rt = s->GetComponent<engine::RectTransform>();
        return rt ? rt->sizeDelta().y : 0.0f;
    };
    switch (section) {
        case Section::DailyOffers:
            return -contentHeight;
        case Section::Subscriptions:
            return -height(subscriptionSection);
        case Section::Chests:
            return -height(chestsSection) - height(subscriptionSection);
        default:
            return 0;
    }
}

engine::Routine ShopMenu::ScrollRoutine(ShopMenu* self, Section section) {
    const float start = self->ScrollPosition();
    // The list never scrolls past its ends.
    const float target = std::clamp(self->ScrollTarget(section), -self->contentHeight, 0.0f);
    float t = 0;
    while (t < kScrollTime) {
        // The loop ends before t reaches kScrollTime, so the fraction passed to the easing stays
        // below 1.
        const float k = engine::Easing::Evaluate(engine::Ease::easeInOutCirc, t / kScrollTime);
        self->SetScrollPosition(start + (target - start) * k);
        co_await engine::NextFrame();
        // Added after the wait, so it is the new frame's time that counts.
        t += engine::Time::deltaTime();
    }
    // The last step rarely falls exactly on the end time, so the list is set on its target here.
    self->SetScrollPosition(target);
    // Clears the handle so that Update does not take a finished scroll for a running one.
    self->scrollRoutine = {};
}

void ShopMenu::StopScrolling() {
    if (scrollRoutine) StopCoroutine(scrollRoutine);
    scrollRoutine = {};
}

void ShopMenu::ScrollToSection(Section section) {
    ShopMenu* shop = instance();
    // A shop that exists but is not on screen is shown first. Its OnEnable sizes the content, and
    // the target is calculated from that size.
    if (!shop || !shop->gameObject()->activeInHierarchy())
        shop = MenuController::ShowMenu<ShopMenu>();
    if (!shop) {
        Log::Warning("shop: the shop cannot be shown");
        return;
    }
    // The old scroll and the list's own momentum are both stopped before the new routine starts;
    // otherwise several movers would write the position in the same frames.
    shop->StopScrolling();
    if (auto* scroll = shop->gameObject()->GetComponentInChildren<engine::ScrollRect>())
        scroll->StopMovement();
    shop->scrollRoutine = shop->StartCoroutine(ScrollRoutine(shop, section));
}

void ShopMenu::ScrollToCurrency(CurrencyType currency) {
    // Both sections have the scroll target 0, so either currency leads to the bottom end of the
    // list.
    ScrollToSection(currency == CurrencyType::Gems ? Section::Gems : Section::Coins);
}

// ---- life cycle

void ShopMenu::Start() {
    // Listeners add up, so a second run would attach each handler twice and one press would start
    // two purchases.
    if (wired_) return;
    wired_ = true;
    const Variables& config = PlayerDataManager::Config();
    for (size_t i = 0; i < chestItems.size(); ++i) {
        ChestItem& item = chestItems[i];
        if (!item.button) continue;
        // The position in the list decides the role: 0 is free, 1 is paid for by a video, and the
        // rest cost gems. Reordering chestItems changes what each button does.
        if (i == 0) {
            item.button->onClick.AddListener([this] { ClaimFreeChest(); });
        } else if (i == 1) {
            item.button->onClick.AddListener([this] { WatchChestVideo(); });
        } else {
            if (item.name)
                item.name->SetText(engine::Localization::Get(
                    fmt::format("{}{}", RarityName(item.rarity), "Chest")));
            if (item.price)
                item.price->SetText(std::to_string(config.GetChest(item.rarity).gemValue));
            // The index is captured and not a reference to the item; BuyChest checks it against
            // the list again at the press.
            item.button->onClick.AddListener([this, i] { BuyChest(i); });
        }
    }
    if (chestInfoButton)
        chestInfoButton->onClick.AddListener([] {
            // Looked up at the press, so the hook may be set after the shop is wired, and without
            // it the button does nothing.
            if (showChestProbabilities) showChestProbabilities();
        });
    for (size_t i = 0; i < coinItems.size(); ++i) {
        CoinItem& item = coinItems[i];
        if (item.coinAmountText) item.coinAmountText->SetText(std::to_string(item.coinAmount));
        if (item.dealValueText) {
            const bool deal = item.dealValue > 0;
            Show(item.dealValueText, deal);
            // The parameter is filled only for a real deal, as the text is hidden otherwise. A
            // dealValue of 20 is shown as "+20".
            if (auto* lt = item.dealValueText->gameObject()->GetComponent<engine::LocalizedText>();
                lt && deal)
                lt->SetParameter("AMOUNT", fmt::format("+{}", item.dealValue));
        }
        if (item.priceText) item.priceText->SetText(std::to_string(item.gemPrice));
        if (item.button) item.button->onClick.AddListener([this, i] { BuyCoins(i); });
    }
    for (size_t i = 0; i < gemIAPItems.size(); ++i) {
        IAPItem* pack = gemIAPItems[i].get();
        if (!pack) continue;
        // The first pack's deal text is left as the layout made it.
        if (i > 0 && pack->dealValueText) {
            Show(pack->dealValueText, pack->dealValue > 0);
            if (auto* lt = pack->dealValueText->gameObject()->GetComponent<engine::LocalizedText>())
                lt->SetParameter("AMOUNT", fmt::format("+{}", pack->dealValue));
        }
        // Amounts are matched to packs by position, and a pack beyond the end of the list counts
        // as 0 gems.
        const int gems = i < gemPackAmounts.size() ? gemPackAmounts[i] : 0;
        engine::Ref<IAPItem> ref(pack);
        const std::string id = pack->iapId;
        // This callback reports the purchase and plays the flying gems; it adds nothing to the
        // balance.
        pack->onComplete = [ref, id, gems] {
            TankAnalytics::BoughtGems(id, gems);
            // The pack may be destroyed during the delay. The Ref is then empty, and the gems fly
            // from the origin.
            MenuController::Delay(1.25f, [ref, gems] {
                MenuController::AnimateCurrency(CurrencyType::Gems, gems,
                                                PointOf(ref ? ref->button.get() : nullptr), 1);
                PlayUi("gemCollect");
            });
        };
    }
    if (dailyGemButton) dailyGemButton->onClick.AddListener([this] { WatchGemVideo(); });
    if (dailyCoinButton) dailyCoinButton->onClick.AddListener([this] { WatchCoinVideo(); });
    UpdateChestItems();
}

void ShopMenu::OnEnable() {
    SetInstance(this);
    // An offer that is still active is shown again as it was, so reopening the shop does not draw
    // new cards; new ones are made only when none is active.
    if (PlayerDataManager::HasActiveDailyOffer())
        InitOfferItems(PlayerDataManager::GetActiveDailyOffers());
    else
        GenerateDailyOffers();
    bool anyOffer = false;
    for (const auto& card : dailyOffers) anyOffer |= static_cast<bool>(card);
    // A section hidden on an earlier day without offers comes back with them.
    if (anyOffer)
        ShowSection(Section::DailyOffers);
    else
        HideSection(Section::DailyOffers);
    // The subscription counts as active throughout.
    HideSection(Section::Subscriptions);
    // ShowSection and HideSection skip the rebuild when nothing changes, so it is done here in any
    // case. It also puts the list at its top for each visit.
    RebuildContent();
    UpdateChestItems();
    UpdateDailyGem();
    TankAnalytics::NewAttributionEvent(TankAnalytics::AttributionEvent::ShopOpened);
    AdsManager::ShowInterstitial();
    AdsManager::ShowBanner();
}

void ShopMenu::OnDisable() {
    // Clears the scroll handle too, so the next visit does not begin with a stale one.
    StopScrolling();
    AnimatedCurrencyController::CancelAllAnimations();
    if (MainMenu* mm = MainMenu::instance()) mm->UpdatePlayMenu(true);
    TankPrefs::CheckAndCreateLongtermBackup();
    // Sections are made visible again on leaving, with the daily offers only if there is at least
    // one card to show.
    ShowSection(Section::Chests);
    bool anyOffer = false;
    for (const auto& card : dailyOffers) anyOffer |= static_cast<bool>(card);
    if (anyOffer) ShowSection(Section::DailyOffers);
    // The banner is taken down only when the main menu is active at this moment; otherwise it is
    // left as it is.
    if (MainMenu* mm = MainMenu::instance(); mm && mm->gameObject()->activeInHierarchy())
        AdsManager::HideBanner();
}

void ShopMenu::Update() {
    // The player takes over the list.
    if (scrollRoutine && engine::Input::GetMouseButtonDown(0)) StopScrolling();
    // Button states are refreshed at intervals of about adCheckTime, while the countdown texts
    // below are set each frame.
    if (adCheckTimer >= adCheckTime) {
        UpdateChestItems();
        UpdateDailyGem();
        adCheckTimer = 0;
    }
    adCheckTimer += engine::Time::deltaTime();
    TarvokAdManager* ads = TarvokAdManager::Instance();
    // Read once, so both countdowns are measured from the same moment.
    const engine::DateTime now = engine::DateTime::Now();
    if (DailyChestAdTimerText)
        DailyChestAdTimerText->SetText(
            FormatChestTimer(ads->GetDailyChestVideoNextOpenTime() - now));
    if (DailyGemAdTimerText)
        DailyGemAdTimerText->SetText(FormatGemTimer(ads->GetDailyGemVideoNextOpenTime() - now));
}

void ShopMenu::ResetForTests() {
    // Puts back the purchase flag and the hooks, so nothing set by one test reaches the next. With
    // openChest empty, OpenChestHere grants the contents itself.
    purchaseRunning_ = false;
    openChest = nullptr;
    showNewTank = nullptr;
    showChestProbabilities = nullptr;
}

}  // namespace game
