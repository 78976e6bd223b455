/*
 * Lets the player leave the language popup through its language buttons, and on each opening marks
 * the language in use. Buttons and marks are matched by index.
 */
#include "screens/language_menu_popup.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "engine/localization.h"
#include "engine/ui/button.h"
#include "ui/menu_controller.h"
#include "ui/tank_localization_params.h"

namespace game {

void LanguageMenuPopup::Awake() {
    for (const auto& button : languageSetButtons) {
        if (!button) continue;
        button->onClick.AddListener([] { MenuController::HideMenu<LanguageMenuPopup>(); });
    }
}

void LanguageMenuPopup::OnEnable() {
    SetInstance(this);
    const std::string& current = engine::Localization::CurrentLanguage();
    for (size_t i = 0; i < languageSetButtons.size(); ++i) {
        const auto& button = languageSetButtons[i];
        if (!button) continue;
        auto* set = button->gameObject()->GetComponent<TankSetLanguage>();
        const bool other = set && set->language != current;
        // The current language cannot be picked again and carries the mark. A button without a
        // TankSetLanguage component is treated the same way.
        button->SetInteractable(other);
        if (i < currentMarks.size() && currentMarks[i]) currentMarks[i]->SetActive(!other);
    }
}

}  // namespace game
