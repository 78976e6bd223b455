#include "battle/tank_game.h"

#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"

namespace game {

namespace {
// Rays start this far above the point asked for, so any hill is below them.
constexpr float kGroundProbeHeight = 1000.0f;
}  // namespace

void TankGame::Awake() {
    instance = this;
}

void TankGame::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

void TankGame::AddScrap(int count) {
    TankGame* game = instance.get();
    if (!game) return;
    std::lock_guard<std::mutex> lock(game->scrapCountLock);
    game->scrapCount_ += count;
}

int TankGame::scrapCount() const {
    std::lock_guard<std::mutex> lock(scrapCountLock);
    return scrapCount_;
}

float TankGame::GetGroundHeight(float x, bool approximate) {
    if (!instance) return 0;
    int ground = engine::LayerMask::GetMask("Ground");
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({x, kGroundProbeHeight}, {0, -1},
                                                          2 * kGroundProbeHeight, ground);
    return hit ? hit.point.y : 0.0f;
}

}  // namespace game
