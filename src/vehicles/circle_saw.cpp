/*
 * Builds the circle saw and runs its cutting. Each physics step looks for one foreign vehicle
 * touching the blade's trigger circle, takes health from it, throws sparks and pushes the sawing
 * tank. Two flags, didStart and didEnd, carry the state between steps, so the start and end sounds
 * play once per cut. The sparks builder is separate, for other booster effects to use.
 */
#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/contact_filter2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/art.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "ui/audio_map.h"
#include "ui/display_effects.h"
#include "vehicles/booster_behaviour.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::GameObject;
using engine::LayerMask;
using engine::Vector2;

namespace booster_art {

engine::ParticleSystem* Sparks(GameObject* parent, engine::Color color, int sortingOrder) {
    auto* obj = GameObject::Create("Sparks", parent);
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->SetSprite(engine::Art::GetSprite("sparkle"));
    auto& main = ps->main();
    main.duration = 0.5f;
    main.loop = false;
    main.playOnAwake = false;
    main.startLifetime = {0.2f, 0.45f};
    main.startSpeed = {2, 6};
    main.startSize = {0.08f, 0.2f};
    main.startColor = color;
    main.startColor2 = engine::Color::white();
    main.gravityModifier = 0.3f;
    main.simulationSpace = engine::ParticleSimulationSpace::World;
    // Nothing is emitted over time; sparks appear only when a caller asks for them with Emit.
    ps->emission().rateOverTime = 0;
    ps->shape().shapeType = engine::ParticleShapeType::Circle;
    ps->shape().radius = 0.1f;
    ps->SetSortingOrder(sortingOrder);
    return ps;
}

}  // namespace booster_art

namespace {

// Without an audio map, or without an entry for the sound, the source is still made and returned,
// just with no clip set.
engine::AudioSource* SawSource(GameObject* obj, std::string_view sound, bool loop) {
    auto* source = obj->AddComponent<engine::AudioSource>();
    if (AudioMap* map = AudioMap::instance()) {
        if (auto entry = (*map)[sound]) {
            source->SetClip(entry->audioClip);
            source->SetVolume(entry->volume);
        }
        source->SetOutputAudioMixerGroup(map->effectsMixerGroup());
    }
    source->SetLoop(loop);
    return source;
}

}  // namespace

// The object is created inactive, so its parts are all linked before activation runs OnEnable.
// Whoever builds it has to activate it, and has to set the booster record that Step reads.
GameObject* CircleSaw::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Circle Saw", parent, false);
    auto* blade = GameObject::Create("Blade", obj);
    blade->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite("booster_saw"))
        ->SetSortingOrder(40);
    auto* spin = blade->AddComponent<ConstantRotation>();
    spin->rotation = -720;
    spin->speed = 0.5f;
    spin->useUnscaled = false;
    auto* shape = obj->AddComponent<engine::CircleCollider2D>();
    shape->SetRadius(0.45f);
    shape->SetIsTrigger(true);
    auto* saw = obj->AddComponent<CircleSaw>();
    saw->damageCollider = shape;
    saw->rotation = spin;
    saw->particles = booster_art::Sparks(obj, {1, 0.85f, 0.3f, 1}, 45);
    saw->startSound = SawSource(obj, "minigunFiringStart", false);
    saw->damageSound = SawSource(obj, "minigunFiring", false);
    saw->endSound = SawSource(obj, "minigunFiringEnd", false);
    return obj;
}

// Looks up the owning tank on every enabling, so the saw must already hang under its tank by then.
void CircleSaw::OnEnable() {
    thisVehicle = gameObject()->GetComponentInParent<TankContainer>();
}

void CircleSaw::FixedUpdate() {
    Step(engine::Time::fixedDeltaTime());
}

// Damage scales with dt, but the push and the sparks are given once per call, so their strength
// depends on how often this runs.
Vehicle* CircleSaw::Step(float dt) {
    TankContainer* tank = thisVehicle.get();
    engine::Transform* parent = transform().parent();
    engine::Collider2D* blade = damageCollider.get();
    if (!tank || !parent || !blade) return nullptr;

    // The saw cuts what its tank can hit plus both enemy layers, minus the layer of the object it
    // is mounted on. For a parent on layer 9, bit 512 is cleared.
    int mask = tank->hitMask | LayerMask::GetMask("EnemyTank", "EnemyTankMain");
    mask &= ~(1 << parent->gameObject()->layer());
    engine::ContactFilter2D filter;
    filter.SetLayerMask(mask);
    int n = blade->OverlapCollider(filter, result_);
    Vehicle* victim = nullptr;
    for (int i = 0; i < n && !victim; ++i) {
        Vehicle* v =
            result_[i] ? result_[i]->gameObject()->GetComponentInParent<Vehicle>() : nullptr;
        // The tank's own colliders can still turn up on other layers, so it is ruled out by
        // identity too. The loop ends at the first other vehicle: one victim per step.
        if (v && v != tank) victim = v;
    }

    ConstantRotation* spin = rotation.get();
    if (victim) {
        // The booster's value is health per second: 50 with a step of 0.02 takes 1.
        victim->CurrentHealth -= Booster.GetValue() * dt;
        if (spin) spin->speed = 2;
        if (auto* sparks = particles.get()) sparks->Emit(kSparksPerStep);
        engine::Rigidbody2D* body = tank->Rigidbody.get();
        GameObject* back = tank->airControlPointBack.get();
        if (body && back) {
            // Uses the rear point's own axes, so the push tilts with the tank.
            Vector2 force =
                back->transform().right() * kPushBack + back->transform().up() * kPushUp;
            body->AddForceAtPosition(force, back->transform().position());
        }
        if (!didStart) {
            if (auto* s = startSound.get()) s->Play();
            if (auto* s = endSound.get()) s->Stop();
            didStart = true;
            didEnd = false;
        } else {
            auto* start = startSound.get();
            auto* loop = damageSound.get();
            // This source does not loop. It is played again once the start sound and its own
            // previous run have both finished.
            if (loop && !(start && start->isPlaying()) && !loop->isPlaying()) loop->Play();
        }
        return victim;
    }
    // didEnd begins as true, so a saw that has not cut yet plays no end sound.
    if (!didEnd) {
        if (auto* s = startSound.get()) s->Stop();
        if (auto* s = damageSound.get()) s->Stop();
        if (auto* s = endSound.get()) s->Play();
        didStart = false;
        didEnd = true;
        if (spin) spin->speed = 0.5f;
    }
    return nullptr;
}

}  // namespace game
