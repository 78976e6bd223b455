#pragma once
// The shop: one vertically scrolling list of sections (the day's offers, the
// chests, the gem packs of the store and the coin packs sold for gems, with a
// rewarded video each for a chest, gems and coins). Other screens open it at
// a section; every coin or gem purchase of the shop and its offers goes
// through TryPurchase, which takes the price and grants in one step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "core/shop_item.h"
#include "engine/datetime.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "sdk/tarvok_video.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
class RectTransform;
class Sprite;
}  // namespace engine

namespace game {

class IAPItem;
struct Tank;

// The card of one daily offer.
class DailyOfferElement : public engine::Component {
  public:
    int index = 0;  // the offer's own index in the day's set
    ShopItem item;
    engine::Ref<engine::Image> cardBackgroundImage;
    engine::Ref<engine::Label> headerText;
    engine::Ref<engine::GameObject> chestContainer;
    engine::Ref<engine::GameObject> currencyContainer;
    engine::Ref<engine::GameObject> cardContainer;
    engine::Ref<engine::Image> cardImage;
    engine::Ref<engine::Image> cardBackground;
    engine::Ref<engine::Label> cardCountText;
    engine::Ref<engine::Label> cardHeldText;
    engine::Ref<engine::GameObject> premiumCardContainer;
    engine::Ref<engine::Image> premiumCardImage;
    engine::Ref<engine::Button> mainButton;
    engine::Ref<engine::Image> graphicButton;
    engine::Ref<engine::GameObject> priceContainer;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::GameObject> premiumDiscountContainer;
    engine::Ref<engine::Label> originalPriceText;
    engine::Ref<engine::Label> newPriceText;
    engine::Ref<engine::Label> discountText;
    engine::Ref<engine::GameObject> purchaseWithGems;
    engine::Ref<engine::GameObject> purchaseWithCoins;
    engine::Ref<engine::GameObject> purchased;

    // Shows the offer at slot `i` and wires its buy button.
    void SetValues(int i, const ShopItem& offer);
    // The buy button's work: the stored offer must still be on sale.
    void Buy();

  private:
    void ShowBought();
};

class ShopMenu : public MenuBase<ShopMenu> {
  public:
    enum class Section {
        SpecialOffer = 0,
        DailyOffers = 1,
        Subscriptions = 2,
        Chests = 3,
        Gems = 4,
        Coins = 5
    };

    static constexpr int dailyGemReward = 5;
    static constexpr int dailyCoinReward = 1000;
    static constexpr float kScrollTime = 0.4f;

    // A chest line of the shop: entry 0 the free daily chest, 1 the video
    // chest, from 2 on the chests for gems of their rarity.
    struct ChestItem {
        Rarity rarity = Rarity::Common;
        engine::Ref<engine::Image> image;
        engine::Ref<engine::Label> name;
        engine::Ref<engine::Label> price;
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Image> graphicButton;
    };
    struct CoinItem {
        int gemPrice = 0;
        int coinAmount = 0;
        int dealValue = 0;
        engine::Ref<engine::Label> dealValueText;
        engine::Ref<engine::Label> coinAmountText;
        engine::Ref<engine::Label> priceText;
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Image> graphicButton;
    };

    std::shared_ptr<engine::Sprite> buttonEnabledSprite, buttonDisabledSprite;
    std::shared_ptr<engine::Sprite> cardBackgroundWhite, cardBackgroundBlue, cardBackgroundOrange,
        cardBackgroundPurple, cardBackgroundBlueSmall, cardBackgroundOrangeSmall,
        cardBackgroundPurpleSmall;
    std::shared_ptr<engine::Sprite> commonCoinsSprite, rareCoinsSprite, epicCoinsSprite,
        commonGemsSprite, rareGemsSprite, epicGemsSprite;

    engine::Ref<engine::RectTransform> contentContainer;
    engine::Ref<engine::RectTransform> viewport;
    engine::Ref<engine::GameObject> specialOfferSection, dailyOfferSection, subscriptionSection,
        chestsSection, gemsSection, coinsSection;

    engine::Ref<engine::GameObject> dailyOfferContainer;
    // Makes one offer card under the container (the offer template).
    std::function<DailyOfferElement*(engine::UiNode parent)> offerTemplate;
    // One slot per offer of the day; empty for an offer with no cards.
    std::vector<engine::Ref<DailyOfferElement>> dailyOffers;

    engine::Ref<engine::GameObject> dailyChestAlert, dailyChestClaimedContainer,
        dailyChestLoadingContainer;
    engine::Ref<engine::Label> DailyChestAdTimerText, DailyChestOverText;
    std::vector<ChestItem> chestItems;
    engine::Ref<engine::Button> chestInfoButton;

    std::vector<engine::Ref<IAPItem>> gemIAPItems;
    std::vector<int> gemPackAmounts;  // the payout of each pack, in gems
    engine::Ref<engine::Button> dailyGemButton;
    engine::Ref<engine::GameObject> dailyGemClaimedContainer, dailyGemLoadingContainer;
    engine::Ref<engine::Label> DailyGemAdTimerText, DailyGemOverText;

    std::vector<engine::Ref<IAPItem>> subscriptionItems;
    std::vector<CoinItem> coinItems;
    engine::Ref<engine::Button> dailyCoinButton;

    float contentHeight = 0;
    engine::Coroutine scrollRoutine;
    float adCheckTime = 1;
    float adCheckTimer = 0;

    // Opens a chest of `rarity` (in the chest popup when there is one) and
    // runs `onComplete` once it is closed. Filled by whoever shows the chest
    // popup; unset, the shop grants the chest's contents at once.
    static inline std::function<bool(Rarity rarity, std::function<void()> onComplete)> openChest;
    // The new-tank reveal for a tank bought as a gem offer (its owner fills it).
    static inline std::function<void(const Tank&)> showNewTank;
    // The chest-probability popup (its owner fills it).
    static inline std::function<void()> showChestProbabilities;

    // Shows the shop when it is not up and scrolls to `section`.
    static void ScrollToSection(Section section);
    static void ScrollToCurrency(CurrencyType currency);
    // Takes `price` and runs `onSuccess` when the balance covers it; else
    // shows the out-of-currency popup and nothing changes. A negative price
    // and a press while another purchase runs are refused. Answers whether
    // the purchase went through.
    static bool TryPurchase(int price, CurrencyType currency,
                            const std::function<void()>& onSuccess);
    static bool PurchaseRunning() { return purchaseRunning_; }

    void HideSection(Section section);
    void ShowSection(Section section);
    std::shared_ptr<engine::Sprite> GetCardBackground(Rarity rarity, bool small) const;

    void UpdateChestItems();
    void UpdateDailyGem();
    void UpdateDailyCoin() {}
    void InitOfferItems(const std::vector<ShopItem>& items);
    void GenerateDailyOffers();
    void ResetOfferItems();
    void UpdateOfferItems();
    void StopScrolling();
    // The bottom offset of the content: the scroll position (from
    // -contentHeight at the start to 0 at the end).
    float ScrollPosition() const;
    void SetScrollPosition(float y);
    // Where a scroll to `section` ends, as the routine computes it.
    float ScrollTarget(Section section) const;

    // The timers' texts: hh:mm:ss of the remaining span (days dropped) and
    // mm:ss (hours dropped); empty once nothing remains.
    static std::string FormatChestTimer(engine::TimeSpan remaining);
    static std::string FormatGemTimer(engine::TimeSpan remaining);

    // The buttons' work (wired on the first frame).
    void ClaimFreeChest();
    void WatchChestVideo();
    void BuyChest(size_t item);
    void BuyCoins(size_t item);
    void WatchGemVideo();
    void WatchCoinVideo();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void ResetForTests();

  private:
    engine::GameObject* SectionObject(Section section) const;
    // Lays the content out again and keeps the scroll at the start.
    void RebuildContent();
    void OpenChestHere(Rarity rarity, bool completeWithOffers);
    static engine::Routine ScrollRoutine(ShopMenu* self, Section section);
    static inline bool purchaseRunning_ = false;
    bool wired_ = false;
};

ShopMenu* BuildShopMenu(engine::UiNode container);

}  // namespace game
