#pragma once
// The full-screen reveal of a newly unlocked tank: its picture grows in,
// then its name and "new tank" line, over the rarity's background and
// shine. A tap completes the reveal; the next tap closes it. The chest
// opening shows one per new tank; the garage's unlock and offers use it too.
#include <vector>

#include "core/collectible.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/menu_base.h"

namespace engine {
class Graphic;
class Image;
class Label;
class UiNode;
}  // namespace engine

namespace game {

class RewardBurst;

class NewCardPopup : public MenuBase<NewCardPopup> {
  public:
    // What the backdrop looks like for one rarity.
    struct BackgroundOptions {
        Rarity rarity = Rarity::Lite;
        engine::Color background = engine::Color::white();
        engine::Color shine = engine::Color::white();
    };

    engine::Ref<engine::Image> cardImage;
    engine::Ref<engine::Label> headerText;
    engine::Ref<engine::Label> footerText;
    engine::Ref<engine::Image> backgroundImage;
    engine::Color defaultBackground = engine::Color::white();
    engine::Ref<engine::Image> shine;
    engine::Ref<RewardBurst> shineParticles;  // may be empty
    std::vector<BackgroundOptions> backgroundOptions;
    // One picture per tank number.
    std::vector<engine::Ref<engine::GameObject>> tankImageContainers;
    bool animationDone = false;
    engine::Vector2 headerOriginalPos, footerOriginalPos;

    // Shows the reveal for `card` (every caller passes a tank).
    void Init(const Collectible& card);
    void FinishAnimation();

    void Update() override;
    void OnDisable() override;

    static engine::Routine AnimationRoutine(engine::Ref<NewCardPopup> self);
    // One part growing and fading in (and moving to `to`) over one step.
    static engine::Routine Grow(engine::Ref<engine::Graphic> part, engine::Vector2 to, bool move);

  private:
    // The tap that opened the reveal is not its first tap.
    int shownFrame_ = -1;
    bool wired_ = false;
    friend NewCardPopup* BuildNewCardPopup(engine::UiNode container);
};

NewCardPopup* BuildNewCardPopup(engine::UiNode container);

// A tap or click released this frame, or Space, Enter or the pad's A pressed:
// what moves the chest opening and the reveal on.
bool RevealTapped();

}  // namespace game
