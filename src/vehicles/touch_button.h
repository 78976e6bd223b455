#pragma once
// One on-screen button of the battle controls that reports whether it is
// held, and whether it was pressed since the last time that was asked. On
// the desktop a key (its virtual button: arrows or A/D, Space, B, or a game
// controller) holds it too, and a scripted driver may hold it; all of them
// only while the button is shown, so hiding a button releases it.
#include "engine/input/input.h"
// The button header needs the graphic complete.
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace game {

class TouchButton : public engine::Button {
  public:
    // The desktop key that holds this button; Count: none.
    engine::VirtualButton key = engine::VirtualButton::Count;
    // Held by the scripted driver (tests, benchmarks, --autoplay).
    bool scriptedDown = false;

    // Held now: by the pointer, its key or the script.
    bool IsDown() const;
    // Whether a press happened since the last call (reported once).
    bool IsTriggered();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDisable() override;
    void Update() override;

    bool isTriggered = false;  // a press not yet consumed
    bool isDown = false;       // held by the pointer
};

}  // namespace game
