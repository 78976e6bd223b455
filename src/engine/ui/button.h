#pragma once
// A clickable control: runs its onClick listeners when clicked while
// interactable.
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Image;

class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    // The image tinted by state (the target graphic when it is an image).
    Image* image() const;
    void SetImage(Image* image);

    void OnPointerClick(PointerEventData& e) override;
    // Clicks it from code (the same rules as a pointer).
    void Press();
};

}  // namespace engine
