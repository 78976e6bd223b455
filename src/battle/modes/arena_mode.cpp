#include "battle/modes/arena_mode.h"

#include "battle/tank_game.h"
#include "vehicles/tank_container.h"

namespace game {

void ArenaMode::SetUpPlayer(TankGame& game, TankContainer& player) const {
    if (player.healthBarBase) player.healthBarBase->SetActive(false);
    if (game.screens.arenaHealthBar) {
        auto [bar, base] = game.screens.arenaHealthBar(0);
        player.SetHealthBar(bar, base, false);
    }
    game.events.OnPlayerHealth();
}

}  // namespace game
