// The settings screen and its popups as the player sees them: a panel of
// four big buttons (sound, language, name, restore purchases) over the
// version line, the language list, the name field, and the small dialogs.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/language_menu_popup.h"
#include "screens/main_menu.h"
#include "screens/name_change_popup.h"
#include "screens/quit_dialog_popup.h"
#include "screens/settings_menu.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/tank_localization_params.h"
#include "ui/toggle_button.h"
#include "ui/ui_helpers.h"

namespace game {

namespace {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::kInk;
using menu::MakeScreen;
using menu::PopupSettings;
using menu::Spr;
using menu::Term;

// A big button of the settings panel: an icon in its left disc and a label.
engine::Button* Row(UiNode panel, const char* name, const char* icon, const char* term, float x,
                    float y, engine::Ref<engine::Image>* iconImage = nullptr) {
    // The four rows form a two-by-two grid. Column centres 560 apart with a width of 520 leave a
    // gap of 40, and row centres 150 apart with a height of 130 leave 20, so a larger size here
    // needs new positions in BuildSettingsMenu.
    UiNode b = panel.AddButton(name, {}, Spr("settings_row")).Pos(x, y).Size(520, 130);
    UiNode i = b.AddImage("Icon", Spr(icon)).Anchor(anchor::Left).Pos(72, 4).Size(72, 72);
    // The icon is left out of hit testing, so a press over it reaches the button's own image.
    i.RaycastTarget(false);
    // A caller passes iconImage when the icon has to change later. The sound row does, and
    // SettingsMenu swaps its sprite through that reference.
    if (iconImage) *iconImage = i.Get<engine::Image>();
    // The first inset, 136, keeps the text off the icon, whose right edge is at 72 + 36 = 108.
    Term(b, "Label", term, 38).Stretch(136, 14, 24, 8).RaycastTarget(false);
    return b.Get<engine::Button>();
}

// A popup's panel with a title band, sized for its content.
UiNode Panel(UiNode screen, const char* titleTerm, float width, float height) {
    // The title hangs from the top edge: centred 48 below it and 76 high, it covers 10 to 86.
    // Callers start their content lower than that; the first language row, for instance, begins at
    // 170 - 50 = 120. The width leaves 40 free on each side.
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(width, height);
    Term(panel, "Title", titleTerm, 44)
        .Anchor(anchor::Top)
        .Pos(0, -48)
        .Size(width - 80, 76)
        .TextColor(kInk);
    return panel;
}

// The button is anchored to the parent's bottom edge, so y counts upwards from there. At y = 84
// and a height of 96 it covers 36 to 132, whatever the height of the panel.
engine::Button* SmallButton(UiNode parent, const char* name, const char* sprite, const char* term,
                            float x, float y) {
    UiNode b = parent.AddButton(name, {}, Spr(sprite)).Anchor(anchor::Bottom).Pos(x, y);
    b.Size(260, 96);
    Term(b, "Label", term, 40).Stretch(14, 12, 14, 4);
    return b.Get<engine::Button>();
}

void BuildLanguagePopup(UiNode container) {
    // MakeScreen hands back two things: the popup component as its result and the screen's node
    // through the pointer. The null node is a placeholder until that call and must not be built on
    // before it.
    UiNode screen(nullptr);
    auto* p =
        MakeScreen<LanguageMenuPopup>(container, "LanguageMenuPopup", PopupSettings(), &screen);
    const auto languages = engine::Localization::Languages();
    const float rowHeight = 112;
    // The panel grows by one row for each language. With five languages it is 190 + 560 = 750
    // high; the last row is centred at 170 + 448 = 618 and ends at 668, which leaves 82 at the
    // bottom. The same 82 remains for another count, as long as 190, 170 and the row height change
    // together.
    const float height = 190 + rowHeight * float(languages.size());
    UiNode panel = Panel(screen, "LanguageTitle", 640, height);
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::string& language = languages[i];
        UiNode b =
            panel.AddButton("Language" + std::to_string(i), {}, Spr("settings_language_button"))
                .Anchor(anchor::Top)
                .Pos(0, -170 - rowHeight * float(i))
                .Size(520, 100);
        // The current language shows a sunny look with a check mark.
        UiNode mark =
            b.AddImage("Current", Spr("settings_language_current")).Stretch().RaycastTarget(false);
        // The mark starts hidden and is handed to the popup below, so which language is current is
        // not decided at build time. It is added before the name, so the name is drawn over it.
        mark.Active(false);
        // Each language is named in its own words, never translated.
        b.AddText("Name", engine::Localization::DisplayName(language), 40)
            .Stretch(30, 10, 80, 4)
            .Align(TextAnchor::MiddleCenter)
            .Bold()
            .TextColor(Color::white())
            .BestFit(20, 40)
            .RaycastTarget(false);
        auto* button = b.Get<engine::Button>();
        // White as the disabled tint leaves the sprite's colours as they are, so a row that is
        // switched off does not turn grey.
        button->SetDisabledColor(Color::white());
        // The component carries this row's language, so the click handler needs neither the index
        // nor the local list, which is gone once the builder returns. The handler holds a Ref and
        // tests it, so a click after the component's destruction does nothing.
        engine::Ref<TankSetLanguage> set = b.object()->AddComponent<TankSetLanguage>(language);
        button->onClick.AddListener([set] {
            if (set) set->ApplyLanguageAndQuit();
        });
        // Both lists grow in the same pass, so entry i of each belongs to language i. Skipping a
        // row in just one of them would put marks on the wrong buttons.
        p->languageSetButtons.emplace_back(button);
        p->currentMarks.emplace_back(mark.object());
    }
}

void BuildNamePopups(UiNode container) {
    // Two separate screens are built here, the name field and the refusal message, each with its
    // own node and component.
    UiNode screen(nullptr);
    auto* p = MakeScreen<NameChangePopup>(container, "NameChangePopup", PopupSettings(), &screen);
    UiNode panel = Panel(screen, "NameChangeTitle", 760, 500);
    UiNode field = panel.AddInputField("NameField", "", 40).Pos(0, 40).Size(560, 96);
    field.Sprite(Spr("settings_field"));
    auto* input = field.Get<engine::InputField>();
    input->SetCharacterLimit(0);  // the popup cuts the text itself, after cleaning
    p->nameChangeField = input;
    // The placeholder comes as a more general type. The cast gives null when there is none or when
    // it is not a Label, and then nameChangePlaceholder is left unset.
    if (auto* ph = dynamic_cast<engine::Label*>(input->placeholder())) {
        ph->SetAlignment(TextAnchor::MiddleCenter);
        p->nameChangePlaceholder = ph;
    }
    if (auto* text = input->textComponent()) text->SetAlignment(TextAnchor::MiddleCenter);
    Term(panel, "Hint", "NameChangeHint", 28).Pos(0, -48).Size(640, 60).TextColor(kInk);
    // The green and the gray OK button share one spot and one size, so swapping which of them is
    // active looks like a single button changing colour. Move or resize both together.
    p->nameChangeOkButton = SmallButton(panel, "OkButton", "menu_button_green", "Ok", 0, 84);
    p->nameChangeOkButtonDisabled =
        SmallButton(panel, "OkButtonDisabled", "settings_button_gray", "Ok", 0, 84);
    // The gray twin is built non-interactable, and its white disabled tint keeps the gray sprite
    // from being dimmed a second time.
    p->nameChangeOkButtonDisabled->SetInteractable(false);
    p->nameChangeOkButtonDisabled->SetDisabledColor(Color::white());

    UiNode notAllowed(nullptr);
    auto* n = MakeScreen<NameNotAllowedPopup>(container, "NameNotAllowedPopup", PopupSettings(),
                                              &notAllowed);
    UiNode np = Panel(notAllowed, "NameNotAllowedTitle", 760, 500);
    UiNode text = Term(np, "Text", "NameNotAllowedText", 34).Pos(0, 24).Size(640, 180);
    text.TextColor(kInk);
    // The popup keeps the LocalizedText and not the plain label, so it works on the translated
    // term and not on finished text.
    n->textComponent = text.object()->GetComponent<engine::LocalizedText>();
    n->okButton = SmallButton(np, "OkButton", "menu_button_green", "Ok", 0, 84);
}

void BuildQuitDialogs(UiNode container) {
    UiNode screen(nullptr);
    auto* q = MakeScreen<QuitDialogPopup>(container, "QuitDialogPopup", PopupSettings(), &screen);
    UiNode panel = Panel(screen, "QuitTitle", 760, 500);
    // The icon and the text share the panel's width of 760. Measured from the centre, the icon
    // covers -325 to -215 and the text -180 to 320, so 35 remains between them.
    panel.AddImage("Icon", Spr("settings_icon_quit"))
        .Anchor(anchor::Left)
        .Pos(110, 24)
        .Size(110, 110)
        .RaycastTarget(false);
    Term(panel, "Text", "QuitText", 34).Pos(70, 24).Size(500, 170).TextColor(kInk);
    // Centres 300 apart with a width of 260 leave 40 between the two answers.
    q->quitBackButton = SmallButton(panel, "BackButton", "menu_button_green", "Back", -150, 84);
    q->quitButton = SmallButton(panel, "QuitButton", "settings_button_red", "Quit", 150, 84);
    // The main menu reaches the dialog through this hook. The lambda captures nothing and finds
    // the popup by its type when called, so it stays valid after the builder's local nodes are
    // gone.
    MainMenu::showQuitDialog = [] { MenuController::ShowMenu<QuitDialogPopup>(); };

    UiNode whatsNew(nullptr);
    auto* w = MakeScreen<WhatsNewPopup>(container, "WhatsNewPopup", PopupSettings(), &whatsNew);
    UiNode wp = Panel(whatsNew, "WhatsNewTitle", 760, 500);
    Term(wp, "Text", "WhatsNewText", 34).Pos(0, 24).Size(640, 180).TextColor(kInk);
    w->okButton = SmallButton(wp, "OkButton", "menu_button_green", "Ok", 0, 84);
}

}  // namespace

// Only widgets and references are made here; the button actions are attached later, in
// SettingsMenu::Start. A reference left unfilled is skipped there by a null test, so a forgotten
// assignment shows up as a button that does nothing.
SettingsMenu* BuildSettingsMenu(UiNode container) {
    MenuSettings s;
    s.hidePrev = true;
    s.useBg = true;
    s.showTopCurrencies = true;
    s.showTopExitButton = true;
    UiNode screen(nullptr);
    auto* m = MakeScreen<SettingsMenu>(container, "SettingsMenu", s, &screen);
    Term(screen, "Title", "SettingsTitle", 64)
        .Anchor(anchor::Top)
        .Pos(0, -170)
        .Size(1000, 90)
        .TextColor(Color::white());

    UiNode panel = screen.AddImage("Panel", Spr("settings_panel")).Pos(0, -40).Size(1200, 540);
    // Both sprites are stored because the menu swaps between them. The row is built with the "on"
    // icon, but InitAudio corrects it from the stored setting, and a first run without that
    // setting ends up on the "off" icon.
    m->audioOnIcon = Spr("pause_icon_sound_on");
    m->audioOffIcon = Spr("pause_icon_sound_off");
    m->soundToggleButton =
        Row(panel, "Sound", "pause_icon_sound_on", "Sound", -280, 140, &m->soundToggleImage);
    m->languageButton = Row(panel, "Language", "settings_icon_globe", "Language", 280, 140);
    m->nameChangeButton = Row(panel, "Name", "settings_icon_pen", "PlayerName", -280, -10);
    m->restorePurchasesButton =
        Row(panel, "Restore", "settings_icon_restore", "RestorePurchases", 280, -10);

    // Never offered here; kept for the layout's sake.
    UiNode social = panel.AddPanel("Social").Anchor(anchor::Bottom).Pos(0, 230).Size(520, 90);
    // Each toggle is hidden as soon as it is built, yet its component is still returned, so the
    // menu's references are filled and Start can set callbacks on one.
    auto toggle = [&](const char* name, float x) {
        UiNode t = social.AddButton(name, {}, Spr("side_button")).Pos(x, 0).Size(90, 90);
        auto* tb = t.object()->AddComponent<ToggleButton>();
        tb->button = t.Get<engine::Button>();
        t.Active(false);
        return tb;
    };
    m->googlePlayButton = toggle("GooglePlay", -60);
    m->facebookButton = toggle("Facebook", 60);

    // The button is built visible; SettingsMenu::OnEnable decides at each showing whether it stays
    // so.
    UiNode privacy = panel.AddButton("Privacy", {}, Spr("settings_button_gray"))
                         .Anchor(anchor::Bottom)
                         .Pos(0, 140)
                         .Size(420, 80);
    privacy.AddImage("Icon", Spr("settings_icon_shield"))
        .Anchor(anchor::Left)
        .Pos(44, 0)
        .Size(52, 52)
        .RaycastTarget(false);
    Term(privacy, "Label", "PrivacyPolicy", 30).Stretch(80, 8, 20, 4).RaycastTarget(false);
    m->privacyButton = privacy.Get<engine::Button>();

    // The id row (hidden while there is no short id) and the version line.
    UiNode idRow = panel.AddPanel("IdRow").Anchor(anchor::Bottom).Pos(-120, 80).Size(700, 60);
    // With the pivot on the left edge, x is where the text begins and not its centre. Across the
    // row of 700 the id covers 0 to 360, the copy button, centred on 400, covers 368 to 432, and
    // the helper text runs from 450 to 690.
    UiNode id = idRow.AddText("Id", "", 30)
                    .Anchor(anchor::Left)
                    .Pivot({0, 0.5f})
                    .Pos(0, 0)
                    .Size(360, 56)
                    .Align(TextAnchor::MiddleLeft)
                    .Bold()
                    .TextColor(kInk);
    m->idText = id.Get<engine::Label>();
    UiNode copy = idRow.AddButton("Copy", {}, Spr("menu_button_small"))
                      .Anchor(anchor::Left)
                      .Pos(400, 0)
                      .Size(64, 64);
    copy.AddImage("Icon", Spr("settings_icon_copy")).Stretch(10, 10, 10, 10).RaycastTarget(false);
    // The menu keeps this wrapper in place of the button itself: CopyId is attached through its
    // AddListener, and OnEnter shows or hides it through its SetActive.
    auto* touch = copy.object()->AddComponent<TouchAreaButton>();
    touch->button = copy.Get<engine::Button>();
    m->idCopyButton = touch;
    // Empty until CopyId writes its confirmation here.
    UiNode helper = idRow.AddText("CopyHelper", "", 26)
                        .Anchor(anchor::Left)
                        .Pivot({0, 0.5f})
                        .Pos(450, 0)
                        .Size(240, 56)
                        .Align(TextAnchor::MiddleLeft)
                        .TextColor(kInk);
    m->copyHelperText = helper.Get<engine::Label>();
    UiNode version = panel.AddText("Version", "", 26)
                         .Anchor(anchor::Bottom)
                         .Pos(0, 50)
                         .Size(600, 40)
                         .Align(TextAnchor::MiddleCenter)
                         .TextColor(kInk);
    m->versionText = version.Get<engine::Label>();

    BuildLanguagePopup(container);
    BuildNamePopups(container);
    // This call also sets MainMenu::showQuitDialog, so dropping it would cost the main menu its
    // hook as well as the dialog.
    BuildQuitDialogs(container);
    return m;
}

}  // namespace game
