// The layouts of the weekly event screen and its popups, in canvas units of
// the menu canvas (1080 high; 1440 to 2520 wide from 4:3 to 21:9).
#include <string>

#include "core/player_data_manager.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/event_run.h"
#include "screens/event_menu.h"
#include "screens/event_popups.h"
#include "screens/event_reward_track.h"
#include "screens/main_menu.h"
#include "ui/menu_builders.h"

namespace game {
namespace {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
using menu::kInk;
using menu::Spr;
using menu::Term;
namespace anchor = engine::anchor;

// A slot is 112 wide on a pitch of 120, which leaves a gap of 8 between neighbours. The pitch also
// sets the width of the track and of its slot row, so changing it moves them together.
constexpr float kSlotWidth = 112;
constexpr float kSlotHeight = 300;
constexpr float kSlotPitch = 120;
constexpr Color kPaper{0.957f, 0.937f, 0.882f, 1};
constexpr Color kGold{0.96f, 0.77f, 0.26f, 1};

// Raycasts are off so that a picture lying over a button does not take the press meant for it. A
// caller that needs the picture to take presses turns them on again, as the unclaimed rewards
// panel does.
UiNode Deco(UiNode parent, const std::string& name, const char* sprite) {
    return parent.AddImage(name, Spr(sprite)).RaycastTarget(false);
}

// The text starts empty because the number is known only at run time. The caller keeps the label
// and its owner fills it in.
UiNode Number(UiNode parent, const char* name, int size, Color color = kInk) {
    return parent.AddText(name, "", size)
        .Align(TextAnchor::MiddleCenter)
        .Bold()
        .TextColor(color)
        .RaycastTarget(false);
}

// The size is given twice: `Size` serves where the button is placed by hand, as in the popups, and
// `LayoutSize` tells a layout group how much room to give it. `out` hands back the node to callers
// that still have to anchor it.
engine::Ref<engine::Button> BigButton(UiNode parent, const char* name, const char* sprite,
                                      const char* term, UiNode* out = nullptr) {
    UiNode b = parent.AddButton(name, {}, Spr(sprite)).Size(360, 120).LayoutSize(360, 120);
    Term(b, "Label", term, 44).Stretch(0, 10, 0, 0);
    if (out) *out = b;
    return b.Get<engine::Button>();
}

// One reward of a slot: its pictures by type and rarity, amount and marks.
EventRewardElement* RewardElement(UiNode slot, const char* name, float y, bool withBg,
                                  bool withLock) {
    UiNode e = slot.AddPanel(name).Anchor(anchor::Top).Pos(0, y).Size(kSlotWidth, 118);
    auto* el = e.object()->AddComponent<EventRewardElement>();
    // Added before the pictures, so it is drawn behind them.
    if (withLock) Deco(e, "VipBack", "event_vip_back").Size(104, 118);
    if (withBg) {
        // The slot's card belongs to its normal reward: the final slot's is gold.
        UiNode back = slot.AddPanel("Back").Stretch();
        // Later siblings draw on top, and the shine and this reward's panel are already in the
        // slot by now. Moving the card to the first place puts it behind both.
        back.object()->transform().SetSiblingIndex(0);
        el->bgDefault = Deco(back, "Default", "event_slot").Stretch().object();
        // Starts hidden while the default card shows, so an unfilled slot does not display two
        // cards at once.
        el->bgPrime = Deco(back, "Prime", "event_slot_prime").Stretch().Active(false).object();
    }
    // The twelve pictures made below are stacked in this one rectangle and start hidden. Showing a
    // reward means switching on the one that fits its type and rarity.
    UiNode pics = e.AddPanel("Pictures").Pos(0, 12).Size(86, 76);
    auto pic = [&](const char* sprite, const char* id) {
        return Deco(pics, id, sprite).Stretch().Active(false).object();
    };
    // Coins and gems look the same at the four rarities listed here, yet each rarity gets its own
    // object, so a lookup by rarity finds an entry for these types just as it does for chests.
    for (Rarity r : {Rarity::Lite, Rarity::Common, Rarity::Rare, Rarity::Epic}) {
        el->coins.push_back({r, pic("coin", "Coin")});
        el->gems.push_back({r, pic("gem", "Gem")});
    }
    el->chests.push_back({Rarity::Lite, pic("chest_lite", "ChestLite")});
    el->chests.push_back({Rarity::Common, pic("chest_common", "ChestCommon")});
    el->chests.push_back({Rarity::Rare, pic("chest_rare", "ChestRare")});
    el->chests.push_back({Rarity::Epic, pic("chest_epic", "ChestEpic")});
    el->textComponent = Number(e, "Amount", 28)
                            .Anchor(anchor::Bottom)
                            .Pos(0, 14)
                            .Size(110, 34)
                            .Get<engine::Label>();
    // Made after the pictures and the amount, so the check mark is drawn over them.
    el->claimedMarker = Deco(e, "Claimed", "event_check")
                            .Anchor(anchor::TopRight)
                            .Pos(-14, -14)
                            .Size(40, 40)
                            .Active(false)
                            .object();
    // Made last so that the lock covers the whole reward. Without `withLock` the reference stays
    // unset, and code that uses it has to allow for that.
    if (withLock)
        el->lockedContainer =
            Deco(e, "Locked", "event_lock").Stretch(6, 2, 6, 2).Active(false).object();
    return el;
}

// The centre of a slot lies at (wins - 8) * 120 in the row: 1 win gives -840, 8 wins give 0 and 15
// wins give 840. The 8 is the middle of fifteen slots, so another number of slots needs another
// middle.
EventRewardContainer* Slot(UiNode row, int wins) {
    UiNode s = row.AddPanel("Slot" + std::to_string(wins))
                   .Pos((wins - 8) * kSlotPitch, 0)
                   .Size(kSlotWidth, kSlotHeight);
    auto* slot = s.object()->AddComponent<EventRewardContainer>();
    UiNode content = s.AddPanel("Content").Stretch();
    slot->contentContainer = content.object();
    slot->shineContainer =
        Deco(content, "Shine", "event_shine").Pos(0, 60).Size(190, 190).Active(false).object();
    // The two rewards are 118 high and 120 apart, which leaves 2 units between them. The normal
    // one brings the card for the whole slot, and the subscriber one brings the lock.
    slot->normalRewards = RewardElement(content, "Normal", -112, true, false);
    slot->vipRewards = RewardElement(content, "Vip", -232, false, true);
    // This and the faint tint after it are made after both rewards, so they draw over them;
    // neither takes presses.
    slot->claimedContainer = Deco(content, "Reached", "event_slot_reached").Stretch().object();
    slot->unclaimedContainer = content.AddImage("NotReached")
                                   .Stretch(4, 4, 4, 4)
                                   .Color({0.12f, 0.14f, 0.19f, 0.10f})
                                   .RaycastTarget(false)
                                   .object();
    slot->winCountText = Number(content, "WinCount", 30)
                             .Anchor(anchor::Top)
                             .Pos(0, -26)
                             .Size(100, 40)
                             .Get<engine::Label>();
    // Starts hidden. EventMenu::SetRewardsRoutine shows it on the slot whose reward needs `kSlots`
    // wins.
    slot->primeBanner = Deco(content, "PrimeBanner", "event_prime_banner")
                            .Anchor(anchor::Bottom)
                            .Pos(0, -8)
                            .Size(140, 44)
                            .Active(false)
                            .object();
    return slot;
}

}  // namespace

// Builds the screen from back to front, since later siblings cover earlier ones, and hands
// EventMenu references to the parts it moves, fills or hides. No click is wired here:
// EventMenu::Start does that the first time the screen is enabled.
EventMenu* BuildEventMenu(UiNode container) {
    MenuSettings s;
    s.hidePrev = true;
    s.showTopCurrencies = true;
    s.showTopExitButton = true;
    UiNode screen(nullptr);
    auto* m = menu::MakeScreen<EventMenu>(container, "EventMenu", s, &screen);

    // ---- the two bands behind everything
    UiNode bg = screen.AddPanel("Background").Stretch();
    // The background is kept apart from the run because EventMenu switches the two separately: it
    // can stay hidden until the rewards are set while the loading sign already shows.
    m->bg = bg.object();
    UiNode top = Deco(bg, "Top", "event_band_top").Anchors({0, 1}, {1, 1});
    // A starting height only. EventMenu::AdjustToAspectRatio moves this edge, and the edges that
    // meet it, to suit the screen's shape.
    top.rect()->SetOffsetMin({0, -EventMenu::TabletHeightAdjust});
    top.rect()->SetOffsetMax({0, 0});
    m->bgTop = top.rect();
    UiNode bottom = Deco(bg, "Bottom", "event_band_bottom").Stretch();
    m->bgBottom = bottom.rect();
    // Makes a clipping area with a slanted, faint light streak inside. The streak has to remain
    // the first child, because AdjustToAspectRatio finds it with GetChild(0) to shift it sideways.
    auto mask = [&](const char* name, bool upper) {
        UiNode n = upper ? bg.AddPanel(name).Anchors({0, 1}, {1, 1}) : bg.AddPanel(name).Stretch();
        n.Mask();
        n.AddImage("Shine")
            .Anchor(anchor::Center)
            .Pos(-EventMenu::WideScreenShineHorizontalAdjust, 0)
            .Size(120, 1400)
            .Rotation(-20)
            .Color({1, 1, 1, 0.08f})
            .RaycastTarget(false);
        return n.rect();
    };
    m->shineMaskTop = mask("ShineTop", true);
    m->shineMaskBottom = mask("ShineBottom", false);
    // Hidden from the start, but its top edge still follows the line between the bands in
    // AdjustToAspectRatio.
    UiNode vipDisabled = bg.AddPanel("VipDisabled").Stretch().Active(false);
    m->vipDisabledContainer = vipDisabled.rect();

    // ---- the run, hidden while it loads
    UiNode run = screen.AddPanel("Run").Stretch().Group();
    m->hideWhenLoading = run.Get<engine::CanvasGroup>();
    UiNode title = run.AddText("EventName", "", 64)
                       .Anchor(anchor::Top)
                       .Pos(0, -165)
                       .Size(1100, 96)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kPaper);
    m->eventNameText = title.Get<engine::Label>();
    m->infoButton = run.AddButton("InfoButton", {}, Spr("menu_info"))
                        .Anchor(anchor::TopLeft)
                        .Pos(130, -180)
                        .Size(84, 84)
                        .Get<engine::Button>();
    m->leaderboardButton = run.AddButton("LeaderboardButton", {}, Spr("icon_podium"))
                               .Anchor(anchor::TopRight)
                               .Pos(-130, -180)
                               .Size(110, 110)
                               .Get<engine::Button>();

    // defeats, upper left
    UiNode defeats =
        run.AddPanel("Defeats").Anchor(anchor::BottomLeft).Pos(260, 330).Size(360, 130);
    Term(defeats, "Caption", "Defeats", 34)
        .Anchor(anchor::Top)
        .Pos(0, -20)
        .Size(360, 44)
        .TextColor(kInk);
    // Both pictures are kept on the menu because SetDefeatMarks and SetDefeatsRoutine swap them on
    // the marks as the loss count changes.
    m->undefeatedSprite = Spr("event_defeat_empty");
    m->defeatedSprite = Spr("event_defeat_mark");
    // Marks sit 100 apart around the middle one: indices 0, 1 and 2 give -100, 0 and 100. The
    // index also decides which marks are struck, so they must be added from left to right.
    for (int i = 0; i < EventMenu::kMaxLosses; ++i)
        m->defeatCounters.push_back(
            Deco(defeats, "Defeat" + std::to_string(i), "event_defeat_empty")
                .Pos((i - 1) * 100.0f, -24)
                .Size(80, 80)
                .Get<engine::Image>());

    // extra wins, upper right
    UiNode extra = Deco(run, "ExtraWins", "event_extra_box")
                       .Anchor(anchor::BottomRight)
                       .Pos(-260, 330)
                       .Size(260, 130)
                       .Active(false);
    // Hidden until SetRewardsRoutine has filled the slots, so that it does not show beside an
    // empty track.
    m->extraWinsContainer = extra.object();
    Term(extra, "Caption", "ExtraWins", 22)
        .Anchor(anchor::Top)
        .Pos(30, -28)
        .Size(180, 36)
        .TextColor(kInk);
    UiNode extraBar = Deco(extra, "Bar", "menu_bar_back").Pos(44, -6).Size(150, 24);
    m->extraWinsProgress = Deco(extraBar, "Fill", "menu_bar_fill")
                               .Stretch(3, 3, 3, 3)
                               .Fill(engine::Image::FillMethod::Horizontal, 0)
                               .Get<engine::Image>();
    UiNode reached = extra.AddPanel("Reached").Anchor(anchor::Bottom).Pos(30, 26).Size(180, 40);
    m->extraWinsReachedContainer = reached.object();
    m->extraWinsCountText = Number(reached, "Count", 34).Stretch().Get<engine::Label>();
    // Switched off after its label is made. SetWinsRoutine shows it once the wins go past the
    // track, and ResetExtraWins hides it again.
    reached.Active(false);

    // the track on the line between the bands
    UiNode track = run.AddPanel("Rewards").Anchor(anchor::Top).Pivot({0.5f, 0.5f});
    // With fifteen slots the width is 15 * 120 = 1800. AdjustToAspectRatio reads this width back
    // to work out the scale, so it has to cover the whole row.
    track.Pos(0, -EventMenu::TabletHeightAdjust).Size(EventMenu::kSlots * kSlotPitch, 400);
    m->rewardsContainer = track.rect();
    // Pinned to the top edge of the track and as wide as the track, with the two offsets making it
    // 44 high. AdjustToAspectRatio later changes the horizontal offsets and keeps the vertical
    // ones.
    UiNode barHolder = track.AddPanel("WinBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
    barHolder.rect()->SetOffsetMin({0, -44});
    barHolder.rect()->SetOffsetMax({0, 0});
    m->progressBarRect = barHolder.rect();
    Deco(barHolder, "Back", "event_bar_back").Stretch();
    m->progressBar = Deco(barHolder, "Fill", "event_bar_fill")
                         .Stretch()
                         .Fill(engine::Image::FillMethod::Horizontal, 0)
                         .Get<engine::Image>();
    UiNode row = track.AddPanel("Slots");
    row.Pos(0, -20).Size(EventMenu::kSlots * kSlotPitch, kSlotHeight);
    // Slots are added in order of wins, so the slot for n wins is at index n - 1. MarkSlots,
    // SetRewardsRoutine and the win animation all index by that rule.
    for (int wins = 1; wins <= EventMenu::kSlots; ++wins)
        m->rewardElements.push_back(Slot(row, wins));
    UiNode vipTag = Deco(track, "VipTag", "event_vip_ribbon")
                        .Anchor(anchor::BottomLeft)
                        .Pos(104, -14)
                        .Size(200, 44);
    Term(vipTag, "Label", "Subscriber", 26).Stretch().TextColor(kPaper);
    m->vipActiveElements.push_back(vipTag.object());
    // Made after the slots so that it draws over them. It starts inactive; SetWinsRoutine places
    // it and switches it on.
    m->progressMoveParticleSystem =
        Deco(track, "Burst", "event_burst").Size(110, 110).Active(false).object();

    // the buttons, at the bottom
    UiNode buttons = run.AddPanel("Buttons").Anchor(anchor::Bottom).Pivot({0.5f, 0});
    buttons.Pos(0, 60).Size(1200, 130);
    // The layout lines the buttons up in the order they are made, 40 apart and centred: buy, play,
    // subscribe.
    buttons.HorizontalLayout(40, {}, TextAnchor::MiddleCenter);
    // Kept so that AdjustToAspectRatio can set the side padding.
    m->notchLayoutGroup = buttons.Get<engine::HorizontalLayoutGroup>();
    UiNode buy = buttons.AddButton("BuyButton", {}, Spr("garage_button_yellow"))
                     .Size(420, 120)
                     .LayoutSize(420, 120);
    m->buyButton = buy.Get<engine::Button>();
    // The last numbers keep the text clear of the gem and the price, which are anchored to the
    // right edge of the same button.
    Term(buy, "Label", "EventBuyRun", 44).Stretch(0, 10, 110, 0);
    Deco(buy, "Gem", "gem").Anchor(anchor::Right).Pos(-110, 4).Size(56, 56);
    m->buyPriceText = Number(buy, "Price", 38, kInk)
                          .Anchor(anchor::Right)
                          .Pos(-44, 4)
                          .Size(80, 60)
                          .Get<engine::Label>();
    m->playButton = BigButton(buttons, "PlayButton", "menu_button_green", "EventPlay");
    m->subscribeButton =
        BigButton(buttons, "SubscribeButton", "garage_button_purple", "Subscriber");
    // Play and subscribe start hidden because nothing is known of the run yet. EventMenu's button
    // rules decide once the server's answer is in.
    m->subscribeButton->gameObject()->SetActive(false);
    m->playButton->gameObject()->SetActive(false);
    // Hidden last, when its parts are complete. EventMenu::ActiveRunLoadingRoutine fades the run
    // in if it finds this panel inactive.
    run.Active(false);

    // ---- loading
    UiNode loading = Deco(screen, "Loading", "menu_spinner").Size(120, 120);
    m->loadingContainer = loading.object();

    // The menu is looked up at each call instead of being captured, so the hook holds no pointer
    // that could outlive the screen. Without a menu it does nothing, and MarkSlots itself returns
    // early while there is no event data.
    EventRun::onActiveRun = [] {
        if (auto* menu = MenuController::GetMenu<EventMenu>()) {
            if (menu->subscribeButton) menu->subscribeButton->gameObject()->SetActive(false);
            menu->MarkSlots();
        }
    };
    // The counters are read when the main menu asks, so it gets the values of that moment and not
    // those from when the screen was built.
    MainMenu::eventRunState = [] {
        return MainMenu::EventRun{game::EventRun::HighestWins, game::EventRun::CurrentLosses};
    };
    return m;
}

EventInfoPopup* BuildEventInfoPopup(UiNode container) {
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<EventInfoPopup>(container, "EventInfoPopup", menu::PopupSettings(),
                                               &screen);
    engine::Ref<engine::Button> ok;
    // No text term is passed, unlike in the version popup below. The text is made separately so
    // that it can have its own size and be kept in `texts`.
    UiNode panel = menu::PopupPanel(screen, "EventInfoTitle", nullptr, &ok);
    panel.Size(820, 560);
    UiNode text = Term(panel, "Text", "EventInfo", 34).Pos(0, 20).Size(720, 260).TextColor(kInk);
    p->texts.emplace_back(text.Get<engine::LocalizedText>());
    // Closing goes by the popup's type, so the listener captures nothing.
    ok->onClick.AddListener([] { MenuController::HideMenu<EventInfoPopup>(); });
    return p;
}

namespace {

// A chest box has three counts, one for each chest shown, while a coin or gem box has a single
// amount. Code that fills `amountText` must go by `Type` to know how many entries there are.
EventEndRewards* Box(UiNode row, const char* name, float x, RewardType type) {
    UiNode b = Deco(row, name, "event_box").Pos(x, 0).Size(300, 200);
    auto* box = b.object()->AddComponent<EventEndRewards>();
    box->Type = type;
    box->animateFrom = b.object();
    if (type == RewardType::Chest) {
        box->chestImage =
            Deco(b, "Chest", "chest_common").Pos(-80, 16).Size(110, 100).Get<engine::Image>();
        // This order is also the order of `amountText`: 0 is common, 1 is rare and 2 is epic.
        // There is no entry for the lite chest.
        const char* icons[] = {"chest_common", "chest_rare", "chest_epic"};
        for (int i = 0; i < 3; ++i) {
            // The count carries its chest's icon, so both hide together.
            UiNode line = Number(b, (std::string("Count") + std::to_string(i)).c_str(), 30)
                              .Pos(90, 50 - 44.0f * i)
                              .Size(90, 40);
            Deco(line, "Icon", icons[i]).Anchor(anchor::Left).Pos(-24, 0).Size(40, 36);
            box->amountText.push_back(line.Get<engine::Label>());
        }
    } else {
        Deco(b, "Icon", type == RewardType::Coin ? "coin" : "gem").Pos(0, 32).Size(86, 86);
        box->amountText.push_back(
            Number(b, "Amount", 40).Pos(0, -42).Size(260, 56).Get<engine::Label>());
    }
    // Marks are 18 wide and 18 apart, so they touch. Indices 0 to 14 run from -126 to 126 around
    // index 7, a strip of 270 that fits the 300 wide box.
    for (int i = 0; i < EventMenu::kSlots; ++i)
        box->countIndicators.push_back(Deco(b, "Mark" + std::to_string(i), "event_box_mark")
                                           .Anchor(anchor::Bottom)
                                           .Pos((i - 7) * 18.0f, 16)
                                           .Size(18, 18)
                                           .Active(false)
                                           .object());
    return box;
}

}  // namespace

// Builds two layers in one panel: one with both reward rows and a single claim button, and one
// with claim and subscribe side by side. The second starts hidden, as their buttons share the same
// height in the panel.
UnclaimedRewardsPopup* BuildUnclaimedRewardsPopup(UiNode container) {
    MenuSettings s = menu::PopupSettings();
    s.showTopCurrencies = true;
    UiNode screen(nullptr);
    auto* p =
        menu::MakeScreen<UnclaimedRewardsPopup>(container, "UnclaimedRewardsPopup", s, &screen);
    UiNode panel = Deco(screen, "Panel", "event_panel").Size(1100, 820);
    // `Deco` switched raycasts off; the panel turns them on again so that it takes the presses
    // that land on it itself.
    panel.RaycastTarget(true);
    Term(panel, "Title", "UnclaimedRewardsTitle", 50)
        .Anchor(anchor::Top)
        .Pos(0, -62)
        .Size(1000, 80)
        .TextColor(kPaper);

    UiNode vip = panel.AddPanel("WithVip").Stretch();
    p->vipContainer = vip.object();
    // Between the title band and the boxes, clear of both.
    Term(vip, "NormalCaption", "EventNormalRewards", 28)
        .Pos(-400, 240)
        .Size(260, 36)
        .TextColor(kInk);
    // The row is 200 high around 118, so it spans 18 to 218; the caption above begins at 222. The
    // subscriber row below spans -224 to -24 and its ribbon -22 to 14, so moving one row means
    // checking both captions.
    UiNode normalRow = vip.AddPanel("Normal").Pos(0, 118).Size(1000, 200);
    // Boxes are 300 wide and 330 apart, which leaves gaps of 30 and puts the outer edges at -480
    // and 480, inside the 1000 wide row.
    p->normalCoinRewards = Box(normalRow, "Coins", -330, RewardType::Coin);
    p->normalGemRewards = Box(normalRow, "Gems", 0, RewardType::Gem);
    p->normalChestRewards = Box(normalRow, "Chests", 330, RewardType::Chest);
    UiNode vipCaption = Deco(vip, "VipCaption", "event_vip_ribbon").Pos(-400, -4).Size(200, 36);
    Term(vipCaption, "Label", "Subscriber", 28).Stretch().TextColor(kPaper);
    UiNode vipRow = vip.AddPanel("Vip").Pos(0, -124).Size(1000, 200);
    p->vipCoinRewards = Box(vipRow, "Coins", -330, RewardType::Coin);
    p->vipGemRewards = Box(vipRow, "Gems", 0, RewardType::Gem);
    p->vipChestRewards = Box(vipRow, "Chests", 330, RewardType::Chest);
    UiNode claimVip(nullptr);
    p->claimVipButton = BigButton(vip, "ClaimButton", "menu_button_green", "Claim", &claimVip);
    claimVip.Anchor(anchor::Bottom).Pos(0, 84);

    UiNode plain = panel.AddPanel("WithoutVip").Stretch().Active(false);
    p->nonVipContainer = plain.object();
    UiNode claimPlain(nullptr);
    p->claimNormalButton =
        BigButton(plain, "ClaimButton", "menu_button_green", "Claim", &claimPlain);
    // At -200 and 200, two buttons of 360 leave 40 between them.
    claimPlain.Anchor(anchor::Bottom).Pos(-200, 84);
    UiNode subscribe(nullptr);
    p->subscribeButton =
        BigButton(plain, "SubscribeButton", "garage_button_purple", "Subscriber", &subscribe);
    subscribe.Anchor(anchor::Bottom).Pos(200, 84);
    return p;
}

VersionUpdatePopup* BuildVersionUpdatePopup(UiNode container) {
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<VersionUpdatePopup>(container, "VersionUpdatePopup",
                                                   menu::PopupSettings(), &screen);
    engine::Ref<engine::Button> update;
    UiNode panel = menu::PopupPanel(screen, "VersionUpdateTitle", "VersionUpdateText", &update);
    // The button arrives from PopupPanel with a label of its own, so its term is replaced instead
    // of adding a second label. Setting the term, not the text, keeps the label translatable.
    if (auto* label = update->gameObject()->GetComponentInChildren<engine::LocalizedText>(true))
        label->SetTerm("Update");
    p->updateLink = update;
    p->deviceVersionText = Number(panel, "DeviceVersion", 24)
                               .Anchor(anchor::Bottom)
                               .Pos(-200, 150)
                               .Size(300, 36)
                               .Get<engine::Label>();
    p->serverVersionText = Number(panel, "ServerVersion", 24)
                               .Anchor(anchor::Bottom)
                               .Pos(200, 150)
                               .Size(300, 36)
                               .Get<engine::Label>();
    // One setting feeds both addresses, so the two platforms hold the same page.
    p->androidStoreUrl = engine::Settings::GetString("store.pageUrl", "");
    p->iosStoreUrl = p->androidStoreUrl;
    return p;
}

}  // namespace game
