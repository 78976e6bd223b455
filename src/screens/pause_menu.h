#pragma once
// The popup over a PvE match that the pause button or the back key opens.
// While it is up the battle stands still (game time scale 0, set again every
// frame) and the battle's sound is down; its own pop-in runs on real time.
// Resume closes it; the sound button turns the game's sound on or off; the
// home button abandons the match for the main menu, saving nothing of it.
#include <memory>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Sprite;
}  // namespace engine

namespace game {

class PauseMenu : public MenuBase<PauseMenu> {
  public:
    // ---- scene references (filled by BuildPauseMenu)
    engine::Ref<engine::Button> resumeButton;
    engine::Ref<engine::Button> pauseBackToMainButton;
    engine::Ref<engine::Button> pauseSoundToggleButton;
    engine::Ref<engine::Image> pauseSoundToggleImage;
    std::shared_ptr<engine::Sprite> soundOnImage, soundOffImage;
    engine::Ref<engine::RectTransform> panel;  // pops in on real time

    static constexpr float kPopInSeconds = 0.25f;
    static constexpr float kPopInFrom = 0.6f;

    // Abandons the match: Adventure selected, the battle stopped, the
    // screens down, then the reload into the main menu.
    void ReturnToMainMenu();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    static engine::Routine PopIn(engine::Ref<engine::RectTransform> panel);
    void ShowSoundIcon();
};

// Builds the popup under the screen container.
PauseMenu* BuildPauseMenu(engine::UiNode container);

}  // namespace game
