#pragma once
// The offer to bring the player's tank back once per PvE match: a countdown,
// the price in gems and, when a rewarded video is ready, a video button. The
// in-battle screen runs the offer (Offer) when the battle says a life is
// lost; the battle reads the outcome from its own flags afterwards. Every
// way the popup closes ends the offer.
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace game {

class GameMenu;
class TankGame;

class RevivePopup : public MenuBase<RevivePopup> {
  public:
    // ---- scene references (filled by BuildRevivePopup)
    engine::Ref<engine::Button> reviveCoinsButton;
    engine::Ref<engine::Label> reviveCoinsText;
    engine::Ref<engine::Button> reviveAdsButton;
    engine::Ref<engine::Button> reviveBackButton;
    engine::Ref<engine::Label> reviveSecondsText;

    // The video's places (click, show, reward).
    static constexpr const char* kVideoPlace = "save_button";
    static constexpr const char* kVideoShowPlace = "save";
    // The blink of the last seconds: its period is this share of the time
    // left, never below this many seconds.
    static constexpr float kBlinkFactor = 0.1f;
    static constexpr float kBlinkFrom = 4;
    // After a life with the revive already spent, the wreck stays in view
    // this long (real time) before the results.
    static constexpr float kLastLifeWait = 1.5f;

    // The end of a life (or an Adventure boss kill, with the player alive) as
    // the in-battle screen runs it: the offer with its countdown, then the
    // battle display back. Run on the in-battle screen.
    static engine::Routine Offer(engine::Ref<GameMenu> screen, engine::Ref<TankGame> game);

    // The two buttons' work for the battle of the running offer.
    void PayWithGems(engine::Ref<TankGame> game);
    void WatchVideo(engine::Ref<TankGame> game);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Builds the popup under the screen container.
RevivePopup* BuildRevivePopup(engine::UiNode container);

}  // namespace game
