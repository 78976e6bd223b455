/*
 * Builds the loading overlay's objects once, then copies LoadingScreen's overlay state onto them
 * in each LateUpdate. CreateLoadingScreenView assembles the tree, stores references to its parts
 * in the view and leaves the cover off; from then on Refresh switches the parts. Control flows
 * back through the cancel button, which calls LoadingScreen.
 */
#include "ui/loading_screen_view.h"

#include "core/loading_screen.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/ui_builder.h"

namespace game {

using engine::UiNode;
namespace anchor = engine::anchor;

void LoadingScreenView::Refresh() {
    auto* ls = LoadingScreen::instance();
    const LoadingScreen::Overlay o = ls ? ls->overlay : LoadingScreen::Overlay{};
    // An overlay marked shown but faded to alpha 0 counts as hidden, so its cover is switched off
    // rather than left in place invisible.
    bool shown = o.shown && o.alpha > 0;
    if (cover && cover->activeSelf() != shown) cover->SetActive(shown);
    if (!shown) return;
    if (group) {
        group->SetAlpha(o.alpha);
        group->SetInteractable(true);
    }
    if (logos) logos->SetActive(o.logos);
    if (loadingText) loadingText->SetActive(o.loadingText);
    if (waitingForOpponentText) waitingForOpponentText->SetActive(o.waitingForOpponentText);
    if (waitingForPlayersText) waitingForPlayersText->SetActive(o.waitingForPlayersText);
    if (cancelButton) cancelButton->SetActive(o.cancelButton);
    if (bar) bar->SetFillAmount(o.fillAmount);
}

LoadingScreenView* CreateLoadingScreenView() {
    if (auto* v = engine::GameObject::FindObjectOfType<LoadingScreenView>(true)) return v;
    auto spr = [](const char* n) { return engine::Art::GetSprite(n); };
    UiNode canvas = UiNode::CreateCanvas("LoadingOverlay", 2000000, {1920, 1080}, 1);
    // The view sits on the canvas, not on the cover, so switching the cover off leaves the view's
    // own object active and Refresh can switch it on again.
    auto* view = canvas.object()->AddComponent<LoadingScreenView>();
    UiNode cover = canvas.AddImage("Cover", spr("menu_bg")).Stretch().Group();
    view->cover = cover.object();
    view->group = cover.Get<engine::CanvasGroup>();
    UiNode logos =
        cover.AddImage("Logo", spr("menu_logo")).Pos(0, 120).Size(640, 200).RaycastTarget(false);
    view->logos = logos.object();
    // The plate's name, placed as on the hub's plate.
    logos.AddText("Title", "", 54)
        .Pos(76, 4)
        .Size(380, 90)
        .Align(engine::TextAnchor::MiddleCenter)
        .Bold()
        .object()
        ->AddComponent<engine::LocalizedText>("GameTitle");
    // The captions share one spot, so two overlay flags on at once would draw their texts over
    // each other.
    auto caption = [&](const char* name, const char* term) {
        UiNode t = cover.AddText(name, "", 44)
                       .Pos(0, -110)
                       .Size(1000, 70)
                       .Align(engine::TextAnchor::MiddleCenter)
                       .Bold();
        t.object()->AddComponent<engine::LocalizedText>(term);
        return t.object();
    };
    view->loadingText = caption("Loading", "Loading");
    view->waitingForOpponentText = caption("WaitingOpponent", "WaitingForOpponent");
    view->waitingForPlayersText = caption("WaitingPlayers", "WaitingForPlayers");
    UiNode back =
        cover.AddImage("Bar", spr("menu_bar_back")).Pos(0, -190).Size(700, 48).RaycastTarget(false);
    UiNode fill = back.AddImage("Fill", spr("menu_bar_fill")).Stretch().RaycastTarget(false);
    // Starts empty. At a fill of 0.25, 175 of the bar's 700 units show.
    fill.Fill(engine::Image::FillMethod::Horizontal, 0);
    view->bar = fill.Get<engine::Image>();
    UiNode cancel = cover.AddButton("Cancel", {}, spr("menu_button_green"))
                        .Anchor(anchor::Bottom)
                        .Pos(0, 140)
                        .Size(240, 96);
    UiNode label = cancel.AddText("Label", "", 40)
                       .Stretch(0, 8, 0, 0)
                       .Align(engine::TextAnchor::MiddleCenter)
                       .Bold();
    label.object()->AddComponent<engine::LocalizedText>("Cancel");
    cancel.OnClick([] {
        // Looked up at click time, because this view outlives scene loads and the LoadingScreen
        // may by then be another one or none.
        if (auto* ls = LoadingScreen::instance()) ls->CancelWaitingForOpponent();
    });
    view->cancelButton = cancel.object();
    cover.Active(false);
    engine::GameObject::DontDestroyOnLoad(canvas.object());
    // Comes last, when the references are set and the cover is off, so the tree is complete once
    // it goes active.
    canvas.Activate();
    return view;
}

}  // namespace game
