#pragma once
// The language popup: one button per language the game offers, each named
// in its own language. A press switches the language at once (every shown
// label is translated again) and closes the popup; the current language's
// button cannot be pressed.
#include <vector>

#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
}  // namespace engine

namespace game {

class TankSetLanguage;

class LanguageMenuPopup : public MenuBase<LanguageMenuPopup> {
  public:
    // Not wired: the back key and the dimmer close the popup.
    engine::Ref<engine::Button> languageSelectionBackButton;
    // Each button carries the TankSetLanguage of its language.
    std::vector<engine::Ref<engine::Button>> languageSetButtons;
    // Beside each button: the mark shown on the current language's.
    std::vector<engine::Ref<engine::GameObject>> currentMarks;

    void Awake() override;
    void OnEnable() override;
};

}  // namespace game
