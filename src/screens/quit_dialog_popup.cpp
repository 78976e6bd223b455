#include "screens/quit_dialog_popup.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "core/tank_prefs.h"
#include "engine/application.h"
#include "engine/ui/button.h"
#include "ui/menu_controller.h"

namespace game {

void QuitDialogPopup::Quit() {
    // Selections (tank, skin, booster) are stored without a save of their
    // own; quitting must not lose them.
    TankPrefs::Save();
    engine::Application::Quit();
}

void QuitDialogPopup::Start() {
    if (quitButton) quitButton->onClick.AddListener([] { Quit(); });
    if (quitBackButton)
        quitBackButton->onClick.AddListener([] { MenuController::HideMenu<QuitDialogPopup>(); });
}

void WhatsNewPopup::Start() {
    if (okButton) okButton->onClick.AddListener([] { MenuController::HideMenu<WhatsNewPopup>(); });
}

}  // namespace game
