/*
 * Routes pointer clicks and code-driven presses through one gate, so both fire the listeners only
 * while active, enabled and interactable.
 */
#include "engine/ui/button.h"

#include "engine/ui/image.h"

namespace engine {

Image* Button::image() const {
    // Null when the target graphic is unset or is some other kind of graphic.
    return dynamic_cast<Image*>(targetGraphic());
}

void Button::SetImage(Image* image) {
    SetTargetGraphic(image);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
