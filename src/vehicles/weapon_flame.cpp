/*
 * Burns whatever stands in front of the nozzle for as long as the trigger is held. Fire only
 * starts a coroutine on the unit, and Burn then alternates a firing phase, with one BurnStep per
 * physics step, and a cooling phase until the trigger is found released at the top of its outer
 * loop. The unit's ReloadTime is the heat that ties the phases together: firing raises it towards
 * maxTime, cooling waits on it, and the release sets it to zero.
 */
#include "vehicles/weapon_flame.h"

#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "vehicles/bullet.h"
#include "vehicles/vehicle.h"
#include "vehicles/weapon_projectiles.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::GameObject;
using engine::Vector2;

engine::GameObject* FlameWeapon::Fire(Vehicle& unit) {
    if (!unit.FlameRoutine.IsRunning())
        unit.FlameRoutine = unit.StartCoroutine(Burn(&unit, Self<FlameWeapon>()));
    return nullptr;
}

void FlameWeapon::BurnStep(Vehicle& unit, GameObject& nozzle, float reach, float dt) {
    // Enemy and a mirrored x scale each flip the direction, so an enemy with scale -1 gets -1 * -1
    // = 1 and fires along the nozzle's own right.
    float side = (unit.Enemy ? -1.0f : 1.0f) * unit.transform().localScale().x;
    Vector2 dir = nozzle.transform().right() * side;
    engine::Physics2D::CircleCastAll(nozzle.transform().position(), kRadius, dir, reach,
                                     ShooterMask(unit, layers().units), hits_);
    // The first shield or unit in the list ends the loop, so the result depends on the order of
    // the hits.
    for (const auto& hit : hits_) {
        GameObject* node = hit.collider->gameObject();
        if (auto* container = node->GetComponentInParent<BulletContainer>()) {
            // Burnt: off the live list, disarmed, gone; the flame reaches on.
            if (container->Bullet) {
                if (ProjectileHost* host = ProjectileHost::Current())
                    host->RemoveLive(container->Bullet);
                container->Bullet->explodeDelayed = false;
            }
            GameObject::Destroy(container->gameObject());
            continue;
        }
        // Stats().damage is a rate per second: 50 with a step of 0.02 s takes 1 per step.
        float damage = unit.Stats().damage * dt;
        if (ShieldTakes(node, &unit, hit.point, damage)) break;
        if (auto* v = node->GetComponentInParent<Vehicle>()) {
            // The unit's own colliders may lie in the cast, so they are passed over without ending
            // the flame.
            if (v == &unit) continue;
            Hurt(*v, damage, &unit);
            break;
        }
        // Anything else, the ground too, is passed over: the flame reaches through hills.
    }
}

// The shared pointer lives in the coroutine's frame and keeps the weapon, with its hit buffer,
// alive while the routine is suspended.
engine::Routine FlameWeapon::Burn(Vehicle* unit, std::shared_ptr<FlameWeapon> self) {
    engine::Ref<GameObject> f = unit->flamethrower;
    if (!f) {
        unit->FlameRoutine = engine::Coroutine();
        co_return;
    }
    const BulletDefinition& def = unit->BulletDef;
    float time = 0;  // not reset between the bursts of one routine
    while (true) {
        if (!unit->WantingToShoot) {
            unit->SetFlamerActive(false);
            unit->ReloadTime = 0;
            unit->FlameRoutine = engine::Coroutine();
            co_return;
        }
        engine::Ref<engine::AudioSource> sound = WeaponSound::PlayLoop("flamerFiring", f.get());
        while (unit->WantingToShoot && unit->ReloadTime < def.maxTime && f) {
            unit->SetFlamerActive(true);
            float dt = Step();
            // The reach is 1 at the start, 5.5 after 0.5 s of firing and 10 after 1 s; cooling
            // steps do not add to this time.
            self->BurnStep(*unit, *f, engine::Mathf::Lerp(kReachStart, kReachEnd, time), dt);
            time += dt;
            unit->ReloadTime += dt;
            co_await engine::WaitForFixedUpdate();
        }
        unit->SetFlamerActive(false);
        if (sound) {
            sound->Stop();
            GameObject::Destroy(sound->gameObject());
        }
        // With maxTime and ReloadTime both 0 the firing loop is not entered, and if Cool also
        // answers false at once, this flag is what makes the round suspend.
        bool waited = false;
        while (Cool(*unit, unit->ReloadTime > 0 && !Resumes(*unit))) {
            waited = true;
            co_await engine::WaitForFixedUpdate();
        }
        // A weapon without heat room would go round without a step.
        if (!waited) co_await engine::WaitForFixedUpdate();
    }
}

}  // namespace game
