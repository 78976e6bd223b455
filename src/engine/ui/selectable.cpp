/*
 * Turns a control's state into a tint on its target graphic: the pointer handlers record only
 * whether it is pressed, and ApplyState, run by the UI walk, picks the colour from that and the
 * interactable flags.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::Combined(gameObject()).interactable;
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = targetGraphic_.get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
    pressed_ = IsInteractable();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
    // The walk skips disabled components, so the last tint would stay on the graphic without this.
    if (Graphic* g = targetGraphic()) g->SetStateTint(Color::white());
}

void Selectable::ApplyState(bool groupsAllow) {
    Graphic* g = targetGraphic();
    if (!g) return;
    Color tint = !(interactable_ && groupsAllow) ? colors_.disabledColor
                 : pressed_                      ? colors_.pressedColor
                                                 : colors_.normalColor;
    float m = colors_.colorMultiplier;
    g->SetStateTint({tint.r * m, tint.g * m, tint.b * m, tint.a * m});
}

}  // namespace engine
