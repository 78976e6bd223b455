#include "battle/modes/arena_2v2_mode.h"

#include "engine/physics/layer_mask.h"
#include "vehicles/tank_container.h"

namespace game {

void Arena2v2Mode::SetUpPlayer(TankGame&, TankContainer& player) const {
    player.BulletLayer = engine::LayerMask::NameToLayer("AllyBullet");
}

}  // namespace game
