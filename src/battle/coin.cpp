/*
 * Builds a coin as a trigger circle and pays it out when something on the PlayerTank layer enters
 * it, after which the coin destroys itself.
 */
#include "battle/coin.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/art.h"
#include "engine/render/sprite_renderer.h"

namespace game {

engine::GameObject* Coin::Build(engine::GameObject* parent) {
    auto* obj = engine::GameObject::Create("Coin", parent, false);
    obj->SetLayer(engine::LayerMask::NameToLayer("Default"));
    obj->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite("coin"));
    engine::Collider2DDef def;
    def.isTrigger = true;
    obj->AddComponent<engine::CircleCollider2D>(kRadius, def);
    obj->AddComponent<Coin>();
    return obj;
}

void Coin::OnTriggerEnter2D(engine::Collider2D* other) {
    if (collected_ || !other) return;
    if (other->layer() != engine::LayerMask::NameToLayer("PlayerTank")) return;
    // Set before the payout, so further colliders of the same tank entering the circle cannot pay
    // the coin twice.
    collected_ = true;
    if (TankGame* game = TankGame::instance.get()) {
        if (game->screens.animateGameCoins) game->screens.animateGameCoins(1, &transform());
        game->AddCoins(1, false, false);
    } else {
        // With no battle instance the coin goes straight to the player's data, without the flying
        // animation.
        PlayerDataManager::AddCoins(1, false, false);
    }
    engine::GameObject::Destroy(gameObject());
}

}  // namespace game
