#pragma once
// The in-battle screen's touch controls: drive left and right, fire, and the
// booster button with its icon (the desktop keys hold them too).
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"

namespace game {

class GameMenu;

// Shows the touch buttons after a touch and hides them after a key, a mouse
// press or a gamepad (the last device pressed decides).
class TouchButtonsVisibility : public engine::Component {
  public:
    // Sits above the fire button while the buttons show, in the corner otherwise.
    engine::Ref<engine::RectTransform> reloadBar;
    engine::Vector2 reloadOverButtons, reloadInCorner;

    bool shown() const { return shown_; }
    void Update() override;

  private:
    bool shown_ = false, started_ = false;
};

// Builds the controls under the screen and hands them to the screen; returns
// their panel, which also carries the reload bar.
engine::UiNode BuildTouchControls(GameMenu* gm, engine::UiNode screen);

}  // namespace game
