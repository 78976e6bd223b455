#pragma once
// Draws the loading overlay's state (LoadingScreen::overlay): a full-screen
// cover with the logo, the progress bar, the captions and, while a PvP
// reload waits for opponents, the cancel button.
#include "engine/object.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class LoadingScreenView : public engine::Component {
  public:
    engine::Ref<engine::GameObject> cover;
    engine::Ref<engine::CanvasGroup> group;
    engine::Ref<engine::GameObject> logos;
    engine::Ref<engine::GameObject> loadingText;
    engine::Ref<engine::GameObject> waitingForOpponentText;
    engine::Ref<engine::GameObject> waitingForPlayersText;
    engine::Ref<engine::GameObject> cancelButton;
    engine::Ref<engine::Image> bar;

    // Brings the view in line with the overlay's state.
    void Refresh();
    void LateUpdate() override { Refresh(); }
};

// Makes the overlay's view (once; later calls answer the one there is), in
// the scene being built, kept across scene loads.
LoadingScreenView* CreateLoadingScreenView();

}  // namespace game
