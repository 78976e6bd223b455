#include "vehicles/health_pack.h"

#include "engine/physics/box_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/art.h"
#include "engine/render/sprite_renderer.h"
#include "vehicles/battlefield.h"
#include "vehicles/tank_container.h"

namespace game {

engine::GameObject* HealthPack::Build(engine::GameObject* parent) {
    auto* obj = engine::GameObject::Create("Health Pack", parent, false);
    obj->SetLayer(engine::LayerMask::NameToLayer("Default"));
    engine::Rigidbody2DDef body;
    body.mass = 0.2f;
    obj->AddComponent<engine::Rigidbody2D>(body);
    obj->AddComponent<engine::BoxCollider2D>(engine::Vector2{0.5f, 0.5f});
    obj->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite("health_pack"));
    obj->AddComponent<HealthPack>();
    return obj;
}

void HealthPack::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (pickedUp_ || !collision.collider) return;
    const int layer = collision.collider->layer();
    if (layer != engine::LayerMask::NameToLayer("PlayerTank") &&
        layer != engine::LayerMask::NameToLayer("PlayerTankRight"))
        return;
    pickedUp_ = true;
    auto* tank = collision.collider->gameObject()->GetComponentInParent<TankContainer>();
    target = tank;
    if (tank)
        if (Battlefield* field = Battlefield::Current()) field->GivePlayerHealth(tank, percentage);
    // Once only: the box stops touching and shows nothing more.
    for (auto* c : gameObject()->GetComponents<engine::Collider2D>()) c->SetEnabled(false);
    if (auto* sprite = gameObject()->GetComponent<engine::SpriteRenderer>())
        sprite->SetEnabled(false);
    engine::GameObject::Destroy(gameObject(), kRemoveAfter);
}

}  // namespace game
