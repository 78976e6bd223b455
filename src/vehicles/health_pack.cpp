/*
 * Builds the repair box and handles its single pickup. A touch by a tank heals it through the
 * current battle, moves the wrench out of the box and starts its tweens, then hides the box and
 * schedules its removal. From there a coroutine on the box keeps the wrench above the tank while
 * the tweens turn, scale and fade it.
 */
#include "vehicles/health_pack.h"

#include "engine/physics/box_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/art.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/tween/tween.h"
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
    auto* pack = obj->AddComponent<HealthPack>();
    auto* wrench = engine::GameObject::Create("Wrench", obj);
    wrench->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite("booster_wrench"))
        ->SetSortingOrder(210);
    wrench->SetActive(false);
    pack->wrench = wrench;
    return obj;
}

void HealthPack::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // Several contacts can arrive for one box; the flag lets only the first tank heal.
    if (pickedUp_ || !collision.collider) return;
    const int layer = collision.collider->layer();
    if (layer != engine::LayerMask::NameToLayer("PlayerTank") &&
        layer != engine::LayerMask::NameToLayer("PlayerTankRight"))
        return;
    pickedUp_ = true;
    // The collider may sit on a child of the tank, so the container is searched for up the
    // hierarchy.
    auto* tank = collision.collider->gameObject()->GetComponentInParent<TankContainer>();
    target = tank;
    if (tank)
        if (Battlefield* field = Battlefield::Current()) field->GivePlayerHealth(tank, percentage);
    if (engine::GameObject* w = wrench.get()) {
        using engine::Ease;
        using engine::Tween;
        // Under the pack's parent: the battle that dropped it.
        w->transform().SetParent(transform().parent(), true);
        w->transform().SetRotation(0);
        w->SetActive(true);
        engine::Vector3 s = w->transform().localScale();
        Tween::ScaleTo(w->transform(), {s.x * 2, s.y * 2, s.z}, 1).SetEase(Ease::easeInOutExpo);
        // Bound to the wrench: a wrench already gone turns no more.
        const float turns[] = {-45, 0, -45, 0};
        // The turns start at 0.5, 1, 1.5 and 2 seconds, each lasting 0.5, so they follow one
        // another without overlap. The fade below also starts at 2 and ends with the last turn at
        // 2.5.
        for (int i = 0; i < 4; ++i)
            Tween::RotateTo(w->transform(), turns[i], 0.5f)
                .SetDelay(0.5f * (i + 1))
                .SetEase(Ease::easeInOutExpo);
        if (auto* sprite = w->GetComponent<engine::SpriteRenderer>())
            Tween::AlphaTo(sprite, 0.0f, 0.5f).SetDelay(2);
        engine::GameObject::Destroy(w, kWrenchRemoveAfter);
    }
    // Once only: the box stops touching and shows nothing more.
    for (auto* c : gameObject()->GetComponents<engine::Collider2D>()) c->SetEnabled(false);
    if (auto* sprite = gameObject()->GetComponent<engine::SpriteRenderer>())
        sprite->SetEnabled(false);
    // The box outlives the wrench (5.5 against 5 seconds) because the coroutine that carries the
    // wrench runs on the box.
    engine::GameObject::Destroy(gameObject(), kRemoveAfter);
    StartCoroutine(Move(this));
}

engine::Routine HealthPack::Move(HealthPack* self) {
    engine::Ref<engine::GameObject> w = self->wrench;
    engine::Ref<engine::GameObject> pack(self->gameObject());
    for (float t = 0;; t += engine::Time::deltaTime()) {
        TankContainer* tank = self->target.get();
        if (!tank || !w || !pack) break;
        // The wrench climbs for one second and then stays 3 above the tank. Halfway, at t = 0.5,
        // the easing gives 0.5 and the rise is 1.5.
        float rise = t < 1 ? kWrenchRise * engine::Easing::Evaluate(engine::Ease::easeInOutExpo, t)
                           : kWrenchRise;
        // The tank's position is read again every frame, so the wrench follows it as it drives.
        engine::Vector3 at = tank->transform().position();
        w->transform().SetPosition({at.x, at.y + rise, at.z});
        co_await engine::NextFrame();
    }
    // Only the wrench's and the pack's own tweens: screens keep theirs.
    if (w) engine::Tween::Kill(w.get());
    if (pack) engine::Tween::Kill(pack.get());
}

}  // namespace game
