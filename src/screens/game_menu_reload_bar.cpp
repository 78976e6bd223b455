/*
 * Builds the reload bar and sets its fill from the player's weapon timers, a full bar meaning
 * ready. UpdateReloadBar picks the timer and its limit by bullet type, and does nothing without a
 * bar, a game, a player tank or its container. BuildReloadBar also hands the bar's two resting
 * places to the touch buttons' component, so it needs BuildTouchControls to have run.
 */
#include "screens/game_menu_reload_bar.h"

#include "battle/tank_game.h"
#include "engine/mathf.h"
#include "engine/ui/image.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "screens/game_menu_touch_controls.h"
#include "ui/menu_builders.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::Mathf;
using engine::UiNode;
namespace anchor = engine::anchor;
using hud::AddBar;

namespace {

constexpr float kCannonBarBlend = 0.3f;

// 1 - used / limit held to [0, 1]; a weapon without a limit reads as ready.
float ReadyShare(float used, float limit) {
    // The negated test also catches NaN. With 0.5 used of 2 the share is 0.75.
    if (!(limit > 0)) return 1;
    return Mathf::Clamp01(1 - used / limit);
}

}  // namespace

void GameMenu::UpdateReloadBar() {
    TankGame* game = TankGame::instance.get();
    if (!reloadFillBar || !game || !game->playerTank) return;
    TankContainer* player = game->playerTankContainer.get();
    if (!player) return;
    const BulletDefinition& bullet = game->playerTank->bullet;
    switch (bullet.type) {
        case BulletType::Cannon: {
            const float ready = ReadyShare(player->ReloadTime, player->Stats().reloadTime);
            // A call closes 0.3 of the remaining gap, so the bar glides: from 1 toward 0 it reads
            // 0.7, then 0.49.
            reloadFillBar->SetFillAmount(
                Mathf::Lerp(reloadFillBar->fillAmount(), ready, kCannonBarBlend));
            break;
        }
        case BulletType::Flame:
        case BulletType::Missile:
        case BulletType::Lightning:
        case BulletType::Laser:
        case BulletType::Battery:
            reloadFillBar->SetFillAmount(ReadyShare(player->ReloadTime, bullet.maxTime));
            break;
        case BulletType::Small:
            reloadFillBar->SetFillAmount(ReadyShare(player->ShootTimeTotal, bullet.maxTime));
            break;
        case BulletType::Grenade:
            break;
    }
}

void BuildReloadBar(GameMenu* gm, UiNode controls) {
    UiNode reload =
        controls.AddPanel("Reload").Anchor(anchor::BottomRight).Pos(-170, 320).Size(240, 36);
    gm->reloadFillBar = AddBar(reload, "gm_reload_back", "gm_reload_fill", 5);
    if (auto* visibility = gm->touchButtons.get()) {
        visibility->reloadBar = reload.rect();
        // Repeats the position the panel is built at; if only one is changed, the bar moves once
        // the buttons show.
        visibility->reloadOverButtons = {-170, 320};
        visibility->reloadInCorner = {-170, 60};
    }
}

}  // namespace game
