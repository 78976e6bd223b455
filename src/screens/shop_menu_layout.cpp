// The shop's layout: a centred column of sections (1400 units wide, so it
// fits from 4:3 to 21:9) under the top bar, scrolled by the content's bottom
// offset. Prices and contents come from the configuration.
#include <fmt/format.h>

#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "screens/shop_menu.h"
#include "sdk/iap_item.h"
#include "sdk/iap_manager.h"
#include "ui/menu_builders.h"

namespace game {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;

namespace {

using menu::kInk;
using menu::Spr;
using menu::Term;

// At a height of 1080 a 4:3 screen is 1440 units wide, so a column of 1400 leaves 20 units free on
// each side; wider screens only widen the margins.
constexpr float kWidth = 1400;
// The column less the 20 units of padding the content layout keeps at each side: 1400 - 40 = 1360.
// Change the width or the padding and this has to follow.
constexpr float kSectionWidth = 1360;
constexpr float kTopBar = 120;
constexpr float kSpacing = 24;
// Works out to (1080 - 120 - 48) / 2 = 456. At the end of the scroll the view then holds a gap,
// the gems, a gap and the coins, 24 + 456 + 24 + 456 = 960, so its upper edge meets the lower edge
// of the chests section. A pack row ends at 104 + 340 = 444, which leaves 12 units spare.
constexpr float kPackSection = (1080 - kTopBar - 2 * kSpacing) / 2;
const Color kLight = Color::white();
const Color kGold{0.99f, 0.83f, 0.30f, 1};

// Adds one full-width section to the column with its title bar on top. The height is fixed and
// does not grow with the content, so the caller must allow for the 104 units above the row plus
// the tiles: the daily offers need 104 + 420 = 524 and ask for 560. The same size goes to the
// rectangle and to the layout, which places the sections by it.
UiNode Section(UiNode content, const char* name, const char* title, float height) {
    UiNode s = content.AddPanel(name).Size(kSectionWidth, height).LayoutSize(kSectionWidth, height);
    UiNode header = s.AddImage("Header", Spr("shop_section_header"))
                        .Anchor(anchor::Top)
                        .Pos(0, -42)
                        .Size(kSectionWidth, 84);
    // The bar is decoration, so it must not take the touches that begin on it.
    header.RaycastTarget(false);
    Term(header, "Title", title, 44).Stretch(0, 8, 0, 0).TextColor(kInk);
    return s;
}

// A row of equal tiles under a section's header.
UiNode Row(UiNode section, float tileHeight) {
    // The pivot on the top edge makes -104 the row's upper border whatever the tile height is: 84
    // units of header and 20 of air.
    UiNode row = section.AddPanel("Items")
                     .Anchor(anchor::Top)
                     .Pivot({0.5f, 1})
                     .Pos(0, -104)
                     .Size(kSectionWidth, tileHeight);
    // Tiles are centred and never wrapped, so their widths plus 24 between neighbours have to stay
    // within 1360. Four tiles of 300 take 1200 + 72 = 1272.
    row.HorizontalLayout(24, {}, TextAnchor::UpperCenter);
    return row;
}

// Gives the tile the same size twice, for its rectangle and for the row's layout, so that the row
// keeps the width the caller worked out.
UiNode Tile(UiNode row, const std::string& name, float w, float h) {
    UiNode t = row.AddImage(name, Spr("shop_tile_back")).Size(w, h).LayoutSize(w, h);
    return t;
}

// With a term the title is localized and `text` is ignored; with a null term it is a plain label,
// which the gem chests use because their name is written later. Long titles shrink from 30 down to
// 18 to stay inside the 270 by 56 box.
UiNode TileTitle(UiNode tile, const char* term, const std::string& text = {}) {
    UiNode t = term ? Term(tile, "Name", term, 30) : tile.AddText("Name", text, 30);
    t.Anchor(anchor::Top).Pos(0, -38).Size(270, 56).Align(TextAnchor::MiddleCenter).Bold();
    t.BestFit(18, 30).TextColor(kLight);
    return t;
}

// The green price button of a tile, with the currency's icon.
UiNode PriceButton(UiNode tile, const char* icon, const char* sprite,
                   engine::Ref<engine::Label>* price, float width = 240) {
    // Returns the button's node, while the price label, a child of it, comes back through `price`.
    // That label is created empty, so the caller has to keep it for whoever writes the price.
    UiNode b =
        tile.AddButton("Buy", {}, Spr(sprite)).Anchor(anchor::Bottom).Pos(0, 62).Size(width, 92);
    if (icon)
        b.AddImage("Icon", Spr(icon))
            .Anchor(anchor::Left)
            .Pos(44, 4)
            .Size(52, 52)
            .RaycastTarget(false);
    // The icon is centred at 44 and 52 wide, so it ends at 70 and the text starts at 76. Without
    // an icon the text takes nearly the whole button.
    UiNode t = b.AddText("Price", "", 38)
                   .Stretch(icon ? 76 : 10, 8, 12, 0)
                   .Align(TextAnchor::MiddleCenter)
                   .Bold()
                   .TextColor(kInk);
    // A caller with no use for the label may pass null.
    if (price) *price = t.Get<engine::Label>();
    return b;
}

// Has the same place and height as the price button, so tiles of both kinds line up in a row. The
// width is 240; a caller with another tile width resizes the returned node.
UiNode VideoButton(UiNode tile, const char* term) {
    UiNode b = tile.AddButton("Video", {}, Spr("shop_button_blue"))
                   .Anchor(anchor::Bottom)
                   .Pos(0, 62)
                   .Size(240, 92);
    b.AddImage("Icon", Spr("garage_icon_video"))
        .Anchor(anchor::Left)
        .Pos(44, 4)
        .Size(52, 52)
        .RaycastTarget(false);
    Term(b, "Label", term, 26).Stretch(70, 8, 6, 0).TextColor(kInk);
    return b;
}

// Builds the parts for every kind of offer at once, stacked in the middle of one card, and hands
// their references to the component. The chest, currency, discount and purchased parts start
// hidden, the cards and premium panels do not, so the code that fills a card has to switch each
// part to suit its offer. The component returned lives on the card's own object and goes with it.
DailyOfferElement* MakeOfferCard(UiNode parent) {
    UiNode card =
        parent.AddImage("DailyOffer", Spr("shop_card_blue")).Size(300, 420).LayoutSize(300, 420);
    auto* e = card.object()->AddComponent<DailyOfferElement>();
    e->cardBackgroundImage = card.Get<engine::Image>();
    UiNode header = card.AddText("Header", "", 32)
                        .Anchor(anchor::Top)
                        .Pos(0, -38)
                        .Size(270, 56)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .BestFit(18, 32)
                        .TextColor(kLight);
    e->headerText = header.Get<engine::Label>();

    UiNode chest =
        card.AddImage("Chest", Spr("chest_common")).Pos(0, 40).Size(180, 160).RaycastTarget(false);
    e->chestContainer = chest.object();
    chest.Active(false);
    UiNode currency = card.AddImage("Currency", Spr("shop_coins_rare"))
                          .Pos(0, 40)
                          .Size(180, 146)
                          .RaycastTarget(false);
    e->currencyContainer = currency.object();
    currency.Active(false);

    // The picture and its count sit on the small rarity background, while the held count hangs
    // below it as a child of the panel. Changing the background sprite therefore leaves both texts
    // in place.
    UiNode cards = card.AddPanel("Cards").Pos(0, 36).Size(200, 240);
    e->cardContainer = cards.object();
    UiNode cardBack = cards.AddImage("Back", Spr("shop_card_blue_small"))
                          .Pos(0, 10)
                          .Size(160, 210)
                          .RaycastTarget(false);
    e->cardBackground = cardBack.Get<engine::Image>();
    // Has no sprite until an offer is shown; the inset of 10 leaves the background visible as a
    // frame around it.
    UiNode cardImg =
        cardBack.AddImage("Card", nullptr).Stretch(10, 10, 10, 10).RaycastTarget(false);
    e->cardImage = cardImg.Get<engine::Image>();
    UiNode count = cardBack.AddText("Count", "", 40)
                       .Anchor(anchor::BottomRight)
                       .Pos(-60, 28)
                       .Size(110, 50)
                       .Align(TextAnchor::MiddleRight)
                       .Bold()
                       .TextColor(kGold);
    e->cardCountText = count.Get<engine::Label>();
    UiNode held = cards.AddText("Held", "", 24)
                      .Anchor(anchor::Bottom)
                      .Pos(0, -4)
                      .Size(180, 32)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .TextColor(kLight);
    e->cardHeldText = held.Get<engine::Label>();

    // The alternative to the panel above for a whole tank: a larger picture with a fixed localized
    // caption, and neither a count nor a held text.
    UiNode premium = card.AddPanel("Premium").Pos(0, 20).Size(200, 230);
    e->premiumCardContainer = premium.object();
    UiNode big =
        premium.AddImage("BigCard", nullptr).Pos(0, 20).Size(140, 184).RaycastTarget(false);
    e->premiumCardImage = big.Get<engine::Image>();
    Term(premium, "New", "NewTank", 26)
        .Anchor(anchor::Bottom)
        .Pos(0, 10)
        .Size(200, 36)
        .TextColor(kGold);

    UiNode b = card.AddButton("Buy", {}, Spr("shop_button_green"))
                   .Anchor(anchor::Bottom)
                   .Pos(0, 62)
                   .Size(250, 92);
    e->mainButton = b.Get<engine::Button>();
    // The button and its image are two components of one object, so the look can be swapped for
    // the enabled or disabled sprite without touching the button's behaviour.
    e->graphicButton = b.Get<engine::Image>();
    // This box and the discount box both stretch over the button and are alternatives to each
    // other. The currency icons are children of the button, not of either box, so they stay in
    // view whichever one is shown.
    UiNode priceBox = b.AddPanel("Price").Stretch();
    e->priceContainer = priceBox.object();
    UiNode price = priceBox.AddText("Text", "", 38)
                       .Stretch(80, 8, 14, 0)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kInk);
    e->priceText = price.Get<engine::Label>();
    // The gem and the coin share one spot and both start visible, so filling the card means hiding
    // the one that is not the offer's currency. Each ends at 48 + 26 = 74, just before the price
    // text at 80.
    UiNode gems = b.AddImage("Gem", Spr("gem"))
                      .Anchor(anchor::Left)
                      .Pos(48, 4)
                      .Size(52, 52)
                      .RaycastTarget(false);
    e->purchaseWithGems = gems.object();
    UiNode coins = b.AddImage("Coin", Spr("coin"))
                       .Anchor(anchor::Left)
                       .Pos(48, 4)
                       .Size(52, 52)
                       .RaycastTarget(false);
    e->purchaseWithCoins = coins.object();
    UiNode discount = b.AddPanel("Discount").Stretch();
    e->premiumDiscountContainer = discount.object();
    // The old price stands small and high, the new one large and lower to its right, so both fit
    // in the 92 units of the button.
    UiNode original = discount.AddText("Original", "", 26)
                          .Anchor(anchor::Left)
                          .Pos(120, 18)
                          .Size(90, 34)
                          .Align(TextAnchor::MiddleCenter)
                          .Bold()
                          .TextColor(Color{0.55f, 0.1f, 0.1f, 1});
    e->originalPriceText = original.Get<engine::Label>();
    // A bar in the same dark red as the text and centred on it. As a child of the label it moves
    // and hides with the old price.
    original.AddImage("Strike", nullptr)
        .Size(70, 4)
        .Color(Color{0.55f, 0.1f, 0.1f, 1})
        .RaycastTarget(false);
    UiNode fresh = discount.AddText("New", "", 36)
                       .Anchor(anchor::Left)
                       .Pos(164, -12)
                       .Size(140, 46)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kInk);
    e->newPriceText = fresh.Get<engine::Label>();
    // The badge sits at the card's upper right, shown with the discount.
    UiNode badge = discount.AddImage("Badge", Spr("shop_discount_badge"))
                       .Pos(86, 262)
                       .Size(104, 104)
                       .RaycastTarget(false);
    UiNode percent = badge.AddText("Percent", "", 30)
                         .Stretch()
                         .Align(TextAnchor::MiddleCenter)
                         .Bold()
                         .TextColor(kLight);
    e->discountText = percent.Get<engine::Label>();
    discount.Active(false);
    // The check mark takes the very place of the buy button, so the two are meant to be shown in
    // turn. Its caption is a child placed above it and needs no switching of its own.
    UiNode done = card.AddImage("Purchased", Spr("shop_check"))
                      .Anchor(anchor::Bottom)
                      .Pos(0, 62)
                      .Size(84, 84)
                      .RaycastTarget(false);
    Term(done, "Label", "Purchased", 26)
        .Anchor(anchor::Top)
        .Pos(0, 24)
        .Size(240, 36)
        .TextColor(kLight);
    e->purchased = done.object();
    done.Active(false);
    return e;
}

}  // namespace

// Builds the whole screen once from the configuration as it stands at this moment, so the
// configuration has to be loaded before the call, and a later change in the number of chests or
// packs does not alter the rows. No button gets its action here: the references are stored in the
// component, which wires them on its first frame.
ShopMenu* BuildShopMenu(UiNode container) {
    MenuSettings s;
    s.useBg = true;
    s.hidePrev = true;
    s.showTopCurrencies = true;
    s.showTopCurrencyButtons = true;
    s.showTopExitButton = true;
    s.showTopBackground = true;
    // Starts empty and is filled by MakeScreen with the root that everything below is attached to.
    UiNode screen(nullptr);
    auto* shop = menu::MakeScreen<ShopMenu>(container, "ShopMenu", s, &screen);
    shop->buttonEnabledSprite = Spr("shop_button_green");
    shop->buttonDisabledSprite = Spr("shop_button_gray");
    shop->cardBackgroundWhite = Spr("shop_card_white");
    shop->cardBackgroundBlue = Spr("shop_card_blue");
    shop->cardBackgroundOrange = Spr("shop_card_orange");
    shop->cardBackgroundPurple = Spr("shop_card_purple");
    shop->cardBackgroundBlueSmall = Spr("shop_card_blue_small");
    shop->cardBackgroundOrangeSmall = Spr("shop_card_orange_small");
    shop->cardBackgroundPurpleSmall = Spr("shop_card_purple_small");
    // The currency sprites must be set before the gem and coin sections are built, since these
    // copy them into their own art tables; set later, the packs would have no picture.
    shop->commonCoinsSprite = Spr("shop_coins_common");
    shop->rareCoinsSprite = Spr("shop_coins_rare");
    shop->epicCoinsSprite = Spr("shop_coins_epic");
    shop->commonGemsSprite = Spr("shop_gems_common");
    shop->rareGemsSprite = Spr("shop_gems_rare");
    shop->epicGemsSprite = Spr("shop_gems_epic");
    const Variables& config = PlayerDataManager::Config();

    screen.AddImage("Background", Spr("shop_bg")).Stretch().RaycastTarget(false);
    UiNode list = screen.AddScrollView("List", false, true);
    // Anchored to the middle across and to both ends in height: the list keeps its 1400 units on
    // any screen, while its height follows the screen less the 120 of the top bar.
    list.Anchors({0.5f, 0}, {0.5f, 1})
        .Pivot({0.5f, 0.5f})
        .Offsets({-kWidth / 2, 0}, {kWidth / 2, -kTopBar});
    if (auto* scroll = list.Get<engine::ScrollRect>()) {
        // Clamped stops the content at its two ends, which keeps the bottom offset within the
        // range that the scroll position relies on.
        scroll->movementType = engine::ScrollRect::MovementType::Clamped;
        scroll->scrollSensitivity = 60;
    }
    // The scroll view returns only its content, so the viewport is reached as the content's
    // parent. It has to be the direct parent, because scroll distances are measured against it.
    UiNode viewport(list.Content().object()->parent());
    shop->viewport = viewport.rect();
    UiNode content = list.Content();
    // Filling the viewport, the bottom edge below it: its bottom offset is the
    // scroll position (-contentHeight at the start, 0 at the end).
    content.Anchors({0, 0}, {1, 1}).Pivot({0.5f, 0});
    // The padding gives 20 at the left and right, 16 on top and none at the bottom. With nothing
    // below the coins, the last view comes out at exactly 960 units.
    content.VerticalLayout(kSpacing, {20, 20, 16, 0}, TextAnchor::UpperCenter);
    shop->contentContainer = content.rect();

    // Built although it is hidden, so that specialOfferSection refers to a real object and the
    // section can be shown without building it then.
    UiNode special = Section(content, "SpecialOffer", "SpecialOffer", 300);
    shop->specialOfferSection = special.object();
    special.Active(false);  // nothing is on special offer

    UiNode daily = Section(content, "DailyOffers", "DailyOffers", 560);
    shop->dailyOfferSection = daily.object();
    UiNode offers = Row(daily, 420);
    // The row stays empty here. The shop adds the cards to it later through offerTemplate, one for
    // each offer that has something to show.
    shop->dailyOfferContainer = offers.object();
    shop->offerTemplate = &MakeOfferCard;

    UiNode subs = Section(content, "Subscriptions", "Subscriptions", 340);
    shop->subscriptionSection = subs.object();
    {
        UiNode tile = Tile(Row(subs, 200), "DoubleChest", 900, 200);
        Term(tile, "Name", "DoubleChestSubscription", 34)
            .Anchor(anchor::Left)
            .Pivot({0, 0.5f})
            .Pos(40, 0)
            .Size(500, 80)
            .TextColor(kLight);
        // The 260 wide holder is centred 170 from the right edge, so it ends 40 short of it, the
        // same margin as the name has on the left. The button simply fills it.
        UiNode holder = tile.AddPanel("Holder").Anchor(anchor::Right).Pos(-170, 0).Size(260, 96);
        // Group has to come before the component is set up, as it adds the canvas group that the
        // item fetches below.
        UiNode b = holder.AddButton("Buy", {}, Spr("shop_button_green")).Stretch().Group();
        auto* iap = b.object()->AddComponent<IAPItem>();
        iap->iapId = IAPManager::DoubleChestSubscriptionId;
        iap->isSubscription = true;
        iap->button = b.Get<engine::Button>();
        iap->canvasGroup = b.Get<engine::CanvasGroup>();
        iap->subscriptionInfo.type = SubscriptionType::DoubleChestRewards;
        // The id must be assigned before this line, because the lookup reads it back from the
        // item. The result is null when the store has no data for the product.
        const Product* product = IAPManager::GetIAPInfo(iap->iapId);
        // Either branch gives a node with a label: the store's own localized price, or a localized
        // notice that there is none. So priceText is set in both cases and can be rewritten once a
        // price is known.
        UiNode price = product ? b.AddText("Price", product->metadata.localizedPriceString, 34)
                               : Term(b, "Price", "StorePriceUnavailable", 28);
        price.Stretch(10, 6, 10, 0).Align(TextAnchor::MiddleCenter).Bold().TextColor(kInk);
        iap->priceText = price.Get<engine::Label>();
        shop->subscriptionItems.emplace_back(iap);
    }

    const float tileH = 400;
    UiNode chests = Section(content, "Chests", "Chests", 540);
    shop->chestsSection = chests.object();
    {
        // Lies on the header's centre line, 42 below the section's top, and is attached to the
        // section rather than to the row, so it takes no tile's place.
        UiNode info = chests.AddButton("Info", {}, Spr("menu_button_small"))
                          .Anchor(anchor::TopRight)
                          .Pos(-60, -42)
                          .Size(64, 64);
        info.AddText("I", "i", 40).Stretch().Align(TextAnchor::MiddleCenter).Bold().TextColor(kInk);
        shop->chestInfoButton = info.Get<engine::Button>();
        UiNode row = Row(chests, tileH);
        const int gemChests = static_cast<int>(config.shopChests.size());
        // Counts the free and the video chest with those for gems. Two gem chests make four tiles
        // of 300, or 1272 units with gaps; three make five tiles of 250, 1250 + 96 = 1346, which
        // just fits into 1360.
        const float w = gemChests + 2 > 4 ? 250 : 300;
        // The free daily chest.
        {
            // Must be added first, as the place in chestItems tells what a chest line is. Its name
            // and price references stay empty, because the title is a fixed term and there is no
            // price; code that walks the list has to allow for that.
            ShopMenu::ChestItem item;
            item.rarity = Rarity::Common;
            UiNode t = Tile(row, "FreeChest", w, tileH);
            TileTitle(t, "FreeChest");
            UiNode img = t.AddImage("Chest", Spr("chest_common"))
                             .Pos(0, 46)
                             .Size(170, 150)
                             .RaycastTarget(false);
            item.image = img.Get<engine::Image>();
            UiNode alert = t.AddImage("Alert", Spr("shop_discount_badge"))
                               .Anchor(anchor::TopRight)
                               .Pos(-2, -2)
                               .Size(40, 40)
                               .RaycastTarget(false);
            shop->dailyChestAlert = alert.object();
            UiNode b = t.AddButton("Claim", {}, Spr("shop_button_green"))
                           .Anchor(anchor::Bottom)
                           .Pos(0, 62)
                           .Size(w - 40, 92);
            Term(b, "Label", "Free", 36).Stretch(10, 8, 10, 0).TextColor(kInk);
            item.button = b.Get<engine::Button>();
            item.graphicButton = b.Get<engine::Image>();
            // Covers the claim button exactly and carries two texts on the same area, a timer and
            // a notice for tomorrow, so only one of them should be visible at a time. With
            // raycasts off it does not hold back a press on the button beneath; refusing that is
            // up to the button or its handler.
            UiNode claimed = t.AddImage("Claimed", Spr("shop_button_gray"))
                                 .Anchor(anchor::Bottom)
                                 .Pos(0, 62)
                                 .Size(w - 40, 92)
                                 .RaycastTarget(false);
            UiNode timer = claimed.AddText("Timer", "", 34)
                               .Stretch(10, 8, 10, 0)
                               .Align(TextAnchor::MiddleCenter)
                               .Bold()
                               .TextColor(kInk);
            shop->DailyChestAdTimerText = timer.Get<engine::Label>();
            UiNode over =
                Term(claimed, "Over", "ComeBackTomorrow", 24).Stretch(10, 8, 10, 0).TextColor(kInk);
            shop->DailyChestOverText = over.Get<engine::Label>();
            shop->dailyChestClaimedContainer = claimed.object();
            // The spinner stands in the same place as the button and the claimed plate, and starts
            // hidden.
            UiNode loading = t.AddImage("Loading", Spr("menu_spinner"))
                                 .Anchor(anchor::Bottom)
                                 .Pos(0, 62)
                                 .Size(60, 60)
                                 .RaycastTarget(false);
            shop->dailyChestLoadingContainer = loading.object();
            loading.Active(false);
            shop->chestItems.push_back(item);
        }
        // The video chest.
        {
            // Second in the list by rule, again without name and price references.
            ShopMenu::ChestItem item;
            item.rarity = Rarity::Common;
            UiNode t = Tile(row, "VideoChest", w, tileH);
            TileTitle(t, "VideoChestShop");
            UiNode img = t.AddImage("Chest", Spr("chest_common"))
                             .Pos(0, 46)
                             .Size(170, 150)
                             .RaycastTarget(false);
            item.image = img.Get<engine::Image>();
            UiNode b = VideoButton(t, "Watch");
            // Replaces the default width of 240 so that 20 units stay free on each side of the
            // tile: 260 in a tile of 300, 210 in one of 250.
            UiNode(b.object()).Size(w - 40, 92);
            item.button = b.Get<engine::Button>();
            item.graphicButton = b.Get<engine::Image>();
            shop->chestItems.push_back(item);
        }
        // The chest at place i of the configuration becomes entry i + 2 of chestItems, after the
        // two fixed ones. Reordering the configuration reorders the tiles and the entries
        // together.
        for (Rarity rarity : config.shopChests) {
            ShopMenu::ChestItem item;
            item.rarity = rarity;
            const std::string r(EnumName(rarity));
            UiNode t = Tile(row, r + "Chest", w, tileH);
            // A label without a term, since the name depends on the rarity and is written by the
            // shop.
            item.name = TileTitle(t, nullptr).Get<engine::Label>();
            std::string sprite = "chest_" + r;
            // Sprite names are lower case while the enum's names need not be: a rarity named Epic
            // gives chest_epic. The cast to unsigned char is needed because tolower is undefined
            // for negative values.
            for (char& ch : sprite)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            UiNode img = t.AddImage("Chest", Spr(sprite.c_str()))
                             .Pos(0, 46)
                             .Size(180, 160)
                             .RaycastTarget(false);
            item.image = img.Get<engine::Image>();
            engine::Ref<engine::Label> price;
            UiNode b = PriceButton(t, "gem", "shop_button_green", &price, w - 40);
            item.price = price;
            item.button = b.Get<engine::Button>();
            item.graphicButton = b.Get<engine::Image>();
            shop->chestItems.push_back(item);
        }
    }

    // The gems and the coins fill the last view together (960 units under
    // the top bar, less two gaps), so the scroll to the chests ends on them.
    const float packH = 340;
    // Gems and coins must both use this shared height; if only one section changed, the last view
    // would no longer begin right below the chests.
    UiNode gems = Section(content, "Gems", "Gems", kPackSection);
    shop->gemsSection = gems.object();
    {
        UiNode row = Row(gems, packH);
        const std::shared_ptr<engine::Sprite> art[] = {shop->commonGemsSprite, shop->rareGemsSprite,
                                                       shop->epicGemsSprite};
        // Each pack becomes a tile with its own store item. Three packs and the free tile take 4 *
        // 280 + 3 * 24 = 1192 of the row's 1360 units.
        for (size_t i = 0; i < config.gemPacks.size(); ++i) {
            const auto& pack = config.gemPacks[i];
            UiNode t = Tile(row, "GemPack" + std::to_string(i), 280, packH);
            TileTitle(t, pack.name.c_str());
            // Packs 0, 1 and 2 get the common, rare and epic picture, and later ones repeat the
            // epic. The explicit size_t is needed because the index and the literal 2 differ in
            // type.
            t.AddImage("Gems", art[std::min<size_t>(i, 2)])
                .Pos(0, 52)
                .Size(136, 110)
                .RaycastTarget(false);
            t.AddText("Amount", std::to_string(pack.gemAmount), 44)
                .Pos(0, -30)
                .Size(260, 56)
                .Align(TextAnchor::MiddleCenter)
                .Bold()
                .TextColor(kLight);
            UiNode b = t.AddButton("Buy", {}, Spr("shop_button_green"))
                           .Anchor(anchor::Bottom)
                           .Pos(0, 62)
                           .Size(240, 92)
                           .Group();
            auto* iap = b.object()->AddComponent<IAPItem>();
            iap->iapId = pack.iapId;
            iap->dealValue = pack.dealValue;
            iap->button = b.Get<engine::Button>();
            iap->canvasGroup = b.Get<engine::CanvasGroup>();
            // As with the subscription, a product unknown to the store still gets a price label,
            // showing the notice instead of an amount.
            const Product* product = IAPManager::GetIAPInfo(pack.iapId);
            UiNode price = product ? b.AddText("Price", product->metadata.localizedPriceString, 34)
                                   : Term(b, "Price", "StorePriceUnavailable", 26);
            price.Stretch(10, 6, 10, 0).Align(TextAnchor::MiddleCenter).Bold().TextColor(kInk);
            iap->priceText = price.Get<engine::Label>();
            UiNode deal = Term(t, "Deal", "DealValue", 28)
                              .Anchor(anchor::TopRight)
                              .Pos(-40, -84)
                              .Size(120, 40)
                              .TextColor(kGold);
            iap->dealValueText = deal.Get<engine::Label>();
            // The shop fills the later packs' labels; the first is designed here.
            if (i == 0) {
                // A deal value of 20 is passed as +20 into the localized text, so translators
                // decide where the number stands.
                deal.Get<engine::LocalizedText>()->SetParameter(
                    "AMOUNT", "+" + std::to_string(pack.dealValue));
                // A pack with a deal value of zero or less shows no deal label.
                deal.Active(pack.dealValue > 0);
            }
            // This list and the amounts below are parallel, with entry i of both describing the
            // same pack, so they must grow together.
            shop->gemIAPItems.emplace_back(iap);
            shop->gemPackAmounts.push_back(pack.gemAmount);
        }
        // The free tile is paid for by a video and is no store product, so it is kept out of both
        // pack lists.
        UiNode t = Tile(row, "DailyGems", 280, packH);
        TileTitle(t, "FreeGems");
        t.AddImage("Gems", shop->commonGemsSprite).Pos(0, 52).Size(136, 110).RaycastTarget(false);
        // Prints the reward constant itself, so the number shown follows any change to it.
        t.AddText("Amount", std::to_string(ShopMenu::dailyGemReward), 44)
            .Pos(0, -30)
            .Size(260, 56)
            .Align(TextAnchor::MiddleCenter)
            .Bold()
            .TextColor(kLight);
        UiNode b = VideoButton(t, "Watch");
        shop->dailyGemButton = b.Get<engine::Button>();
        // Unlike the chest's timer, this one belongs to the tile and not to the claimed plate, so
        // hiding the plate leaves it alone.
        UiNode timer = t.AddText("Timer", "", 26)
                           .Anchor(anchor::Bottom)
                           .Pos(0, 16)
                           .Size(240, 30)
                           .Align(TextAnchor::MiddleCenter)
                           .TextColor(kLight);
        shop->DailyGemAdTimerText = timer.Get<engine::Label>();
        UiNode claimed = t.AddImage("Claimed", Spr("shop_button_gray"))
                             .Anchor(anchor::Bottom)
                             .Pos(0, 62)
                             .Size(240, 92)
                             .RaycastTarget(false);
        Term(claimed, "Over", "ComeBackTomorrow", 24).Stretch(10, 8, 10, 0).TextColor(kInk);
        shop->DailyGemOverText = claimed.Get<engine::Label>();
        shop->dailyGemClaimedContainer = claimed.object();
        claimed.Active(false);
        UiNode loading = t.AddImage("Loading", Spr("menu_spinner"))
                             .Anchor(anchor::Bottom)
                             .Pos(0, 62)
                             .Size(60, 60)
                             .RaycastTarget(false);
        shop->dailyGemLoadingContainer = loading.object();
        loading.Active(false);
    }

    UiNode coins = Section(content, "Coins", "Coins", kPackSection);
    shop->coinsSection = coins.object();
    {
        UiNode row = Row(coins, packH);
        const std::shared_ptr<engine::Sprite> art[] = {
            shop->commonCoinsSprite, shop->rareCoinsSprite, shop->epicCoinsSprite};
        for (size_t i = 0; i < config.coinPacks.size(); ++i) {
            const auto& pack = config.coinPacks[i];
            // The price, amount and deal value are copied from the configuration into the item,
            // while the amount and price labels start empty for the shop to fill from these
            // fields.
            ShopMenu::CoinItem item;
            item.gemPrice = pack.gemPrice;
            item.coinAmount = pack.coinAmount;
            item.dealValue = pack.dealValue;
            UiNode t = Tile(row, "CoinPack" + std::to_string(i), 280, packH);
            TileTitle(t, pack.name.c_str());
            t.AddImage("Coins", art[std::min<size_t>(i, 2)])
                .Pos(0, 52)
                .Size(136, 110)
                .RaycastTarget(false);
            UiNode amount = t.AddText("Amount", "", 44)
                                .Pos(0, -30)
                                .Size(260, 56)
                                .Align(TextAnchor::MiddleCenter)
                                .Bold()
                                .TextColor(kLight);
            item.coinAmountText = amount.Get<engine::Label>();
            UiNode deal = Term(t, "Deal", "DealValue", 28)
                              .Anchor(anchor::TopRight)
                              .Pos(-40, -84)
                              .Size(120, 40)
                              .TextColor(kGold);
            item.dealValueText = deal.Get<engine::Label>();
            engine::Ref<engine::Label> price;
            // Keeps the default width of 240, which leaves 20 units at each side of the 280 wide
            // tile.
            UiNode b = PriceButton(t, "gem", "shop_button_green", &price);
            item.priceText = price;
            item.button = b.Get<engine::Button>();
            item.graphicButton = b.Get<engine::Image>();
            shop->coinItems.push_back(item);
        }
        UiNode t = Tile(row, "DailyCoins", 280, packH);
        TileTitle(t, "FreeCoins");
        t.AddImage("Coins", shop->commonCoinsSprite).Pos(0, 52).Size(136, 110).RaycastTarget(false);
        t.AddText("Amount", std::to_string(ShopMenu::dailyCoinReward), 44)
            .Pos(0, -30)
            .Size(260, 56)
            .Align(TextAnchor::MiddleCenter)
            .Bold()
            .TextColor(kLight);
        // Only the button is kept: this tile has no timer, claimed plate or spinner to switch.
        shop->dailyCoinButton = VideoButton(t, "Watch").Get<engine::Button>();
    }
    return shop;
}

}  // namespace game
