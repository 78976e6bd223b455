#pragma once
// The small confirmation popups of the hub. The quit dialog answers the
// back key on the lone hub: quit saves the profile and ends the game, back
// closes the dialog. The what's-new popup shows only while the version's
// what's-new flag is set (it never is yet) and closes with OK.
#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
}  // namespace engine

namespace game {

class QuitDialogPopup : public MenuBase<QuitDialogPopup> {
  public:
    engine::Ref<engine::Button> quitButton;
    engine::Ref<engine::Button> quitBackButton;

    // Saves what was left to a later save, then ends the application.
    static void Quit();

    void Start() override;
};

class WhatsNewPopup : public MenuBase<WhatsNewPopup> {
  public:
    engine::Ref<engine::Button> okButton;
    void Start() override;
};

}  // namespace game
