/*
 * Runs the shop's popups for bundles, subscriptions, ad removal and restored purchases, and builds
 * the layout of most of them. BuildShopPopups creates the screens and stores their widgets in the
 * popup fields, which the OnEnable, Start and OnDisable methods then use. Purchases report back
 * through the onComplete callback of an IAPItem, and most popups close through
 * MenuController::HideMenu with their own type. BundlePopup also carries state from one step to
 * the next: OnEnable clears bought, the purchase sets it, and OnDisable reads it to decide what to
 * report.
 */
#include "screens/shop_popups.h"

#include <algorithm>
#include <charconv>

#include "core/player_data_manager.h"
#include "core/shop_item.h"
#include "core/tank.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/application.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/state_event.h"
#include "online/tank_analytics.h"
#include "screens/garage_menu.h"
#include "screens/shop_menu.h"
#include "sdk/iap_item.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;

namespace {

// The number after "tank" in a tank id; 0 when there is none.
int TankNumber(const std::string& id) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (id.rfind("tank", 0) != 0) return 0;
    int n = 0;
    auto [end, ec] = std::from_chars(id.data() + 4, id.data() + id.size(), n);
    // The digits must run to the end of the id: "tank12" gives 12, while "tank", "tank12b" and a
    // number too large for int give 0. A minus sign is accepted, so "tank-3" gives -3 and callers
    // have to check the range.
    return ec == std::errc() && end == id.data() + id.size() ? n : 0;
}

}  // namespace

// ---- bundle

void BundlePopup::OnEnable() {
    // Cleared on every showing, or a purchase from an earlier one would be reported again when the
    // popup closes.
    bought = false;
    for (auto& t : tanks) Show(t.parent, false);
    Show(bundleTanksContainer, true);
}

// Loads a product into the popup: its amounts, its tank preview and what happens once it is
// bought. Call it after OnEnable, which hides all the tank slots and would take the preview away
// again.
void BundlePopup::SetIAP(const Product& product) {
    productId = product.definition.id;
    if (iapItem) iapItem->InitIap(productId);
    // These fields outlive one showing, and OnDisable reports them. Without the reset, a product
    // with no coins or no tank would be reported with those of the product before it.
    coins = gems = 0;
    tankName.clear();
    tankIndex = -1;
    const Variables& config = PlayerDataManager::Config();
    // Each payout line sets its field and does not add to it, so the last line of a kind counts:
    // gems of 50 and then 20 leave 20.
    for (const PayoutDefinition& payout : product.definition.payouts) {
        const ShopItem line = ShopItem::FromPayoutDefinition(payout);
        if (line.type == ShopItemType::Gem) {
            gems = line.count;
            if (gemAmountText) gemAmountText->SetText(std::to_string(gems));
        } else if (line.type == ShopItemType::Coin) {
            coins = line.count;
            if (coinAmountText) coinAmountText->SetText(std::to_string(coins));
        } else if (line.type == ShopItemType::TankCard) {
            const Tank* tank = config.GetTank(line.id);
            if (!tank) {
                Log::Warningf("bundle: \"{}\" names no tank; no preview", line.id);
                continue;
            }
            tankName = tank->name;
            // Set before the preview is looked up, so a tank without a slot still gets its name
            // shown and its reveal after the purchase.
            tankIndex = config.GetTankIndex(tank->id);
            const int n = TankNumber(tank->id);
            // Slots are numbered from 1 in the order BuildBundle made them, so "tank3" uses
            // tanks[2]. The 0 that TankNumber gives for an unreadable id falls through to the
            // warning.
            if (n >= 1 && n <= static_cast<int>(tanks.size())) {
                auto& slot = tanks[static_cast<size_t>(n - 1)];
                Show(slot.parent, true);
                if (slot.preview) slot.preview->SetSprite(engine::Art::GetSprite(tank->card));
            } else {
                Log::Warningf("bundle: no preview for \"{}\"", tank->id);
            }
            if (tankNameText) tankNameText->SetText(engine::Localization::Get(tank->name));
        }
    }
    if (iapItem) {
        engine::Ref<BundlePopup> self(this);
        iapItem->onComplete = [self] {
            if (!self) return;
            // Must be set before HideMenu, because OnDisable reads it to tell a purchase from a
            // refusal. The index is copied out first too, so the reveal needs nothing from the
            // popup once it is hidden.
            self->bought = true;
            const int index = self->tankIndex;
            MenuController::HideMenu<BundlePopup>();
            if (showNewTank && index >= 0) showNewTank(index);
        };
    }
}

// Closing is where the outcome is reported, so the purchase and the close button share this one
// path. With no product loaded there is nothing to report.
void BundlePopup::OnDisable() {
    for (auto& t : tanks) Show(t.parent, false);
    Show(bundleTanksContainer, false);
    if (productId.empty()) return;
    if (bought)
        TankAnalytics::BoughtBundle(productId, tankName, gems, coins);
    else
        TankAnalytics::DeclinedBundle(productId, tankName);
    GarageMenu* garage = GarageMenu::instance();
    // tankIndex counts in the configuration's order, while the garage has its own, hence the
    // conversion. The garage is moved only if it is on screen and the bundle named a known tank.
    if (bought && garage && garage->gameObject()->activeInHierarchy() && tankIndex >= 0)
        garage->SetTank(PlayerDataManager::Config().GetTankGarageIndex(tankIndex));
}

void BundlePopup::Start() {
    if (closeButton)
        closeButton->onClick.AddListener([] { MenuController::HideMenu<BundlePopup>(); });
}

// ---- subscription

void SubscriptionManagePopup::OnEnable() {
    if (statusText)
        if (auto* lt = statusText->gameObject()->GetComponent<engine::LocalizedText>())
            lt->SetParameter("STATUS", engine::Localization::Get("Active"));
    if (vipText) MenuController::AnimateVipGradient(vipText.get(), this);
}

void SubscriptionManagePopup::Start() {
    if (linkButton)
        linkButton->onClick.AddListener([this] {
            // Only a web page is ever opened.
            if (googlePlayLink.rfind("https://", 0) == 0)
                engine::Application::OpenURL(googlePlayLink);
            else
                Log::Warning("subscription: no management page is set");
        });
    if (closeButton)
        closeButton->onClick.AddListener(
            [] { MenuController::HideMenu<SubscriptionManagePopup>(); });
}

void SubscribedPopup::Start() {
    if (okButton)
        okButton->onClick.AddListener([] { MenuController::HideMenu<SubscribedPopup>(); });
}

// Runs however the popup is closed. It also closes the subscription offer, shows the VIP rewards
// if a handler is set, and hides the subscriptions section of an open shop, since there is nothing
// left there to buy.
void SubscribedPopup::OnDisable() {
    MenuController::HideMenu<SubscriptionOfferPopup>();
    if (showVipRewards) showVipRewards();
    if (ShopMenu* shop = ShopMenu::instance(); shop && shop->gameObject()->activeInHierarchy())
        shop->HideSection(ShopMenu::Section::Subscriptions);
}

// ---- purchase popups

void NoAdsPopup::OnEnable() {
    StartCoroutine(WaitForProduct(engine::Ref<NoAdsPopup>(this)));
}

// The popup is passed as a Ref by value, so the coroutine keeps its own handle and can notice
// between frames that the popup is gone.
engine::Routine NoAdsPopup::WaitForProduct(engine::Ref<NoAdsPopup> self) {
    // Nothing initialises the item without a store, so this keeps waiting.
    while (self && !(self->iapItem && self->iapItem->initialized)) co_await engine::NextFrame();
    // The loop ends either because the item is ready or because the popup has gone; only the first
    // may go on.
    if (!self) co_return;
    int payout = 0;
    // An initialized item may still have no product; the amount then stays 0.
    if (self->iapItem->product)
        payout = static_cast<int>(self->iapItem->product->definition.payout.quantity);
    if (self->gemAmountText)
        if (auto* lt = self->gemAmountText->gameObject()->GetComponent<engine::LocalizedText>())
            lt->SetParameter("AMOUNT", std::to_string(payout));
    // Read before the sale, so the flag tells of earlier purchases only. Analytics gets it
    // negated, as whether this is the first one.
    const bool earlier = IAPManager::GetSomeIAPBought();
    engine::Ref<IAPItem> item = self->iapItem;
    self->iapItem->onComplete = [earlier, payout, item] {
        TankAnalytics::BoughtNoAdsOffer(!earlier);
        // The popup stays open for another 1.25 seconds, and the gems then fly from the buy
        // button's position at that moment. If the button or its transform is missing, they start
        // from the zero point. Hiding comes last, after the position has been read.
        MenuController::Delay(1.25f, [payout, item] {
            engine::Vector3 from{};
            if (item)
                if (auto* rt = item->gameObject()->GetComponent<engine::RectTransform>())
                    from = {rt->position().x, rt->position().y, 0};
            MenuController::AnimateCurrency(CurrencyType::Gems, payout, from, 1);
            AudioMap* map = AudioMap::instance();
            AudioMap::PlayClipAt("gemCollect", {}, map ? map->uiMixerGroup() : nullptr, 0);
            TankPrefs::SaveAndSendToCloud(true);
            MenuController::HideMenu<NoAdsPopup>();
        });
    };
}

// Noted on closing rather than on opening, and for a purchase and a refusal alike.
void NoAdsPopup::OnDisable() {
    PlayerDataManager::SetNoAdsPopupShown();
}

// Both texts sit at the same place in the panel, so showing one has to hide the other;
// SetSucceeded mirrors this.
void PurchaseRestorePopup::SetFailed() {
    Show(failedContainer, true);
    Show(succeededContainer, false);
}

void PurchaseRestorePopup::SetSucceeded() {
    Show(failedContainer, false);
    Show(succeededContainer, true);
}

void PurchaseRestorePopup::Start() {
    if (okButton)
        okButton->onClick.AddListener([] { MenuController::HideMenu<PurchaseRestorePopup>(); });
}

// Switches itself off whenever it is enabled, so the object does not stay on screen.
void RemoveAdsContrl::OnEnable() {
    gameObject()->SetActive(false);
}

// Replaces the callback of any earlier call before the object is activated. Activation leads to
// OnEnable, which attaches the purchase handler.
void RemoveAdsPop::Show(std::function<void()> onDontRemove) {
    dontRemove = std::move(onDontRemove);
    gameObject()->SetActive(true);
}

void RemoveAdsPop::OnCancel() {
    gameObject()->SetActive(false);
}

void RemoveAdsPop::OnEnable() {
    if (!removeadsIap) return;
    engine::Ref<RemoveAdsPop> self(this);
    removeadsIap->onComplete = [self] {
        if (!self) return;
        // The success event is raised while the popup is still active; the popup switches itself
        // off only afterwards.
        if (auto* state = self->removeadsIap->gameObject()->GetComponent<StateEvent>())
            state->OnSuccess();
        self->gameObject()->SetActive(false);
    };
}

// ---- layout

namespace {

using menu::kInk;
using menu::MakeScreen;
using menu::PopupSettings;
using menu::Spr;
using menu::Term;

// Builds the button and hands it back through out, which must not be null. It attaches no action:
// the popup's own Start adds the listener that closes it.
UiNode CloseButton(UiNode panel, engine::Ref<engine::Button>* out) {
    UiNode b = panel.AddButton("Close", {}, Spr("booster_back_button"))
                   .Anchor(anchor::TopRight)
                   .Pos(-56, -56)
                   .Size(88, 88);
    // The icon lies over the button, so it must let touches through to it.
    b.AddImage("Icon", Spr("booster_back_cross")).Size(48, 48).RaycastTarget(false);
    *out = b.Get<engine::Button>();
    return b;
}

// A store buy button: its price comes from the purchase facade, and reads
// "not available" while the store has not reported the product.
IAPItem* StoreButton(UiNode parent, const std::string& id, float w, float h) {
    UiNode b = parent.AddButton("Buy", {}, Spr("shop_button_green")).Size(w, h);
    b.Group();
    // The item gets the button, canvas group and price label as fields, so it can update them
    // later. The price written here is only what the store knows while the layout is being built.
    auto* item = b.object()->AddComponent<IAPItem>();
    item->iapId = id;
    item->button = b.Get<engine::Button>();
    item->canvasGroup = b.Get<engine::CanvasGroup>();
    const Product* product = IAPManager::GetIAPInfo(id);
    UiNode price = product ? b.AddText("Price", product->metadata.localizedPriceString, 34)
                           : Term(b, "Price", "StorePriceUnavailable", 28);
    price.Stretch(10, 6, 10, 0).Align(TextAnchor::MiddleCenter).Bold().TextColor(kInk);
    item->priceText = price.Get<engine::Label>();
    return item;
}

void BuildBundle(UiNode container) {
    // A placeholder that MakeScreen fills in through the pointer; the panel can be added only
    // after that call.
    UiNode screen(nullptr);
    MenuSettings s = PopupSettings();
    s.showTopCurrencies = true;
    auto* p = MakeScreen<BundlePopup>(container, "BundlePopup", s, &screen);
    UiNode panel = screen.AddImage("Panel", Spr("shop_bundle_panel")).Size(1100, 760);
    CloseButton(panel, &p->closeButton);
    Term(panel, "Title", "BundleTitle", 52)
        .Anchor(anchor::Top)
        .Pos(0, -70)
        .Size(900, 80)
        .TextColor(engine::Color::white());
    UiNode tanks = panel.AddPanel("Tanks").Anchor(anchor::Left).Pos(300, 10).Size(420, 480);
    p->bundleTanksContainer = tanks.object();
    const int count = static_cast<int>(PlayerDataManager::Config().tanks.size());
    // One slot for each tank number, and at least 10: 8 configured tanks give 10 slots, 14 give
    // 14. SetIAP finds a slot by number minus one, so they must be added in this order with no
    // gaps.
    for (int n = 1; n <= std::max(count, 10); ++n) {
        UiNode slot = tanks.AddPanel("Tank" + std::to_string(n)).Stretch();
        UiNode glow = slot.AddImage("Glow", Spr("booster_shine")).Size(460, 460);
        glow.RaycastTarget(false);
        UiNode img = slot.AddImage("Preview", nullptr).Size(300, 400).RaycastTarget(false);
        p->tanks.push_back({slot.object(), img.Get<engine::Image>()});
        // Hidden until SetIAP picks the slot that belongs to the bundle's tank.
        slot.Active(false);
    }
    UiNode name = panel.AddText("TankName", "", 40)
                      .Anchor(anchor::Bottom)
                      .Pos(-250, 90)
                      .Size(460, 60)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .TextColor(engine::Color::white());
    p->tankNameText = name.Get<engine::Label>();
    // Builds one amount row and passes its label and icon back through the two pointers. The "0"
    // stands until SetIAP writes a payout of that kind.
    auto amount = [&](const char* n, const char* icon, float y, engine::Ref<engine::Label>* text,
                      engine::Ref<engine::Image>* image) {
        UiNode row = panel.AddImage(n, Spr("shop_row_back"))
                         .Anchor(anchor::Right)
                         .Pos(-270, y)
                         .Size(420, 110);
        UiNode img = row.AddImage("Icon", Spr(icon)).Anchor(anchor::Left).Pos(70, 0).Size(90, 90);
        *image = img.Get<engine::Image>();
        UiNode t = row.AddText("Amount", "0", 52)
                       .Stretch(130, 0, 20, 0)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(engine::Color::white());
        *text = t.Get<engine::Label>();
    };
    amount("Gems", "shop_gems_epic", 170, &p->gemAmountText, &p->gemImage);
    amount("Coins", "shop_coins_epic", 30, &p->coinAmountText, &p->coinImage);
    UiNode buyHolder =
        panel.AddPanel("BuyHolder").Anchor(anchor::Right).Pos(-270, -170).Size(360, 120);
    // The product is not known yet; SetIAP gives its id to this item each time a bundle is loaded.
    p->iapItem = StoreButton(buyHolder, "", 360, 120);
}

void BuildSubscriptionManage(UiNode container) {
    UiNode screen(nullptr);
    auto* p = MakeScreen<SubscriptionManagePopup>(container, "SubscriptionManagePopup",
                                                  PopupSettings(), &screen);
    p->googlePlayLink = engine::Settings::GetString("store.subscriptionManagementUrl", "");
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(820, 560);
    CloseButton(panel, &p->closeButton);
    UiNode vip = Term(panel, "Vip", "Subscriber", 64).Anchor(anchor::Top).Pos(0, -80).Size(600, 90);
    p->vipText = vip.Get<engine::Label>();
    Term(panel, "Name", "DoubleChestSubscription", 34).Pos(0, 60).Size(700, 60).TextColor(kInk);
    UiNode status = Term(panel, "Status", "SubscriptionStatus", 34).Pos(0, -10).Size(700, 60);
    status.TextColor(kInk);
    p->statusText = status.Get<engine::Label>();
    UiNode link = panel.AddButton("Manage", {}, Spr("menu_button_green"))
                      .Anchor(anchor::Bottom)
                      .Pos(0, 90)
                      .Size(420, 100);
    Term(link, "Label", "ManageSubscription", 34).Stretch(10, 8, 10, 0).TextColor(kInk);
    p->linkButton = link.Get<engine::Button>();
}

// For popups with just a title, a text and an OK button. The listener is attached here and not in
// the popup's Start, and the type T alone tells HideMenu which popup to close. PopupPanel has to
// fill ok, as it is used without a test.
template <class T>
void OkPopup(UiNode container, const char* name, const char* title, const char* text) {
    UiNode screen(nullptr);
    MakeScreen<T>(container, name, PopupSettings(), &screen);
    engine::Ref<engine::Button> ok;
    menu::PopupPanel(screen, title, text, &ok);
    ok->onClick.AddListener([] { MenuController::HideMenu<T>(); });
}

}  // namespace

// Creates the popups under one container. Each block has its own screen variable, so a panel
// cannot end up in the popup built before it.
void BuildShopPopups(UiNode container) {
    BuildBundle(container);
    BuildSubscriptionManage(container);
    {
        UiNode screen(nullptr);
        auto* p =
            MakeScreen<SubscribedPopup>(container, "SubscribedPopup", PopupSettings(), &screen);
        menu::PopupPanel(screen, "SubscribedTitle", "SubscribedText", &p->okButton);
    }
    {
        UiNode screen(nullptr);
        MakeScreen<SubscriptionOfferPopup>(container, "SubscriptionOfferPopup", PopupSettings(),
                                           &screen);
        MakeScreen<SubscriptionTermsIOSPopup>(container, "SubscriptionTermsIOSPopup",
                                              PopupSettings(), &screen);
    }
    OkPopup<ChestProbabilityPopup>(container, "ChestProbabilityPopup", "ChestProbabilityTitle",
                                   "ChestProbabilityText");
    OkPopup<PurchaseFailedPopup>(container, "PurchaseFailedPopup", "PurchaseFailedTitle",
                                 "PurchaseFailedText");
    {
        UiNode screen(nullptr);
        auto* p = MakeScreen<NoAdsPopup>(container, "NoAdsPopup", PopupSettings(), &screen);
        // Set before the store button is built, which takes its product id from this field.
        p->iapId = IAPManager::RemoveAdsId;
        engine::Ref<engine::Button> ok;
        // No body text is passed, because the gem amount line below takes that space.
        UiNode panel = menu::PopupPanel(screen, "NoAdsTitle", nullptr, &ok);
        UiNode(ok->gameObject()).Active(false);  // the store button takes its place
        UiNode amount = Term(panel, "Amount", "NoAdsGems", 34).Pos(0, 20).Size(600, 80);
        amount.TextColor(kInk);
        p->gemAmountText = amount.Get<engine::Label>();
        UiNode holder = panel.AddPanel("BuyHolder").Anchor(anchor::Bottom).Pos(0, 80).Size(300, 96);
        // WaitForProduct polls this field, so the popup can show its gem amount only after the
        // item is assigned here and has been initialized.
        p->iapItem = StoreButton(holder, p->iapId, 300, 96);
    }
    {
        UiNode screen(nullptr);
        auto* p = MakeScreen<PurchaseRestorePopup>(container, "PurchaseRestorePopup",
                                                   PopupSettings(), &screen);
        UiNode panel = menu::PopupPanel(screen, "RestoreTitle", nullptr, &p->okButton);
        // Both results are built at the same position; SetFailed or SetSucceeded must be called to
        // leave just one of them visible.
        p->failedContainer = Term(panel, "Failed", "RestoreFailed", 32)
                                 .Pos(0, 10)
                                 .Size(620, 160)
                                 .TextColor(kInk)
                                 .object();
        p->succeededContainer = Term(panel, "Succeeded", "RestoreSucceeded", 32)
                                    .Pos(0, 10)
                                    .Size(620, 160)
                                    .TextColor(kInk)
                                    .object();
    }
}

}  // namespace game
