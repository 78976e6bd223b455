// The shop's daily offers: their cards, and buying one. A card is tied to its
// stored offer by the offer's own index, so an offer taken out of the set (a
// tank filled up by a chest) can never be bought through another's card.
#include <fmt/format.h>

#include "core/player_data_manager.h"
#include "core/tank.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "online/tank_analytics.h"
#include "screens/shop_menu.h"
#include "ui/audio_map.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

// A missing label is skipped, so a card laid out without some of these texts can still be filled.
void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

// Returns a pointer into the vector it was given, so the result lives only as long as that vector
// stays unchanged. Null means that no stored offer carries this index any more.
const ShopItem* FindStored(const std::vector<ShopItem>& offers, int index) {
    for (const ShopItem& offer : offers)
        if (offer.index == index) return &offer;
    return nullptr;
}

}  // namespace

// Fills the card from an offer, both for a new card and again on one already shown, so every state
// it switches on must also be switched off here. The position i is ignored: the card is known by
// offer.index, which need not match its place in the list.
void DailyOfferElement::SetValues(int i, const ShopItem& offer) {
    (void)i;
    index = offer.index;
    item = offer;
    ShopMenu* shop = ShopMenu::instance();
    Show(chestContainer, offer.type == ShopItemType::Chest);
    Show(cardContainer,
         offer.type == ShopItemType::TankCard || offer.type == ShopItemType::BoosterCard);
    Show(currencyContainer, offer.type == ShopItemType::Coin || offer.type == ShopItemType::Gem);
    Show(premiumCardContainer, offer.type == ShopItemType::PremiumCard);
    if (mainButton) mainButton->SetInteractable(!offer.bought);
    if (graphicButton && shop)
        graphicButton->SetSprite(offer.bought ? shop->buttonDisabledSprite
                                              : shop->buttonEnabledSprite);
    SetText(priceText, std::to_string(offer.price));
    Show(priceContainer, !offer.bought);
    Show(purchased, offer.bought);
    Show(premiumDiscountContainer, false);

    if (offer.type == ShopItemType::TankCard || offer.type == ShopItemType::PremiumCard) {
        const Tank* tank = PlayerDataManager::Config().GetTank(offer.id);
        // An offer without a tank hides the card and leaves before the click listener is attached,
        // so a new card of this kind has nothing to run on a click.
        if (!tank) {
            Log::Warningf("shop: the offer for \"{}\" names no tank and is not shown", offer.id);
            gameObject()->SetActive(false);
            return;
        }
        SetText(headerText, engine::Localization::Get(tank->name));
        if (cardBackgroundImage && shop)
            cardBackgroundImage->SetSprite(shop->GetCardBackground(offer.rarity, false));
        if (premiumCardImage) premiumCardImage->SetSprite(engine::Art::GetSprite(tank->card));
        if (cardImage) cardImage->SetSprite(engine::Art::GetSprite(tank->card));
        if (cardBackground && shop)
            cardBackground->SetSprite(shop->GetCardBackground(offer.rarity, true));
        SetText(cardCountText, "X" + std::to_string(offer.count));
        const int held = PlayerDataManager::GetTankCardCount(*tank);
        const int need = PlayerDataManager::GetCardsNeededForLevelUpCumulative(*tank);
        SetText(cardHeldText, fmt::format("{}/{}", held, need));
        Show(purchaseWithGems, offer.currency == CurrencyType::Gems && !offer.bought);
        Show(purchaseWithCoins, offer.currency == CurrencyType::Coins && !offer.bought);
        // The plain price gives way to an old and a new one. offer.price is already the reduced
        // amount, and Buy charges it unchanged; discount only feeds the label, so 20 reads "-20%".
        if (offer.type == ShopItemType::PremiumCard && offer.discount > 0 && !offer.bought) {
            Show(priceContainer, false);
            Show(premiumDiscountContainer, true);
            SetText(originalPriceText,
                    std::to_string(PlayerDataManager::Config().GetTankGemValue(*tank)));
            SetText(newPriceText, std::to_string(offer.price));
            SetText(discountText, fmt::format("-{}%", offer.discount));
        }
    }
    if (mainButton) {
        // SetValues runs again on the same card after a sale and on every refresh. Without the
        // removal each run would add a listener, and one click would call Buy several times.
        mainButton->onClick.RemoveAllListeners();
        engine::Ref<DailyOfferElement> self(this);
        mainButton->onClick.AddListener([self] {
            if (self) self->Buy();
        });
    }
}

// Reads the stored offers anew, takes payment through TryPurchase, then marks the offer bought and
// grants the cards in its callback. A stale card is brought into line with the store instead of
// being sold.
void DailyOfferElement::Buy() {
    // The stored offer decides, not the card: it must exist and be unbought.
    const std::vector<ShopItem> stored = PlayerDataManager::GetActiveDailyOffers();
    const ShopItem* offer = FindStored(stored, index);
    if (!offer || offer->bought || !PlayerDataManager::HasActiveDailyOffer()) {
        if (offer && offer->bought)
            ShowBought();
        else
            gameObject()->SetActive(false);
        return;
    }
    const Tank* tank = PlayerDataManager::Config().GetTank(offer->id);
    if (!tank) return;
    // offer points into the local vector, so the callback gets its own copy. The tank goes in as a
    // plain pointer and must stay in place in the configuration until the callback has run.
    const ShopItem sale = *offer;
    engine::Ref<DailyOfferElement> self(this);
    ShopMenu::TryPurchase(sale.price, sale.currency, [self, sale, tank] {
        // Marking the offer bought comes before any reward. If that fails, the price is returned
        // and no cards are granted.
        if (!PlayerDataManager::BuyDailyOffer(sale.index)) {
            // Checked just before; should the set change under it, the price goes back.
            PlayerDataManager::AddCurrency(sale.currency, sale.price);
            Log::Error("shop: the daily offer could not be marked bought; the price was returned");
            return;
        }
        if (self) self->ShowBought();
        AudioMap* map = AudioMap::instance();
        AudioMap::PlayClipAt(sale.currency == CurrencyType::Gems ? "gemCollect" : "coinroll", {},
                             map ? map->uiMixerGroup() : nullptr, 0);
        PlayerDataManager::AddTankCards(*tank, sale.count, false);
        // Saved after the cards are added, so the save can take them in.
        TankPrefs::SaveAndSendToCloud(true);
        TankAnalytics::BoughtDailyOffer(*tank, sale.count, sale.price,
                                        PlayerDataManager::GetTankUpgradeLevel(*tank),
                                        sale.currency);
        // A second fill, because the held count changed with the new cards. sale was copied while
        // unbought, so a copy with the flag set is passed; otherwise the card would offer itself
        // for sale again.
        if (self)
            self->SetValues(self->index, [&] {
                ShopItem bought = sale;
                bought.bought = true;
                return bought;
            }());
        if (sale.currency == CurrencyType::Gems && ShopMenu::showNewTank)
            ShopMenu::showNewTank(*tank);
    });
}

// Sets only the bought look, without needing a tank or a stored offer, so Buy can use it before
// the cards are granted and also when the offer turns out to be sold already.
void DailyOfferElement::ShowBought() {
    item.bought = true;
    if (mainButton) mainButton->SetInteractable(false);
    if (ShopMenu* shop = ShopMenu::instance(); shop && graphicButton)
        graphicButton->SetSprite(shop->buttonDisabledSprite);
    Show(priceContainer, false);
    Show(purchased, true);
    Show(purchaseWithGems, false);
    Show(purchaseWithCoins, false);
    Show(premiumDiscountContainer, false);
}

// ---- the shop's side

void ShopMenu::InitOfferItems(const std::vector<ShopItem>& items) {
    // The old cards must be destroyed while their handles are still here; the assign below would
    // drop the handles and leave the cards on screen.
    if (!dailyOffers.empty()) ResetOfferItems();
    dailyOffers.assign(items.size(), {});
    if (!dailyOfferContainer || !offerTemplate) return;
    for (size_t i = 0; i < items.size(); ++i) {
        // A skipped item leaves an empty slot rather than moving the others up: counts 3, 0, 5
        // fill slots 0 and 2. Loops over dailyOffers therefore have to test each card.
        if (items[i].count <= 0) continue;
        DailyOfferElement* card = offerTemplate(engine::UiNode(dailyOfferContainer.get()));
        if (!card) continue;
        card->SetValues(static_cast<int>(i), items[i]);
        dailyOffers[i] = card;
    }
}

// The cards are built from the fresh list, which must already carry its indexes. Buying works only
// once SetDailyOffers has stored the same list, since Buy looks the offer up there.
void ShopMenu::GenerateDailyOffers() {
    std::vector<ShopItem> items = PlayerDataManager::GenerateDailyOffers();
    InitOfferItems(items);
    PlayerDataManager::SetDailyOfferTime();
    PlayerDataManager::SetDailyOffers(items);
}

void ShopMenu::ResetOfferItems() {
    for (auto& card : dailyOffers)
        if (card) engine::GameObject::Destroy(card->gameObject());
    dailyOffers.clear();
}

// Brings the existing cards into line with the stored offers by index. It creates and destroys
// none, and hides those that can no longer be sold.
void ShopMenu::UpdateOfferItems() {
    if (!PlayerDataManager::HasActiveDailyOffer()) {
        Show(dailyOfferSection, false);
        return;
    }
    const std::vector<ShopItem> stored = PlayerDataManager::GetActiveDailyOffers();
    for (auto& card : dailyOffers) {
        if (!card) continue;
        const ShopItem* offer = FindStored(stored, card->index);
        if (!offer) {
            // Taken out of the set (its tank is full): nothing left to sell.
            card->gameObject()->SetActive(false);
            continue;
        }
        const Tank* tank = PlayerDataManager::Config().GetTank(offer->id);
        const bool locked = tank && PlayerDataManager::IsTankLocked(*tank);
        // Coin offers and bought ones stay in view; an unbought gem offer stays only while its
        // tank is locked. An id that names no tank counts as not locked, so such a gem offer is
        // hidden.
        if (offer->currency == CurrencyType::Coins || offer->bought || locked) {
            card->SetValues(card->index, *offer);
        } else {
            // A gem offer for a tank a chest has meanwhile unlocked.
            card->gameObject()->SetActive(false);
        }
    }
}

}  // namespace game
