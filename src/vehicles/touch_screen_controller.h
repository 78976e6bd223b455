#pragma once
// The player's battle controls: four touch buttons (left, right, fire,
// booster) read every frame into the controller's three notifications. The
// in-battle screen owns it and hands it to the battle. Desktop keys hold the
// same buttons (left: arrows or A, right: arrows or D, fire: Space, booster:
// B, and a game controller), so there is one controller whatever drives it.
// One second after it is shown it asks for the bottom ad banner.
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicles/base_controller.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class TouchButton;

class TouchScreenController : public BaseController {
  public:
    engine::Ref<TouchButton> buttonLeft, buttonRight, buttonShoot, buttonBooster;
    engine::Ref<engine::Image> boosterButtonIcon;
    // The booster button as shown and hidden; buttonBooster is on it or inside it.
    engine::Ref<engine::Button> boosterButton;
    engine::Coroutine co;  // the pending banner request

    // Hides the booster button; shows it again (with a bounce) only for an
    // active booster the player has some of.
    void SetBooster(const Booster* booster) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static engine::Routine DelayShowBanner(float delay);
};

}  // namespace game
