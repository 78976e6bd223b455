/*
 * Builds the on-screen driving buttons and shows them only while touch is the last input device
 * used. BuildTouchControls creates the full-screen panel, puts the buttons in a child group and
 * stores them in the TouchScreenController and the GameMenu. TouchButtonsVisibility then polls the
 * device, fades that group and moves the reload bar to match.
 */
#include "screens/game_menu_touch_controls.h"

#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "screens/game_menu.h"
#include "ui/menu_builders.h"
#include "vehicles/touch_button.h"
#include "vehicles/touch_screen_controller.h"

namespace game {

using engine::UiNode;
using engine::Vector2;
namespace anchor = engine::anchor;
using menu::Spr;

namespace {

TouchButton* AddTouchButton(UiNode parent, const char* name, const char* sprite, Vector2 anchorAt,
                            float x, float y, float size) {
    UiNode n = parent.AddImage(name, Spr(sprite)).Anchor(anchorAt).Pos(x, y).Size(size, size);
    auto* b = n.object()->AddComponent<TouchButton>();
    b->SetTargetGraphic(n.Get<engine::Image>());
    return b;
}

}  // namespace

void TouchButtonsVisibility::Update() {
    const bool shown = engine::Input::lastDevice() == engine::InputDevice::Touch;
    // started_ lets the first update through even when shown equals the initial false; otherwise a
    // start without touch would leave the buttons visible. Later updates do work only when the
    // device kind changes.
    if (shown == shown_ && started_) return;
    started_ = true;
    shown_ = shown;
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(shown ? 1.0f : 0.0f);
        // Hidden, they are not there for the mouse either.
        group->SetBlocksRaycasts(shown);
    }
    if (auto* bar = reloadBar.get())
        bar->SetAnchoredPosition(shown ? reloadOverButtons : reloadInCorner);
}

UiNode BuildTouchControls(GameMenu* gm, UiNode screen) {
    UiNode controls = screen.AddPanel("TouchControls").Stretch();
    auto* touch = controls.object()->AddComponent<TouchScreenController>();
    gm->touchScreenController = touch;
    // The buttons in a group of their own, faded out while the player uses
    // keys, the mouse or a gamepad (which hold the same buttons).
    UiNode buttons = controls.AddPanel("Buttons").Stretch();
    buttons.object()->AddComponent<engine::CanvasGroup>();
    gm->touchButtons = buttons.object()->AddComponent<TouchButtonsVisibility>();
    // Positions are measured from the anchored corner, hence the negative x on the right. Left
    // covers 50 to 250 and Right 280 to 480, which leaves 30 units between them.
    touch->buttonLeft =
        AddTouchButton(buttons, "Left", "gm_touch_left", anchor::BottomLeft, 150, 150, 200);
    touch->buttonRight =
        AddTouchButton(buttons, "Right", "gm_touch_right", anchor::BottomLeft, 380, 150, 200);
    touch->buttonShoot =
        AddTouchButton(buttons, "Fire", "gm_touch_fire", anchor::BottomRight, -170, 170, 240);
    TouchButton* booster =
        AddTouchButton(buttons, "Booster", "gm_touch_booster", anchor::BottomRight, -400, 130, 160);
    // Both fields refer to the same button.
    touch->buttonBooster = booster;
    touch->boosterButton = booster;
    {
        UiNode boosterNode(booster->gameObject());
        UiNode icon =
            boosterNode.AddImage("Icon", Spr("gm_booster")).Size(96, 96).RaycastTarget(false);
        touch->boosterButtonIcon = icon.Get<engine::Image>();
        // The booster button starts hidden, whatever the group's alpha.
        boosterNode.Active(false);
    }
    return controls;
}

}  // namespace game
