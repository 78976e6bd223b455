// The two strips' layout: a column of round buttons on each side of the screen.
#include "engine/ui/button.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/side_menu.h"
#include "screens/side_other_menu.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

namespace {

using engine::TextAnchor;
using engine::UiNode;
using menu::Spr;
using menu::Term;
namespace anchor = engine::anchor;

// The strip is wider than a button by 150 - 112 = 38 units, 19 on each side when centred; a
// caption is as wide as the strip.
constexpr float kStripWidth = 150;
constexpr float kButtonSize = 112;

// The strips draw over the screens that show them (the hub paints its own
// landscape) and under the top bar; popups switch them off.
constexpr int kStripOrder = 999000;

// A column between the top bar and the chests; hidden buttons leave no gap.
UiNode Column(UiNode strip) {
    UiNode layer = strip.AddCanvas("Strip", kStripOrder);
    UiNode col = layer.AddPanel("Buttons").Stretch(0, 330, 0, 130);
    // Five visible buttons need 5 * 112 + 4 * 34 = 696 units of height; with one hidden the rest
    // need 550 and close up around the middle.
    col.VerticalLayout(34, {}, TextAnchor::MiddleCenter);
    return col;
}

// The icon, caption and badge ignore raycasts, so a tap on them still reaches the button beneath.
// When `alert` is given, it receives the badge object.
engine::Button* RoundButton(UiNode column, const char* name, const char* icon, const char* term,
                            engine::Ref<engine::GameObject>* alert = nullptr) {
    UiNode b = column.AddButton(name, {}, Spr("side_button")).Size(kButtonSize, kButtonSize);
    b.AddImage("Icon", Spr(icon)).Pos(0, 6).Size(72, 72).RaycastTarget(false);
    Term(b, "Caption", term, 20)
        .Anchor(anchor::Bottom)
        .Pos(0, -12)
        .Size(150, 26)
        .TextColor(menu::kInk)
        .RaycastTarget(false);
    if (alert) {
        UiNode a = b.AddImage("Alert", Spr("menu_alert"))
                       .Anchor(anchor::TopRight)
                       .Pos(-10, -10)
                       .Size(40, 40)
                       .RaycastTarget(false);
        // The badge starts hidden; the strip's own component switches it later through the
        // reference handed out here.
        a.Active(false);
        *alert = a.object();
    }
    return b.Get<engine::Button>();
}

// Pins the panel to one screen edge at full height. Only side.x matters: 0 gives the left edge
// shifted 10 units inward, 1 the right edge shifted by -10.
void Strip(engine::GameObject* panel, engine::Vector2 side) {
    UiNode strip(panel);
    strip.Anchors({side.x, 0}, {side.x, 1}).Pivot({side.x, 0.5f});
    strip.rect()->SetSizeDelta({kStripWidth, 0});
    strip.rect()->SetAnchoredPosition({side.x > 0.5f ? -10.0f : 10.0f, 0});
}

}  // namespace

// Builds both strips or neither: one missing panel ends it before anything is added. Call it once
// per controller, since a second call would add another component and another column to each
// panel.
void BuildSideMenus(MenuController* mc) {
    if (!mc || !mc->sideMenu || !mc->otherMenu) return;
    Strip(mc->sideMenu.get(), {0, 0.5f});
    auto* side = mc->sideMenu->AddComponent<SideMenu>();
    UiNode left = Column(UiNode(mc->sideMenu.get()));
    side->shopMenuButton = RoundButton(left, "Shop", "icon_shop", "SideShop", &side->shopMenuAlert);
    side->achievementsButton = RoundButton(left, "Achievements", "icon_trophy", "SideAchievements");
    side->leaderboardsButton = RoundButton(left, "Leaderboards", "icon_podium", "SideLeaderboards");
    side->settingsButton = RoundButton(left, "Settings", "icon_gear", "SideSettings");
    side->mailboxButton =
        RoundButton(left, "Mailbox", "icon_mail", "SideMailbox", &side->mailboxAlert);

    Strip(mc->otherMenu.get(), {1, 0.5f});
    auto* other = mc->otherMenu->AddComponent<OtherMenu>();
    UiNode right = Column(UiNode(mc->otherMenu.get()));
    other->dailyButton = RoundButton(right, "Daily", "icon_calendar", "SideDaily");
    other->specialsButton = RoundButton(right, "Specials", "icon_tag", "SideSpecials");
    other->shareButton = RoundButton(right, "Share", "icon_share", "SideShare");
    other->moreGameButton = RoundButton(right, "MoreGames", "icon_more", "SideMoreGames");
}

}  // namespace game
