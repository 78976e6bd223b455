// The shop on the menu scene with the shipped configuration: purchases with
// enough and too little currency, the out-of-currency route there and back,
// the day's offers across a day change and a restart, a hostile save, and a
// store purchase on a desktop with no store.
#include <algorithm>

#include "core/extensions.h"
#include "core/shop_item.h"
#include "core/tank.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "screens/chest_popup.h"
#include "screens/out_of_currency_popup.h"
#include "screens/shop_menu.h"
#include "screens/shop_popups.h"
#include "sdk/iap_item.h"
#include "sdk/iap_manager.h"
#include "test_meta_fixture.h"

namespace {

using game::CurrencyType;
using game::GarageMenu;
using game::MenuController;
using game::ShopItem;
using game::ShopItemType;
using game::ShopMenu;
using game::TankPrefs;
using garagetest::Shipped;
using metatest::DateTime;
using PDM = game::PlayerDataManager;
using Section = ShopMenu::Section;

// Shop state, purchase state and TankPrefs are reached through static members, so one test could
// leak into the next; the fixture resets its share of them at both ends. Tests fill the save first
// and then call OpenShop, because the shop takes its offers from what is stored.
class ShopTest : public metatest::MetaScreenTest {
  protected:
    // The failure handler goes in last, so nothing that the resets clear can take it away again.
    void SetUp() override {
        MetaScreenTest::SetUp();
        game::IAPManager::ResetForTests();
        ConnectPurchaseFailed();
    }
    void TearDown() override {
        ShopMenu::ResetForTests();
        game::IAPManager::ResetForTests();
        MetaScreenTest::TearDown();
    }
    // Routes a failed store purchase to its popup and drops the message text. The desktop store
    // test depends on this handler to see the popup.
    void ConnectPurchaseFailed() {
        game::IAPManager::ShowPurchaseFailed = [](const std::string&) {
            MenuController::ShowMenu<game::PurchaseFailedPopup>();
        };
    }
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns a pointer. Two frames pass before the shop is handed back, so callers read it after
    // it has been updated.
    ShopMenu* OpenShop() {
        ShopMenu* shop = MenuController::ShowMenu<ShopMenu>();
        EXPECT_NE(shop, nullptr);
        Frames(2);
        return shop;
    }
    // Runs a frame after hiding, so a later OpenShop starts from a shop that has finished closing.
    void Close() {
        MenuController::HideMenu<ShopMenu>();
        Frames(1);
    }
    // The cards the shop shows, in slot order.
    static std::vector<game::DailyOfferElement*> Cards(ShopMenu* shop) {
        // Empty and inactive slots are skipped, so a position in this list is not a slot number;
        // compare the card's own index for that. The pointers are borrowed from the shop's
        // dailyOffers and must not be kept beyond those elements.
        std::vector<game::DailyOfferElement*> out;
        for (auto& c : shop->dailyOffers)
            if (c && c->gameObject()->activeSelf()) out.push_back(c.get());
        return out;
    }
    // The type follows from the currency: gems give a PremiumCard, anything else a TankCard.
    // Fields not named here, such as bought, keep the defaults of ShopItem.
    static ShopItem Offer(int index, const char* id, CurrencyType currency, int price, int count) {
        ShopItem s;
        s.index = index;
        s.id = id;
        s.currency = currency;
        s.type =
            currency == CurrencyType::Gems ? ShopItemType::PremiumCard : ShopItemType::TankCard;
        s.price = price;
        s.count = count;
        return s;
    }
    // Stores the set and its time together. Call it before OpenShop, so that the shop opens on
    // these offers and not on a set of its own; the withdrawn offer test counts on finding exactly
    // its two.
    static void StoreOffers(const std::vector<ShopItem>& offers) {
        PDM::SetDailyOffers(offers);
        PDM::SetDailyOfferTime();
    }
};

TEST_F(ShopTest, PurchasesTakeThePriceAndGrantTogether) {
    // The rows cover the edges of the price check: 100 - 40 leaves 60, an exact 40 is enough and
    // leaves 0, 39 is one short and stays whole. A price of -5 must be refused, or the balance of
    // 50 would grow to 55.
    struct Case {
        int balance, price;
        bool bought;
        int after;
    } cases[] = {{100, 40, true, 60}, {40, 40, true, 0}, {39, 40, false, 39}, {50, -5, false, 50}};
    for (const auto& c : cases) {
        TankPrefs::SetInt("gems", c.balance);
        // The short case leaves its popup open. Without this the next row, which expects no popup,
        // would see the old one.
        MenuController::HideMenu<game::OutOfCurrencyPopup>();
        bool granted = false;
        const bool ok = ShopMenu::TryPurchase(c.price, CurrencyType::Gems, [&] { granted = true; });
        EXPECT_EQ(ok, c.bought) << c.balance << " for " << c.price;
        EXPECT_EQ(granted, c.bought);
        // A negative price is refused without being a shortage, so the last row expects neither a
        // purchase nor a popup.
        EXPECT_EQ(PDM::GetGems(), c.after);
        // Too little: the popup names the currency and the whole price.
        const bool shortOf = c.price >= 0 && !c.bought;
        EXPECT_EQ(MenuController::IsShown<game::OutOfCurrencyPopup>(), shortOf);
        if (shortOf) {
            auto* popup = MenuController::GetMenu<game::OutOfCurrencyPopup>();
            EXPECT_EQ(popup->currency, CurrencyType::Gems);
            EXPECT_EQ(popup->count, c.price);
        }
    }
    // A second press while a purchase is being carried out does nothing.
    TankPrefs::SetInt("coins", 100);
    int inner = 0;
    // The second purchase is tried from inside the grant callback of the first, the one moment
    // when a purchase is certainly under way. Had both gone through, 100 coins would end at 80 and
    // not 90.
    ShopMenu::TryPurchase(10, CurrencyType::Coins, [&] {
        EXPECT_FALSE(ShopMenu::TryPurchase(10, CurrencyType::Coins, [&] { ++inner; }));
    });
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(PDM::GetCoins(), 90);
}

TEST_F(ShopTest, AChestForGemsIsPaidGrantedAndSaved) {
    ShopMenu* shop = OpenShop();
    // The search below starts at the third item, so begin() + 2 needs at least three of them.
    ASSERT_GE(shop->chestItems.size(), 3u);
    auto& rare = *std::find_if(shop->chestItems.begin() + 2, shop->chestItems.end(),
                               [](const auto& i) { return i.rarity == game::Rarity::Rare; });
    const int price = Shipped()->GetChest(game::Rarity::Rare).gemValue;
    EXPECT_EQ(rare.price->text(), std::to_string(price));
    // The 7 gems on top show that exactly the price was taken: emptying the balance would leave 0.
    PDM::AddGems(price + 7, false);
    const int coins = PDM::GetCoins();
    rare.button->Press();
    EXPECT_EQ(PDM::GetGems(), 7);
    // The amount of coins is not fixed by the test, so it is only compared with the earlier
    // balance here and remembered for the exact check after the reload.
    const int granted = PDM::GetCoins();
    EXPECT_GT(granted, coins) << "every chest holds coins";
    EXPECT_TRUE(MenuController::IsShown<game::ChestPopup>()) << "the chest opens in its popup";
    MenuController::HideMenu<game::ChestPopup>();
    Frames(2);
    EXPECT_TRUE(MenuController::IsShown<ShopMenu>());
    // The save files hold the price and the goods together.
    TankPrefs::ResetForTests();
    // No Save call comes before the reload, unlike in the restart test, so the purchase itself
    // must have written both the 7 gems and the coins.
    TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetGems(), 7);
    EXPECT_EQ(PDM::GetCoins(), granted);

    // Too few gems now: nothing is taken or granted, the popup says so.
    const int coinsNow = PDM::GetCoins();
    rare.button->Press();
    EXPECT_EQ(PDM::GetGems(), 7);
    EXPECT_EQ(PDM::GetCoins(), coinsNow);
    EXPECT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
}

TEST_F(ShopTest, OutOfCurrencyLeadsIntoTheShopAndBack) {
    // From the garage, short of coins: OK opens the shop at the coin packs.
    GarageMenu* garage = Open(0);
    ASSERT_NE(garage, nullptr);
    auto* popup = MenuController::ShowMenu<game::OutOfCurrencyPopup>();
    popup->SetCurrency(CurrencyType::Coins, 5000);
    Frames(1);
    popup->OnOk();
    // The shop scrolls to its section over several frames, so the position can only be compared
    // with the target once the movement has ended.
    Frames(40);
    ShopMenu* shop = ShopMenu::instance();
    ASSERT_TRUE(MenuController::IsShown<ShopMenu>());
    EXPECT_FALSE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    EXPECT_NEAR(shop->ScrollPosition(), shop->ScrollTarget(Section::Coins), 0.01);
    EXPECT_NEAR(shop->ScrollPosition(), 0, 0.01) << "the coin packs end the list";
    // Back closes the shop and leaves the garage as it was.
    MenuController::HandleBackButton();
    Frames(2);
    EXPECT_FALSE(MenuController::IsShown<ShopMenu>());
    EXPECT_TRUE(MenuController::IsShown<GarageMenu>());

    // Over the chest popup the shop drops its chest and offer sections, and
    // gets them back when it closes.
    auto chestPopupActive = game::OutOfCurrencyPopup::isChestPopupActive;
    // Makes the popup believe it was opened over the chest popup, without having to open a chest.
    // The real function was copied first.
    game::OutOfCurrencyPopup::isChestPopupActive = [] { return true; };
    popup = MenuController::ShowMenu<game::OutOfCurrencyPopup>();
    popup->SetCurrency(CurrencyType::Gems, 90);
    popup->OnOk();
    Frames(40);
    // The function is static and would otherwise stay replaced for later tests. Keep ASSERT out of
    // the lines between the swap and this one, since a failing ASSERT returns early and skips the
    // restore.
    game::OutOfCurrencyPopup::isChestPopupActive = chestPopupActive;
    EXPECT_FALSE(shop->chestsSection->activeSelf());
    EXPECT_FALSE(shop->dailyOfferSection->activeSelf());
    EXPECT_NEAR(shop->ScrollPosition(), 0, 0.01);
    Close();
    EXPECT_TRUE(shop->chestsSection->activeSelf());
}

TEST_F(ShopTest, ScrollTargetsAndIdempotentSections) {
    ShopMenu* shop = OpenShop();
    ASSERT_FALSE(shop->subscriptionSection->activeSelf()) << "the subscription is active";
    const float chests = shop->chestsSection->GetComponent<engine::RectTransform>()->sizeDelta().y;
    // Positions run from -contentHeight at the start of the list to 0 at its end. The offers come
    // first and so sit at -contentHeight, the chests lie their own height before the end, and the
    // gems are reached at 0.
    EXPECT_FLOAT_EQ(shop->ScrollTarget(Section::Chests), -chests);
    EXPECT_FLOAT_EQ(shop->ScrollTarget(Section::DailyOffers), -shop->contentHeight);
    EXPECT_FLOAT_EQ(shop->ScrollTarget(Section::Gems), 0);
    EXPECT_GT(shop->contentHeight, 0);

    ShopMenu::ScrollToSection(Section::Gems);
    Frames(3);
    // After three frames the view must be strictly between start and end, which proves that it
    // glides and does not jump.
    const float midway = shop->ScrollPosition();
    EXPECT_GT(midway, -shop->contentHeight);
    EXPECT_LT(midway, 0);
    Frames(30);
    EXPECT_NEAR(shop->ScrollPosition(), 0, 0.01);

    // Hiding an already hidden section does not jump back to the start.
    shop->HideSection(Section::Subscriptions);
    EXPECT_NEAR(shop->ScrollPosition(), 0, 0.01);
    // Taken while the chests are still shown, so it serves both checks: hiding them removes their
    // height and a further 24, and showing them again must bring back exactly this value.
    const float before = shop->contentHeight;
    shop->HideSection(Section::Chests);
    EXPECT_FLOAT_EQ(shop->contentHeight, before - chests - 24);
    EXPECT_NEAR(shop->ScrollPosition(), -shop->contentHeight, 0.01) << "back at the start";
    shop->ShowSection(Section::Chests);
    EXPECT_FLOAT_EQ(shop->contentHeight, before);
}

TEST_F(ShopTest, TimerTexts) {
    using engine::TimeSpan;
    // Only the hours within a day are printed, so 26 hours read 02:00:00. A span of zero or less
    // gives an empty text, not zeros or a minus sign.
    EXPECT_EQ(ShopMenu::FormatChestTimer(TimeSpan(1, 2, 5)), "01:02:05");
    EXPECT_EQ(ShopMenu::FormatChestTimer(TimeSpan(26, 0, 0)), "02:00:00");
    EXPECT_EQ(ShopMenu::FormatChestTimer(TimeSpan(0, 4, 0)), "00:04:00");
    EXPECT_EQ(ShopMenu::FormatChestTimer(TimeSpan()), "");
    EXPECT_EQ(ShopMenu::FormatChestTimer(TimeSpan(0, 0, -3)), "");
    // The gem timer has no hours field: 1:05:07 becomes 05:07.
    EXPECT_EQ(ShopMenu::FormatGemTimer(TimeSpan(1, 5, 7)), "05:07");
}

TEST_F(ShopTest, OffersKeepTheirDayAcrossARestartAndChangeWithTheCalendar) {
    Own(1, 1);
    Own(4, 1);
    ShopMenu* shop = OpenShop();
    const std::string stored = TankPrefs::GetString("currentDailyOffers", "");
    ASSERT_FALSE(stored.empty()) << "the day's offers are drawn and stored";
    auto cards = Cards(shop);
    ASSERT_FALSE(cards.empty());
    // Buy the first coin offer.
    auto coinCard = std::find_if(cards.begin(), cards.end(),
                                 [](auto* c) { return c->item.currency == CurrencyType::Coins; });
    ASSERT_NE(coinCard, cards.end());
    // Kept as a number because the shop is opened again on reloaded offers, and the card has to be
    // found there by its slot.
    const int boughtIndex = (*coinCard)->index;
    // Adds at least the price, so the purchase cannot fail for lack of coins and the card count
    // must rise by the offer's count.
    PDM::AddCoins((*coinCard)->item.price, false, false);
    const int cardsBefore = PDM::GetTankCardCount(*Shipped()->GetTank((*coinCard)->item.id));
    (*coinCard)->mainButton->Press();
    EXPECT_EQ(PDM::GetTankCardCount(*Shipped()->GetTank((*coinCard)->item.id)),
              cardsBefore + (*coinCard)->item.count);
    EXPECT_FALSE((*coinCard)->mainButton->interactable());
    Close();

    // A restart on the same day: the same offers with the bought mark.
    TankPrefs::Save();
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    PDM::ResetRunState();
    // Half an hour before midnight is still the same calendar day, so the stored set has to
    // survive this late.
    SetLocalNow(DateTime(2024, 3, 14, 23, 30, 0));
    shop = OpenShop();
    auto again = PDM::GetActiveDailyOffers();
    ASSERT_FALSE(again.empty());
    int boughtCards = 0;
    for (auto* c : Cards(shop)) {
        if (c->index != boughtIndex) continue;
        ++boughtCards;
        EXPECT_TRUE(c->item.bought);
        EXPECT_FALSE(c->mainButton->interactable());
        EXPECT_EQ(c->graphicButton->sprite(), shop->buttonDisabledSprite);
    }
    // The loop skips every other card, so without this count a vanished offer would pass
    // unnoticed.
    EXPECT_EQ(boughtCards, 1);
    Close();

    // The next day: a new set, nothing bought.
    SetLocalNow(DateTime(2024, 3, 15, 0, 0, 5));
    shop = OpenShop();
    for (const ShopItem& o : PDM::GetActiveDailyOffers()) EXPECT_FALSE(o.bought);
    // The stored reset time is the coming midnight, so a set drawn early on the 15th runs until
    // the 16th at 00:00.
    EXPECT_EQ(TankPrefs::GetString("dailyOfferResetTime", ""),
              game::Extensions::DateTimeToString(DateTime(2024, 3, 16)));
}

TEST_F(ShopTest, ABoughtOrWithdrawnOfferCannotBeBoughtAgain) {
    Own(1, 1);
    const game::Tank& owned = At(1);
    const game::Tank& locked = At(7);
    StoreOffers({Offer(0, locked.id.c_str(), CurrencyType::Gems, 30, 1),
                 Offer(1, owned.id.c_str(), CurrencyType::Coins, 200, 4)});
    PDM::AddGems(100, false);
    PDM::AddCoins(1000, false, false);
    const game::Tank* revealed = nullptr;
    // The lambda writes to a local by reference, so it may only be called while this test body
    // runs.
    ShopMenu::showNewTank = [&](const game::Tank& t) { revealed = &t; };
    ShopMenu* shop = OpenShop();
    auto cards = Cards(shop);
    ASSERT_EQ(cards.size(), 2u);

    // The gem offer unlocks the tank, shows the reveal and is stored bought.
    cards[0]->mainButton->Press();
    // 100 gems less the price of 30. A second charge would show as 40 in the check after Buy.
    EXPECT_EQ(PDM::GetGems(), 70);
    EXPECT_FALSE(PDM::IsTankLocked(locked));
    // Compares addresses, so the callback must receive the catalogue's own tank and not a copy.
    EXPECT_EQ(revealed, &locked);
    EXPECT_TRUE(PDM::GetActiveDailyOffers()[0].bought);
    EXPECT_NE(TankPrefs::GetString("currentDailyOffers", "").find("\"Bought\":1"),
              std::string::npos);
    cards[0]->Buy();  // pressed again (the button is off): nothing
    EXPECT_EQ(PDM::GetGems(), 70);

    // The coin offer's tank fills up from elsewhere: its offer leaves the
    // set, and its card no longer sells anything.
    PDM::AddTankCards(owned.id, Shipped()->GetMaxTankCardCount(owned));
    ASSERT_EQ(PDM::GetActiveDailyOffers().size(), 1u);
    cards[1]->Buy();
    EXPECT_EQ(PDM::GetCoins(), 1000) << "no price is taken for a withdrawn offer";
    // The refresh comes after the Buy, so the refusal above had to come from Buy itself and not
    // from a card already hidden.
    shop->UpdateOfferItems();
    EXPECT_FALSE(cards[1]->gameObject()->activeSelf());
}

TEST_F(ShopTest, AHostileSaveGivesNoCrashAndNoFreeCurrency) {
    Own(1, 1);
    // Entries 0, 1 and 2 each differ from the sound entry 4 in one value beside the index: Id 999,
    // a price of -900 and a count of 0. Entry 3 offers a card for 0 gems. Each must be dropped
    // without taking the sound one along.
    TankPrefs::SetString(
        "currentDailyOffers",
        R"([{"Index":0,"Type":3,"Rarity":1,"Currency":0,"Price":50,"Discount":0,"Id":999,"Count":3,"Bought":0},)"
        R"({"Index":1,"Type":3,"Rarity":1,"Currency":0,"Price":-900,"Discount":0,"Id":2,"Count":3,"Bought":0},)"
        R"({"Index":2,"Type":3,"Rarity":1,"Currency":0,"Price":50,"Discount":0,"Id":2,"Count":0,"Bought":0},)"
        R"({"Index":3,"Type":5,"Rarity":1,"Currency":1,"Price":0,"Discount":0,"Id":8,"Count":1,"Bought":0},)"
        R"({"Index":4,"Type":3,"Rarity":1,"Currency":0,"Price":50,"Discount":0,"Id":2,"Count":3,"Bought":0}])");
    // A reset time of tomorrow's midnight keeps the set current. If it had run out, a fresh set
    // could replace the entries and they would never be tested.
    TankPrefs::SetString("dailyOfferResetTime",
                         game::Extensions::DateTimeToString(DateTime::Today().AddDays(1)));
    ShopMenu* shop = OpenShop();
    auto cards = Cards(shop);
    ASSERT_EQ(cards.size(), 1u) << "only the sound offer is shown";
    // The offer keeps its saved index of 4 although it is now the first in the active set, where
    // the last check finds it at [0].
    EXPECT_EQ(cards[0]->index, 4);
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_EQ(PDM::GetGems(), 0);
    cards[0]->mainButton->Press();  // 50 coins short
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    MenuController::HideMenu<game::OutOfCurrencyPopup>();
    // Exactly the price, so the purchase goes through and ends at 0 again.
    PDM::AddCoins(50, false, false);
    cards[0]->mainButton->Press();
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_TRUE(PDM::GetActiveDailyOffers()[0].bought);
}

TEST_F(ShopTest, AStorePurchaseFailsCleanlyOnTheDesktop) {
    auto* facade = engine::GameObject::Create("IAPManager")->AddComponent<game::IAPManager>();
    facade->Initialize();
    ShopMenu* shop = OpenShop();
    ASSERT_FALSE(shop->gemIAPItems.empty());
    game::IAPItem* pack = shop->gemIAPItems[1].get();
    EXPECT_EQ(pack->iapId, Shipped()->gemPacks[1].iapId);
    EXPECT_EQ(pack->priceText->text(), "Not available") << "no store reports a price";
    const int gems = PDM::GetGems();
    pack->button->Press();
    shop->gemIAPItems[0]->button->Press();  // a second purchase meanwhile is ignored
    // Still the first pressed pack: had the second press been accepted, the id would be that of
    // item 0. The failure has not arrived yet, as it is only expected after the frames below.
    EXPECT_EQ(game::IAPManager::InProgressIAPID, pack->iapId);
    Frames(3);
    EXPECT_FALSE(game::IAPManager::IAPTransactionInProgress);
    EXPECT_TRUE(MenuController::IsShown<game::PurchaseFailedPopup>());
    EXPECT_EQ(PDM::GetGems(), gems) << "nothing is granted";
    EXPECT_FALSE(game::IAPManager::GetSomeIAPBought());
}

TEST_F(ShopTest, BundlePopupFromAProductAndClosedUnbought) {
    game::Product product;
    product.definition.id = "bundle_starter";
    // Each payout is an amount and a name. The name tank3Cards has to be split into the tank's id,
    // tank3, which then picks both the preview and the tank index.
    product.definition.payouts = {{120, "gems"}, {3000, "coins"}, {1, "tank3Cards"}};
    auto* popup = MenuController::ShowMenu<game::BundlePopup>();
    ASSERT_NE(popup, nullptr);
    popup->SetIAP(product);
    EXPECT_EQ(popup->gems, 120);
    EXPECT_EQ(popup->coins, 3000);
    EXPECT_EQ(popup->gemAmountText->text(), "120");
    ASSERT_GE(popup->tanks.size(), 3u);
    EXPECT_TRUE(popup->tanks[2].parent->activeSelf()) << "tank3 is preview 2";
    EXPECT_FALSE(popup->tanks[0].parent->activeSelf());
    EXPECT_EQ(popup->tankIndex, Shipped()->GetTankIndex("tank3"));
    MenuController::HideMenu<game::BundlePopup>();
    EXPECT_FALSE(popup->bought);
    // Closing must also clear the preview, or a later bundle with another tank would show tank3
    // beside it.
    EXPECT_FALSE(popup->tanks[2].parent->activeSelf());
}

}  // namespace
