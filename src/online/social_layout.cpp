/*
 * Builds the node trees of four popups in code and stores the parts that change later in fields of
 * the popup component. Each builder gets its component and root node from MakeScreen, adds one
 * panel, and fills it with shared helpers for titles, buttons and rows. Alternative views of a
 * popup lie over the same area, and all but the first start inactive. Apart from two close
 * buttons, no click handlers are attached here; the buttons are handed over through the fields.
 */
#include "online/social_layout.h"

#include <string>

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/cloud_save_popups.h"
#include "online/leaderboard_popup.h"
#include "online/mailbox_popup.h"
#include "online/snapline_tool.h"
#include "ui/menu_builders.h"
#include "ui/toggle_button.h"

namespace game {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::kInk;
using menu::MakeScreen;
using menu::PopupSettings;
using menu::Spr;
using menu::Term;

namespace {

constexpr float kRowHeight = 76;
// Distance from one row top to the next; less the row height of 76 it leaves a gap of 8.
constexpr float kRowStep = 84;
// Mail rows are 150 high, so this also leaves a gap of 8.
constexpr float kMailRowStep = 158;

// The default y suits the two large panels; the cloud popups, with their smaller panel, pass -52.
UiNode Title(UiNode panel, const char* term, float y = -58) {
    return Term(panel, "Title", term, 52)
        .Anchor(anchor::Top)
        .Pos(0, y)
        .Size(900, 90)
        .TextColor(kInk);
}

// `out` must not be null: it is written without a test, unlike in CloseButton. The returned node
// lets a caller change the placement afterwards, as the leaderboard does with its share button.
UiNode BigButton(UiNode parent, const char* name, const char* term, const char* sprite, float x,
                 float y, engine::Ref<engine::Button>* out) {
    UiNode b =
        parent.AddButton(name, {}, Spr(sprite)).Anchor(anchor::Bottom).Pos(x, y).Size(240, 96);
    Term(b, "Label", term, 38).Stretch(0, 8, 0, 0);
    *out = b.Get<engine::Button>();
    return b;
}

// Adds no click handler; a caller takes the button through `out` and connects it, or passes null
// if it does not need it.
UiNode CloseButton(UiNode panel, engine::Ref<engine::Button>* out) {
    UiNode b = panel.AddButton("CloseButton", {}, Spr("social_close"))
                   .Anchor(anchor::TopRight)
                   .Pos(-20, -20)
                   .Size(84, 84);
    if (out) *out = b.Get<engine::Button>();
    return b;
}

// One leaderboard row: rank, picture, flag, name, score. A side row (no
// rank) is narrow: its flag sits on the picture's corner.
LeaderboardEntryElement* Row(UiNode parent, const std::string& name, float width, float y,
                             bool withRank) {
    // The pivot is at the middle of the top edge, so y is the top of the row and the next row
    // starts kRowStep lower.
    UiNode row = parent.AddImage(name, Spr("social_row"))
                     .Anchor(anchor::Top)
                     .Pivot({0.5f, 1})
                     .Pos(0, y)
                     .Size(width, kRowHeight);
    // The element sits on the row's own object, and the rest of the function fills in its
    // references, so a caller needs only the returned pointer.
    auto* e = row.object()->AddComponent<LeaderboardEntryElement>();
    e->backgroundImage = row.Get<engine::Image>();
    // Placed to the left of the row's own edge, outside the background, and ignored by pointer
    // hits.
    UiNode arrow = row.AddImage("Arrow", Spr("social_arrow"))
                       .Anchor(anchor::Left)
                       .Pos(-30, 0)
                       .Size(40, 48)
                       .RaycastTarget(false);
    e->arrowContainer = arrow.object();
    // x is the left edge of the next part, since the parts it places have their pivot on the left.
    // In a ranked row the rank starts at 16, the picture at 104, the flag at 174 and the name at
    // 234; in a side row the picture starts at 10 and the name at 80.
    float x = withRank ? 16 : 10;
    if (withRank) {
        e->rankText = row.AddText("Rank", "", 34)
                          .Anchor(anchor::Left)
                          .Pivot({0, 0.5f})
                          .Pos(x, 0)
                          .Size(80, 60)
                          .Align(TextAnchor::MiddleCenter)
                          .Bold()
                          .TextColor(kInk)
                          .Get<engine::Label>();
        x += 88;
    }
    e->profileImage = row.AddRawImage("Picture", nullptr)
                          .Anchor(anchor::Left)
                          .Pivot({0, 0.5f})
                          .Pos(x, 0)
                          .Size(60, 60)
                          .Get<engine::RawImage>();
    // If the default picture is not found, the image keeps its null texture instead of the code
    // reading through a null sprite.
    if (auto def = Spr("menu_profile_default")) e->profileImage->SetTexture(def->texture());
    if (withRank) {
        x += 70;
        e->flagImage = row.AddImage("Flag", Spr("flag_unknown"))
                           .Anchor(anchor::Left)
                           .Pivot({0, 0.5f})
                           .Pos(x, 0)
                           .Size(48, 32)
                           .Get<engine::Image>();
        x += 60;
    } else {
        // The picture covers 10 to 70 and the flag 44 to 77, so the flag overlaps its lower right
        // corner and sticks out by 7. The name can therefore start at 80, with no column for the
        // flag.
        e->flagImage = row.AddImage("Flag", Spr("flag_unknown"))
                           .Anchor(anchor::Left)
                           .Pivot({0, 0.5f})
                           .Pos(x + 34, -18)
                           .Size(33, 22)
                           .Get<engine::Image>();
        x += 70;
    }
    // Width kept free at the right end. In a ranked row it holds the score, 80 wide with a margin
    // of 12, and the trophy to its left.
    const float scoreWidth = withRank ? 150 : 64;
    // The name gets what is left: 760 - 234 - 150 = 376 in a ranked row and 320 - 80 - 64 = 176 in
    // a side row. Names vary in length, so the text size may adapt between 18 and 32.
    e->nameText = row.AddText("Name", "", withRank ? 32 : 21)
                      .Anchor(anchor::Left)
                      .Pivot({0, 0.5f})
                      .Pos(x, 0)
                      .Size(width - x - scoreWidth, 60)
                      .Align(TextAnchor::MiddleLeft)
                      .BestFit(18, 32)
                      .TextColor(kInk)
                      .Get<engine::Label>();
    if (withRank)
        row.AddImage("Trophy", Spr("icon_trophy"))
            .Anchor(anchor::Right)
            .Pos(-110, 0)
            .Size(48, 48)
            .RaycastTarget(false);
    // Pivot and alignment are both on the right, so longer scores grow to the left and the right
    // edge stays 12 from the border.
    e->scoreText = row.AddText("Score", "", withRank ? 34 : 30)
                       .Anchor(anchor::Right)
                       .Pivot({1, 0.5f})
                       .Pos(-12, 0)
                       .Size(withRank ? 80 : 56, 60)
                       .Align(TextAnchor::MiddleRight)
                       .Bold()
                       .TextColor(kInk)
                       .Get<engine::Label>();
    // Hidden by default; arrowContainer still refers to it, so it can be switched on for a single
    // row.
    arrow.Active(false);
    return e;
}

}  // namespace

// ---------------------------------------------------------------- cloud

CloudBackupPopup* BuildCloudBackupPopup(UiNode container) {
    // A placeholder that MakeScreen fills in with the root node of the new screen.
    UiNode screen(nullptr);
    auto* p = MakeScreen<CloudBackupPopup>(container, "CloudBackupPopup", PopupSettings(), &screen);
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(720, 480);

    // The popup has three steps: question, confirmation and result. Each header is a child of the
    // panel, not of its step's container, so header and container must be switched together or a
    // title stays over the wrong text.
    p->cloudBackupMainHeader = Title(panel, "CloudBackupTitle", -52).object();
    // All three step containers use this same stretch and so cover the same area; only one should
    // be active at a time.
    UiNode main = panel.AddPanel("Main").Stretch(0, 0, 0, 104);
    p->cloudBackupMainContainer = main.object();
    main.AddImage("Cloud", Spr("social_cloud_big"))
        .Anchor(anchor::Top)
        .Pos(-245, -64)
        .Size(120, 78)
        .RaycastTarget(false);
    Term(main, "Text", "CloudBackupFound", 28)
        .Anchor(anchor::Top)
        .Pos(65, -62)
        .Size(500, 84)
        .TextColor(kInk);
    // Created empty; the date is written later through the stored label.
    p->cloudBackupDateText = main.AddText("Date", "", 32)
                                 .Anchor(anchor::Top)
                                 .Pos(0, -142)
                                 .Size(660, 48)
                                 .Align(TextAnchor::MiddleCenter)
                                 .Bold()
                                 .TextColor(kInk)
                                 .Get<engine::Label>();
    Term(main, "Question", "CloudBackupQuestion", 30)
        .Anchor(anchor::Top)
        .Pos(0, -205)
        .Size(640, 56)
        .TextColor(kInk);
    // The two buttons are 300 apart and 240 wide, which leaves 60 between them. The confirmation
    // step repeats the same positions.
    BigButton(main, "NoButton", "No", "social_button_grey", -150, 40, &p->cloudBackupNoButton);
    BigButton(main, "YesButton", "Yes", "menu_button_green", 150, 40, &p->cloudBackupYesButton);

    p->cloudBackupConfirmationHeader = Title(panel, "CloudBackupConfirmTitle", -52).object();
    UiNode confirm = panel.AddPanel("Confirmation").Stretch(0, 0, 0, 104);
    p->cloudBackupConfirmationContainer = confirm.object();
    Term(confirm, "Text", "CloudBackupConfirmText", 32)
        .Anchor(anchor::Top)
        .Pos(0, -100)
        .Size(620, 140)
        .TextColor(kInk);
    // The second pair has its own fields, so an answer here can be told apart from an answer to
    // the first question.
    BigButton(confirm, "NoButton", "No", "social_button_grey", -150, 40,
              &p->cloudBackupConfirmNoButton);
    BigButton(confirm, "YesButton", "Yes", "menu_button_green", 150, 40,
              &p->cloudBackupConfirmYesButton);

    p->cloudBackupLoadedHeader = Title(panel, "CloudBackupLoadedTitle", -52).object();
    UiNode loaded = panel.AddPanel("Loaded").Stretch(0, 0, 0, 104);
    p->cloudBackupLoadedContainer = loaded.object();
    loaded.AddImage("Cloud", Spr("social_cloud_big")).Anchor(anchor::Top).Pos(0, -80).Size(150, 98);
    Term(loaded, "Text", "CloudBackupLoadedText", 32)
        .Anchor(anchor::Top)
        .Pos(0, -190)
        .Size(620, 80)
        .TextColor(kInk);
    BigButton(loaded, "OkButton", "Ok", "menu_button_green", 0, 40, &p->cloudBackupLoadedOkButton);
    // Leaves only the first step visible. A further step would need its header and container in
    // this list, or it would show on top of the question from the start.
    for (auto* o :
         {p->cloudBackupConfirmationHeader.get(), p->cloudBackupConfirmationContainer.get(),
          p->cloudBackupLoadedHeader.get(), p->cloudBackupLoadedContainer.get()})
        o->SetActive(false);
    return p;
}

CloudSavePopup* BuildCloudSavePopup(UiNode container) {
    UiNode screen(nullptr);
    auto* p = MakeScreen<CloudSavePopup>(container, "CloudSavePopup", PopupSettings(), &screen);
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(720, 480);
    // Unlike the backup popup, this one has a single title for all its views, so only the
    // containers need switching.
    Title(panel, "CloudSaveTitle", -52);
    // The button goes into a field and gets no handler here, unlike the close buttons of the
    // leaderboard and the mailbox.
    CloseButton(panel, &p->cancelCloudSaveButton);

    // The first of three views over the same area, and the only one left active when the builder
    // returns.
    UiNode loading = panel.AddPanel("Loading").Stretch(0, 0, 0, 104);
    p->cloudSaveLoadingContainer = loading.object();
    loading.AddImage("Spinner", Spr("menu_spinner")).Pos(0, 40).Size(80, 80).Color(kInk);
    Term(loading, "Text", "Loading", 32).Pos(0, -50).Size(500, 60).TextColor(kInk);

    UiNode loaded = panel.AddPanel("Loaded").Stretch(0, 0, 0, 104);
    p->cloudSaveLoadedContainer = loaded.object();
    // Two columns, local save on the left and cloud save on the right, centred on -160 and 160.
    // The date labels below are 320 wide, so they meet in the middle without overlapping.
    Term(loaded, "LocalLabel", "CloudSaveLocal", 30)
        .Anchor(anchor::Top)
        .Pos(-160, -50)
        .Size(300, 50)
        .TextColor(kInk);
    Term(loaded, "CloudLabel", "CloudSaveCloud", 30)
        .Anchor(anchor::Top)
        .Pos(160, -50)
        .Size(300, 50)
        .TextColor(kInk);
    p->localSaveDateText = loaded.AddText("LocalDate", "", 28)
                               .Anchor(anchor::Top)
                               .Pos(-160, -110)
                               .Size(320, 50)
                               .Align(TextAnchor::MiddleCenter)
                               .TextColor(kInk)
                               .Get<engine::Label>();
    p->cloudSaveDateText = loaded.AddText("CloudDate", "", 28)
                               .Anchor(anchor::Top)
                               .Pos(160, -110)
                               .Size(320, 50)
                               .Align(TextAnchor::MiddleCenter)
                               .TextColor(kInk)
                               .Get<engine::Label>();
    // The buttons keep the order of the columns above: local on the left, cloud on the right.
    BigButton(loaded, "UseLocal", "CloudSaveUseLocal", "social_button_grey", -150, 60,
              &p->useLocalSaveButton);
    BigButton(loaded, "UseCloud", "CloudSaveUseCloud", "menu_button_green", 150, 60,
              &p->useCloudSaveButton);

    UiNode success = panel.AddPanel("Success").Stretch(0, 0, 0, 104);
    p->cloudSaveLoadedSuccessContainer = success.object();
    // Shares its text key with the last step of the backup popup, so a change to that text shows
    // in both.
    Term(success, "Text", "CloudBackupLoadedText", 32)
        .Anchor(anchor::Top)
        .Pos(0, -100)
        .Size(620, 100)
        .TextColor(kInk);
    BigButton(success, "OkButton", "Ok", "menu_button_green", 0, 40, &p->cloudSaveLoadedOkButton);
    loaded.Active(false);
    success.Active(false);
    return p;
}

// ---------------------------------------------------------------- leaderboard

LeaderboardPopup* BuildLeaderboardPopup(UiNode container) {
    UiNode screen(nullptr);
    auto* p = MakeScreen<LeaderboardPopup>(container, "LeaderboardPopup", PopupSettings(), &screen);
    // The tool starts coroutines and so has to be a component on an object; here it is the popup's
    // own screen.
    p->shareTool = screen.object()->AddComponent<SnaplineTool>();
    UiNode panel = screen.AddImage("Panel", Spr("social_panel")).Size(1200, 900);
    Title(panel, "LeaderboardTitle");
    engine::Ref<engine::Button> close;
    CloseButton(panel, &close);
    // The handler captures nothing and finds the popup by type, so the local `close` can go out of
    // scope and the popup needs no field for this button.
    close->onClick.AddListener([] { MenuController::HideMenu<LeaderboardPopup>(); });
    UiNode timer = panel.AddText("Timer", "", 28)
                       .Anchor(anchor::Top)
                       .Pos(0, -142)
                       .Size(800, 40)
                       .TextColor(kInk);
    // The label is created empty because its text comes from this component, by key. timerParams
    // keeps the component rather than the label.
    p->timerParams = timer.object()->AddComponent<engine::LocalizedText>("LeaderboardTimeLeft");
    timer.Active(false);

    // Loading, empty and content views share one area; only loading is active at first.
    UiNode loading = panel.AddPanel("Loading").Stretch(0, 0, 0, 120);
    p->loadingContainer = loading.object();
    loading.AddImage("Spinner", Spr("menu_spinner")).Pos(0, 40).Size(100, 100).Color(kInk);
    Term(loading, "Text", "Loading", 34).Pos(0, -60).Size(500, 60).TextColor(kInk);

    UiNode empty = panel.AddPanel("Empty").Stretch(0, 0, 0, 120);
    p->emptyContainer = empty.object();
    empty.AddImage("Podium", Spr("icon_podium")).Pos(0, 80).Size(160, 160);
    Term(empty, "Text", "LeaderboardEmpty", 34).Pos(0, -60).Size(900, 120).TextColor(kInk);
    empty.Active(false);

    UiNode content = panel.AddPanel("Content").Stretch(0, 0, 0, 120);
    p->contentContainer = content.object();
    // With its pivot at the top left, the list spans 40 to 820 across the panel of 1200. The side
    // boxes are 340 wide and end 30 from the right edge, so they start at 830 and clear the list
    // by 10.
    UiNode list =
        content.AddPanel("List").Anchor(anchor::TopLeft).Pivot({0, 1}).Pos(40, -56).Size(780, 720);
    for (int i = 0; i < LeaderboardPopup::kRows; ++i) {
        // The compact layout leaves a gap after the fifth row for the separator.
        float y = -i * kRowStep - (i >= LeaderboardPopup::kCompactTopRows ? 26.0f : 0.0f);
        // Rows are added from top to bottom, so an index into leaderboardElements is also the
        // position on screen.
        p->leaderboardElements.push_back(Row(list, "Row" + std::to_string(i), 760, y, true));
    }
    // Fits the gap built into the row positions. With five rows above, it starts at -420 and ends
    // at -444, and the next row starts at -446.
    p->top8Separator = list.AddImage("Separator", Spr("social_separator"))
                           .Anchor(anchor::Top)
                           .Pivot({0.5f, 1})
                           .Pos(0, -LeaderboardPopup::kCompactTopRows * kRowStep)
                           .Size(760, 24)
                           .RaycastTarget(false)
                           .object();
    // Only the line is hidden; the extra 26 units below the fifth row are there whether it shows
    // or not.
    p->top8Separator->SetActive(false);

    // Builds one titled box with a rankless row and hands both back through the pointers.
    // Capturing by reference is fine because the lambda is called only within this function. The
    // boxes start hidden, each with its own switch.
    auto sideBox = [&](const char* name, const char* term, float y,
                       engine::Ref<engine::GameObject>* box,
                       engine::Ref<LeaderboardEntryElement>* row) {
        UiNode b = content.AddImage(name, Spr("social_side_box"))
                       .Anchor(anchor::TopRight)
                       .Pivot({1, 1})
                       .Pos(-30, y)
                       .Size(340, 200);
        Term(b, "Title", term, 28).Anchor(anchor::Top).Pos(0, -26).Size(320, 44).TextColor(kInk);
        *row = Row(b, "Player", 320, -74, false);
        *box = b.object();
        b.Active(false);
    };
    // Each box is 200 high: this one covers -70 to -270 and the next starts at -300, leaving 30
    // between them.
    sideBox("DailyTop", "LeaderboardDailyTop", -70, &p->dailyTopContainer, &p->dailyTopPlayer);
    sideBox("TopStreak", "LeaderboardTopStreak", -300, &p->topWinstreakContainer,
            &p->topWinstreakPlayer);
    engine::Ref<engine::Button> share;
    UiNode sb =
        BigButton(content, "ShareButton", "SideShare", "menu_button_green", 390, 60, &share);
    // BigButton has already placed the button against the bottom edge; these calls replace that
    // anchor and position but keep its size, sprite and label.
    sb.Anchor(anchor::BottomRight).Pos(-190, 60);
    p->shareButton = share;
    sb.Active(false);
    // The separator, the side boxes and the share button were switched off one by one, so
    // activating the content alone does not reveal them.
    content.Active(false);
    return p;
}

// ---------------------------------------------------------------- mailbox

MailboxPopup* BuildMailboxPopup(UiNode container) {
    UiNode screen(nullptr);
    auto* p = MakeScreen<MailboxPopup>(container, "MailboxPopup", PopupSettings(), &screen);
    UiNode panel = screen.AddImage("Panel", Spr("social_panel")).Size(1200, 900);
    Title(panel, "MailboxTitle");
    engine::Ref<engine::Button> close;
    CloseButton(panel, &close);
    // As in the leaderboard, the handler depends on nothing local and hides the popup by its type.
    close->onClick.AddListener([] { MenuController::HideMenu<MailboxPopup>(); });
    UiNode scroll = panel.AddScrollView("Scroll", false, true).Stretch(50, 40, 50, 150);
    UiNode content = scroll.Content();
    // This is the node inside the scroll view that carries the scrolled items, not the view
    // itself.
    p->mailboxContainer = content.object();
    // A child of the panel, not of the scroll content, so it keeps its place while the list moves.
    // It starts active but empty.
    p->notificationText = panel.AddText("Notification", "", 36)
                              .Pos(0, -40)
                              .Size(900, 80)
                              .TextColor(kInk)
                              .Get<engine::Label>();
    UiNode spinner =
        panel.AddImage("Loading", Spr("menu_spinner")).Pos(0, 60).Size(100, 100).Color(kInk);
    p->loadingIndicator = spinner.object();
    spinner.Active(false);

    // A factory rather than a hidden sample row: each call builds one mail row under `parent` and
    // returns its element. It captures nothing, so it can still be called after this builder has
    // returned.
    p->rowTemplate = [](engine::GameObject* parent, int index) -> MailboxElement* {
        UiNode list(parent);
        // Each call sets the full height for rows 0 to index, so rows should be made in rising
        // order; a lower index made last would shrink the list. Index 2 gives 3 * 158 + 10 = 484,
        // while that row ends at 322 + 150 = 472, leaving 12 below it.
        list.rect()->SetSizeDelta({0, (index + 1) * kMailRowStep + 10});
        UiNode row = list.AddImage("Mail" + std::to_string(index), Spr("social_mail_row"))
                         .Anchor(anchor::Top)
                         .Pivot({0.5f, 1})
                         .Pos(0, -index * kMailRowStep - 6)
                         .Size(1080, 150);
        auto* e = row.object()->AddComponent<MailboxElement>();
        // Icon and amount share the same horizontal position, with the amount below. The chest is
        // only the starting picture.
        e->itemIcon = row.AddImage("Icon", Spr("chest_common"))
                          .Anchor(anchor::Left)
                          .Pos(84, 10)
                          .Size(92, 92)
                          .RaycastTarget(false)
                          .Get<engine::Image>();
        e->itemAmountText = row.AddText("Amount", "", 30)
                                .Anchor(anchor::Left)
                                .Pos(84, -48)
                                .Size(140, 40)
                                .Bold()
                                .TextColor(kInk)
                                .Get<engine::Label>();
        // Header and message both start at 170 and are 580 wide. They end at 750 of the row's
        // 1080, which leaves the rest to the claim button.
        e->headerText = row.AddText("Header", "", 36)
                            .Anchor(anchor::Left)
                            .Pivot({0, 0.5f})
                            .Pos(170, 28)
                            .Size(580, 50)
                            .Align(TextAnchor::MiddleLeft)
                            .Bold()
                            .TextColor(kInk)
                            .Get<engine::Label>();
        e->messageText = row.AddText("Message", "", 30)
                             .Anchor(anchor::Left)
                             .Pivot({0, 0.5f})
                             .Pos(170, -26)
                             .Size(580, 60)
                             .Align(TextAnchor::MiddleLeft)
                             .TextColor(kInk)
                             .Get<engine::Label>();
        UiNode b = row.AddButton("Claim", {}, Spr("menu_button_green"))
                       .Anchor(anchor::Right)
                       .Pos(-150, 4)
                       .Size(240, 96);
        UiNode claim = Term(b, "Label", "Claim", 38).Stretch(0, 8, 0, 0);
        // The toggle sits on the button's own object and needs the button, its sprites and its
        // label assigned before the row is used.
        auto* toggle = b.object()->AddComponent<ToggleButton>();
        toggle->button = b.Get<engine::Button>();
        toggle->buttonSprites = {Spr("menu_button_green"), Spr("social_button_grey"),
                                 Spr("social_claimed")};
        // The label is in both lists, default and disabled, so it belongs to both of those looks;
        // no list set here names it for the claimed sprite.
        toggle->setActiveWhenDefault = {claim.object()};
        toggle->setActiveWhenDisabled = {claim.object()};
        // The element keeps the toggle, not the plain button, which is reached through
        // toggle->button.
        e->claimButton = toggle;
        return e;
    };
    return p;
}

}  // namespace game
