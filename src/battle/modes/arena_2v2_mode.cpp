/*
 * Supplies the shared PvP flow with the recorded tanks of a two-against-two match. Their order
 * decides the teams, since the introduction takes the first record as the ally and the rest as
 * enemies.
 */
#include "battle/modes/arena_2v2_mode.h"

#include <algorithm>

#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "online/backend_manager.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {
constexpr int kOtherTanks = 3;
}

void Arena2v2Mode::SetUpPlayer(TankGame&, TankContainer& player) const {
    player.BulletLayer = engine::LayerMask::NameToLayer("AllyBullet");
}

std::vector<Challenge*> Arena2v2Mode::Opponents() const {
    auto& data = PlayerDataManager::ArenaMultiMatchData;
    if (!data || data->arenaPayload.empty()) {
        engine::Log::Warning("the 2v2 match has no opponents yet; drawing them");
        BackendManager::GetChallenges(PlayerDataManager::GetRating(GameMode::Arena2v2),
                                      kOtherTanks);
    }
    if (!data) return {};
    // Ratings 900, 1200, 1000 become 1200, 1000, 900, so the 1200 joins the player; equal ratings
    // keep their order.
    std::stable_sort(data->arenaPayload.begin(), data->arenaPayload.end(),
                     [](const Challenge& a, const Challenge& b) { return a.rating > b.rating; });
    std::vector<Challenge*> records;
    // These point into the stored payload: the introduction clamps the records in place, and the
    // vector must not grow while they are held.
    for (auto& c : data->arenaPayload) records.push_back(&c);
    return records;
}

engine::Routine Arena2v2Mode::End(TankGame* game, MatchResult result) const {
    return EndArena(game, result);
}

}  // namespace game
