// The chest opening's layout, and the seams through which the profile's
// chest queue and the hub reach it.
#include "core/player_data_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/chest_popup.h"
#include "screens/reward_burst.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

namespace {

// A price with its gem, for the open-another offer.
engine::Ref<engine::Label> Price(UiNode parent, const char* name, float y, int size, Color ink) {
    // The gem and the number both ignore raycasts, so when the row sits inside the Buy button a
    // press on the price still reaches the button. The label is returned with a placeholder "0";
    // the caller keeps it to write the real price later.
    UiNode row = parent.AddPanel(name).Anchor(anchor::Top).Pos(0, y).Size(220, 44);
    row.AddImage("Gem", Spr("gem"))
        .Anchor(anchor::Left)
        .Pos(30, 0)
        .Size(40, 40)
        .RaycastTarget(false);
    UiNode t = row.AddText("Value", "0", size)
                   .Stretch(70, 0, 0, 0)
                   .Align(TextAnchor::MiddleLeft)
                   .Bold()
                   .TextColor(ink)
                   .RaycastTarget(false);
    return t.Get<engine::Label>();
}

}  // namespace

// Builds the popup's node tree once, stores in the component the nodes that later change, and
// finally installs the two static hooks of PlayerDataManager. The banner, the offer and the chest
// picture start inactive and the glow starts at alpha 0, so a freshly built screen shows none of
// them until the popup's own code turns them on.
ChestPopup* BuildChestPopup(UiNode container) {
    MenuSettings s;
    s.useDimmer = true;
    s.dimmerColor = {0.02f, 0.03f, 0.08f, 0.86f};
    s.showTopCurrencies = true;
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<ChestPopup>(container, "ChestPopup", s, &screen);

    UiNode bg = screen.AddImage("Backdrop", Spr("chest_backdrop")).Stretch().RaycastTarget(false);
    p->globalBackground = bg.Get<engine::Image>();
    p->defaultBackground = Color::white();

    UiNode glow =
        screen.AddImage("Glow", Spr("chest_glow")).Pos(0, -40).Size(900, 900).RaycastTarget(false);
    glow.Color({1, 1, 1, 0});
    p->glowImage = glow.Get<engine::Image>();

    // The chest is drawn at its picture's size, twice over.
    UiNode holder = screen.AddPanel("ChestHolder").Pos(0, -40).Size(10, 10).Scale(2.2f);
    UiNode chest = holder.AddImage("Chest", Spr("chest_common")).NativeSize().RaycastTarget(false);
    chest.Active(false);
    p->chest = chest.Get<engine::Image>();
    p->liteChestSprite = Spr("chest_lite");
    p->commonChestSprite = Spr("chest_common");
    p->rareChestSprite = Spr("chest_rare");
    p->epicChestSprite = Spr("chest_epic");

    // Per rarity: the backdrop's tint and the burst's colour and size.
    struct Look {
        Rarity rarity;
        Color background, burst;
        int sparks;
    };
    const Look looks[] = {
        {Rarity::Lite, {0.3f, 0.36f, 0.44f, 1}, {0.9f, 0.95f, 1, 1}, 14},
        {Rarity::Common, {0.2f, 0.4f, 0.26f, 1}, {0.85f, 1, 0.7f, 1}, 18},
        {Rarity::Rare, {0.17f, 0.29f, 0.55f, 1}, {0.7f, 0.85f, 1, 1}, 24},
        {Rarity::Epic, {0.34f, 0.2f, 0.5f, 1}, {1, 0.85f, 0.45f, 1}, 32},
    };
    UiNode bursts = screen.AddPanel("Bursts").Pos(0, -40).Size(10, 10);
    // Each entry carries its own rarity, so it can be found by that field rather than by position.
    // The unset fields keep the header's defaults: no extra object to enable, 0.5 for the shake, 1
    // for the windup and 1 for the wait after the burst. Add entries only here, at build time:
    // push_back may move the vector's storage and leave dangling any plain pointer into it, which
    // is the kind currentOptions holds.
    for (const Look& l : looks) {
        ChestPopup::ChestDisplayOptions o;
        o.rarity = l.rarity;
        o.background = l.background;
        o.explosion = BuildRewardBurst(bursts, EnumName(l.rarity).data(), l.burst, l.sparks);
        p->chestDisplayOptions.push_back(o);
    }

    UiNode contents = screen.AddPanel("Contents").Pos(0, -10).Size(1000, 680);
    // Four cards make a row: 4 * 190 + 3 * 36 = 868 fits the width of 1000, while five would need
    // 1094. Two rows take 2 * 290 + 44 = 624 of the 680 height.
    contents.Grid({190, 290}, {36, 44}, {}, TextAnchor::MiddleCenter);
    p->contents = contents.rect();
    p->contentGridLayoutGroup = contents.Get<engine::GridLayoutGroup>();

    UiNode banner = screen.AddImage("DoubleRewards", Spr("chest_banner"))
                        .Anchor(anchor::Top)
                        .Pos(0, -180)
                        .Size(640, 96)
                        .RaycastTarget(false);
    UiNode block = banner.AddPanel("TextBlock").Size(600, 90);
    UiNode vip = Term(block, "Vip", "Subscriber", 44)
                     .Anchor(anchor::Left)
                     .Pivot({0, 0.5f})
                     .Pos(20, 0)
                     .Size(160, 80);
    p->vipText = vip.Get<engine::Label>();
    Term(block, "Text", "DoubleRewards", 44)
        .Anchor(anchor::Right)
        .Pivot({1, 0.5f})
        .Pos(-20, 0)
        .Size(420, 80)
        .BestFit(24, 44);
    p->doubleRewardsActiveContainer = banner.object();
    p->doubleRewardsTextContainer = block.rect();
    banner.Active(false);

    UiNode offer = screen.AddImage("OpenAnother", Spr("menu_popup_panel"))
                       .Anchor(anchor::BottomRight)
                       .Pivot({1, 0})
                       .Pos(-30, 20)
                       .Size(280, 200);
    Term(offer, "Title", "OpenAnother", 30)
        .Anchor(anchor::Top)
        .Pos(0, -34)
        .Size(260, 44)
        .BestFit(16, 30)
        .TextColor(menu::kInk);
    p->oldPriceText = Price(offer, "OldPrice", -78, 28, {0.45f, 0.45f, 0.5f, 1});
    // Shares the top anchor and the y of -78 with the old price, so the line runs through the
    // middle of the number. Move the two together.
    offer.AddImage("Strike", Spr("white_square"))
        .Anchor(anchor::Top)
        .Pos(10, -78)
        .Size(140, 4)
        .Color({0.8f, 0.2f, 0.2f, 1})
        .RaycastTarget(false);
    UiNode buy = offer.AddButton("Buy", {}, Spr("menu_button_green"))
                     .Anchor(anchor::Bottom)
                     .Pos(0, 52)
                     .Size(230, 84);
    p->openAnotherButton = buy.Get<engine::Button>();
    // The button is 84 high, so -42 from its top edge centres the price row vertically.
    p->discountedPriceText = Price(buy, "Price", -42, 40, Color::white());
    p->openAnotherContainer = offer.object();
    offer.Active(false);

    // Set last, once the references above are filled. The flag is private; this function may write
    // it because the class names it a friend.
    p->wired_ = true;

    // The profile opens its queued chests here.
    PlayerDataManager::OpenChestInPopup = [](Rarity rarity, std::function<void()> onHidden) {
        // The popup is looked up on every call instead of being captured, so the hook holds no
        // pointer that could go stale. On false, onHidden has not been used and the chest was not
        // opened; on true, OpenChest has taken the callback over.
        ChestPopup* popup = MenuController::ShowMenu<ChestPopup>();
        if (!popup) return false;
        popup->OpenChest(rarity, std::move(onHidden), popup->ShowOpenAnother);
        return true;
    };
    // Uses GetMenu, not ShowMenu, so that asking does not bring the popup up. A popup that does
    // not exist counts as not busy.
    PlayerDataManager::IsChestPopupBusy = [] {
        ChestPopup* popup = MenuController::GetMenu<ChestPopup>();
        return popup && popup->busy();
    };
    return p;
}

}  // namespace game
