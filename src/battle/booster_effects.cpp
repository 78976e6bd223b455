/*
 * Builds and runs the boosters' effects on the field: a shield, a shock wave, a mine, a napalm
 * shell with its fires, and the body of an airstrike missile. Each Build returns an inactive
 * object, whose vehicle and booster fields must be set before it starts. From then on coroutines
 * drive the timed phases and trigger callbacks find the vehicles, whose CurrentHealth is lowered
 * directly. Lists of vehicles already touched stop a tank with several colliders from being
 * counted twice. Sounds and loose objects go through the running TankGame.
 */
#include "battle/booster_effects.h"

#include <algorithm>
#include <cmath>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/animation_curve.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/random.h"
#include "engine/render/art.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "ui/audio_map.h"
#include "vehicles/bullet.h"
#include "vehicles/helicopter.h"
#include "vehicles/impact.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_config.h"

namespace game {

using engine::Color;
using engine::Ease;
using engine::Easing;
using engine::GameObject;
using engine::LayerMask;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// The clamp keeps a fraction outside 0 to 1 from pushing damage, force or time past its configured
// ends.
float Lerp(float a, float b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
Color LerpColor(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
float Sign(float x) {
    return x >= 0 ? 1.0f : -1.0f;
}

// The sound map's entry played at `pos` on the effects group, through the battle.
void PlaySound(const char* name, Vector3 pos) {
    TankGame* game = TankGame::instance.get();
    if (game && game->screens.playClipAt) game->screens.playClipAt(name, pos, 0);
}

GameObject* BattleNode() {
    TankGame* game = TankGame::instance.get();
    return game ? game->gameObject() : nullptr;
}

Vehicle* VehicleAbove(engine::Collider2D* c) {
    return c ? c->gameObject()->GetComponentInParent<Vehicle>() : nullptr;
}

engine::Routine Wait(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

engine::SpriteRenderer* AddSprite(GameObject* obj, const char* sprite, int order) {
    auto* r = obj->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite(sprite));
    r->SetSortingOrder(order);
    return r;
}

// A looping flame that waits for Play. Particles simulate in world space, so a moving parent
// leaves them behind as a trail, and each shrinks to a fifth of its starting size. Burst passes a
// rate of 0 and adds a single burst instead.
engine::ParticleSystem* Flames(GameObject* parent, const char* name, float rate, float size,
                               int order) {
    auto* obj = GameObject::Create(name, parent);
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->SetSprite(engine::Art::GetSprite("booster_flame"));
    auto& main = ps->main();
    main.duration = 1;
    main.loop = true;
    main.playOnAwake = false;
    main.startLifetime = {0.3f, 0.6f};
    main.startSpeed = {0.4f, 1.2f};
    main.startSize = {size * 0.6f, size};
    main.startRotation = {0, 360};
    ps->sizeOverLifetime().enabled = true;
    ps->sizeOverLifetime().size = engine::AnimationCurve::Linear(0, 1, 1, 0.2f);
    main.startColor = {1, 0.75f, 0.2f, 1};
    main.startColor2 = {1, 0.3f, 0.1f, 1};
    main.gravityModifier = -0.08f;
    main.simulationSpace = engine::ParticleSimulationSpace::World;
    ps->emission().rateOverTime = rate;
    ps->shape().shapeType = engine::ParticleShapeType::Circle;
    ps->shape().radius = 0.15f;
    ps->SetSortingOrder(order);
    return ps;
}

}  // namespace

// Drops dead references before looking, so the query itself changes the list and keeps it from
// filling up with destroyed vehicles. Callers append the vehicle themselves after a false answer.
bool HasVehicle(std::vector<engine::Ref<Vehicle>>& set, const Vehicle* v) {
    std::erase_if(set, [](const engine::Ref<Vehicle>& r) { return !r; });
    return std::any_of(set.begin(), set.end(),
                       [v](const engine::Ref<Vehicle>& r) { return r.get() == v; });
}

// ---------------------------------------------------------------- force field

GameObject* ForceField::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Force Field", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("ForceField"));
    auto* shape = obj->AddComponent<engine::CircleCollider2D>();
    shape->SetRadius(1.25f);
    shape->SetIsTrigger(true);
    AddSprite(obj, "booster_force_field", 60);
    auto* field = obj->AddComponent<ForceField>();
    field->particles.emplace_back(booster_art::Sparks(obj, {0.5f, 0.85f, 1, 1}, 61));
    return obj;
}

void ForceField::Start() {
    sprite_ = gameObject()->GetComponent<engine::SpriteRenderer>();
    StartCoroutine(Grow(this));
}

// Sets the shield up from its vehicle and then grows it over several frames. attachedVehicle and
// Booster must be set before Start runs, because health and push are worked out once, here.
engine::Routine ForceField::Grow(ForceField* self) {
    Vehicle* v = self->attachedVehicle.get();
    const int playerLayer = LayerMask::NameToLayer("PlayerTank");
    bool left = v && v->gameObject()->layer() == playerLayer;
    self->gameObject()->SetLayer(LayerMask::NameToLayer(left ? "ForceField" : "ForceFieldRight"));
    if (auto* s = self->sprite_.get()) s->SetColor({0, 0, 0, 0});
    self->vehiclesDamaged.clear();
    float f = self->Booster.GetValue();
    float full = v ? v->Stats().health : 0;
    // The booster picks a share of the vehicle's full health: a share of 0.5 on a 200 health tank
    // gives a shield of 100. Without a vehicle the result is 0 and Update destroys the shield.
    self->fullHealth = self->health = Lerp(self->minHealth, self->maxHealth, f) * full;
    self->pushForce = Lerp(self->minPushForce, self->maxPushForce, f);
    engine::Transform& t = self->transform();
    if (v) {
        Vector3 at = v->transform().position();
        t.SetPosition({at.x, at.y, t.position().z});
    }
    t.SetLocalScale({0, 0, 0});
    PlaySound("forceFieldAppear", t.position());
    float s = v ? v->forceFieldScale : 1;
    Vector3 target{s, s, 1};
    float time = 0;
    while (self->sprite_) {
        if (time >= kGrowTime) {
            t.SetLocalScale(target);
            self->sprite_->SetColor(Color::white());
            co_return;
        }
        // The curve runs out at 0.5 s and is halfway at 0.25 s. kGrowTime only decides when the
        // loop ends and the final values are set.
        float k = Easing::Evaluate(Ease::easeInOutCirc, Mathf::Clamp01(2 * time));
        t.SetLocalScale({target.x * k, target.y * k, 1});
        // Invisible for the first 0.3 s, then faded in over 0.2 s. At 0.4 s the fraction is 0.1 /
        // 0.2 = 0.5, which this symmetrical curve turns into half opacity.
        if (time > 0.3f)
            self->sprite_->SetColor(LerpColor(
                {1, 1, 1, 0}, Color::white(),
                Easing::Evaluate(Ease::easeInOutCirc, Mathf::Clamp01((time - 0.3f) / 0.2f))));
        co_await engine::NextFrame();
        time += engine::Time::deltaTime();
    }
}

void ForceField::Update() {
    if (Vehicle* v = attachedVehicle.get()) {
        float s = v->gameObject()->layer() == LayerMask::NameToLayer("PlayerTank") ? 1.0f : -1.0f;
        Vector3 at = v->transform().position();
        transform().SetPosition({at.x + s * v->forceFieldOffset.x, at.y + v->forceFieldOffset.y,
                                 transform().position().z});
    }
    if (health <= 0) GameObject::Destroy(gameObject());
    // Emptied each frame, so the list only stops several colliders of one vehicle from pushing it
    // repeatedly between two updates. A vehicle that comes back later is pushed again.
    vehiclesDamaged.clear();
}

// Handles two kinds of visitor: a foreign vehicle is pushed away from the centre, and a shell not
// yet spent is absorbed. The owner is not pushed, and its own shells pass out through the shield.
void ForceField::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    Vehicle* own = attachedVehicle.get();
    Vehicle* v = VehicleAbove(other);
    if (v && v != own && !HasVehicle(vehiclesDamaged, v)) {
        if (!v->rigidbodies.empty())
            if (auto* body = v->rigidbodies[0].get()) {
                Vector2 n = (Vector2(v->transform().position()) - Vector2(transform().position()))
                                .Normalized();
                body->AddForce(n * pushForce, engine::ForceMode2D::Impulse);
            }
        vehiclesDamaged.emplace_back(v);
    }
    auto* container = other->gameObject()->GetComponentInParent<BulletContainer>();
    std::shared_ptr<Bullet> record = container ? container->Bullet : nullptr;
    if (!record || record->spent) return;
    if (own && record->owner.get() == own->gameObject()) return;
    Vector2 at = container->transform().position();
    // The whole damage is taken even when it exceeds what is left: a shield at 10 hit for 50 drops
    // to -40, the shell is still removed, and Update then destroys the shield.
    Absorb(at, record->damage);
    record->explodeDelayed = false;
    if (ProjectilePool* pool = ProjectilePool::instance.get()) {
        // Off the live list too, so a pooled set never resolves twice.
        pool->RemoveLive(record);
        pool->DestroyBullet(record, 0);
    }
    PlaySound("forceFieldAbsorbBig", transform().position());
}

// Opacity shows the remaining health on a curve that stays high and drops late: at half health it
// is about 0.97, at a tenth 0.5. Health below zero clamps to transparent, and a zero fullHealth
// skips the division.
void ForceField::Absorb(Vector2 position, float damage) {
    health -= damage;
    if (auto* s = sprite_ ? sprite_.get() : gameObject()->GetComponent<engine::SpriteRenderer>())
        s->SetColor({1, 1, 1,
                     Easing::Evaluate(Ease::easeOutExpo,
                                      Mathf::Clamp01(fullHealth > 0 ? health / fullHealth : 0))});
    for (auto& p : particles)
        if (auto* ps = p.get()) {
            ps->transform().SetPosition({position.x, position.y, ps->transform().position().z});
            ps->Emit(engine::Random::Range(10, 20));
        }
}

// ----------------------------------------------------------------- shock wave

bool Shockwave::HalvedKicks() {
    // In this mode both the entry kick and the lasting push are halved; damage is not.
    return PlayerDataManager::SelectedGameMode == GameMode::Arena2v2;
}

GameObject* Shockwave::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Shockwave", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("Shockwave"));
    auto* shape = obj->AddComponent<engine::CircleCollider2D>();
    // With a collider radius of 0.5 the scale set by Expand equals the ring's diameter: a scale of
    // 8 reaches 4 units from the centre.
    shape->SetRadius(0.5f);
    shape->SetIsTrigger(true);
    AddSprite(obj, "booster_shockwave", 55);
    auto* source = obj->AddComponent<engine::AudioSource>();
    if (AudioMap* map = AudioMap::instance())
        if (auto entry = (*map)["tankExplodes"]) {
            source->SetClip(entry->audioClip);
            source->SetVolume(entry->volume);
            source->SetOutputAudioMixerGroup(map->effectsMixerGroup());
        }
    obj->AddComponent<Shockwave>();
    return obj;
}

float Shockwave::Damage() const {
    return Lerp(minDamage, maxDamage, progress);
}

void Shockwave::OnEnable() {
    vehiclesHit.clear();
}

void Shockwave::Start() {
    if (auto* s = gameObject()->GetComponent<engine::AudioSource>()) s->Play();
    StartCoroutine(Expand(this));
}

// Grows the wave on physics steps, so the trigger widens in time with the contacts it has to find.
engine::Routine Shockwave::Expand(Shockwave* self) {
    auto* sprite = self->gameObject()->GetComponent<engine::SpriteRenderer>();
    float t = 0;
    while (t < self->time) {
        // The curve is steep at the start: at half the time it gives 1 - 0.5^4 = 0.9375, so with a
        // radius of 9 the scale is already 1 + 8 * 0.9375 = 8.5.
        float r = Lerp(1, self->radius, Easing::Evaluate(Ease::easeOutQuart, t / self->time));
        self->transform().SetLocalScale({r, r, 1});
        // Fades over the last quarter second: 0.125 s before the end the fraction is 0.125 * 4 =
        // 0.5.
        if (sprite && t > self->time - 0.25f)
            sprite->SetColor(LerpColor(Color::white(), {1, 1, 1, 0}, (t - self->time + 0.25f) * 4));
        co_await engine::WaitForFixedUpdate();
        t += engine::Time::fixedDeltaTime();
    }
    if (sprite) sprite->SetColor({0, 0, 0, 0});
    // The wave stops touching anything here, but the object stays until its own audio source has
    // finished, since destroying it would cut the sound.
    for (auto* c : self->gameObject()->GetComponents<engine::Collider2D>()) c->SetEnabled(false);
    auto* source = self->gameObject()->GetComponent<engine::AudioSource>();
    while (source && source->isPlaying()) co_await engine::NextFrame();
    GameObject::Destroy(self->gameObject());
}

// The first contact takes health and gives one kick. Damage comes before the search for a body, so
// a vehicle whose touched part has no rigidbody still loses health.
void Shockwave::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    GameObject* node = other->gameObject();
    Vehicle* v = node->GetComponent<Vehicle>();
    if (!v) v = node->GetComponentInParent<Vehicle>();
    if (!v || v == Owner.get() || HasVehicle(vehiclesHit, v)) return;
    v->CurrentHealth -= Damage();
    vehiclesHit.emplace_back(v);
    Vector2 n =
        (Vector2(node->transform().position()) - Vector2(transform().position())).Normalized();
    float F = Lerp(enterMinForce, enterMaxForce, progress);
    float T = Lerp(enterMinTorque, enterMaxTorque, progress);
    if (HalvedKicks()) {
        F *= 0.5f;
        T *= 0.5f;
    }
    auto* body = node->GetComponent<engine::Rigidbody2D>();
    if (!body) return;
    if (!body->isKinematic()) {
        // The upward force is the full F, while the sideways part follows the direction. For n =
        // (-0.6, 0.8) and F = 10 the impulse is (-6, 10), and the torque takes the sign of n.x.
        body->AddForce({n.x * F, F}, engine::ForceMode2D::Impulse);
        body->AddTorque(T * Sign(n.x), engine::ForceMode2D::Impulse);
    } else if (auto* copter = node->GetComponent<Helicopter>()) {
        // Impulses do not move a kinematic body, so a helicopter gets a fifth of the force added
        // to its own movement: F = 10 adds a push of length 2.
        copter->ExtraMove += Vector2{n.x, n.y} * (F * 0.2f);
    }
}

// While a vehicle stays inside the wave it is pushed sideways and turned, with no further damage
// and no lift. Only a collider on the same object as the Vehicle counts, so its child parts do not
// multiply the push.
void Shockwave::OnTriggerStay2D(engine::Collider2D* other) {
    if (!other) return;
    GameObject* node = other->gameObject();
    Vehicle* v = node->GetComponent<Vehicle>();
    if (!v || v == Owner.get() || v->rigidbodies.empty()) return;
    engine::Rigidbody2D* body = v->rigidbodies[0].get();
    if (!body || body->isKinematic()) return;
    Vector2 n =
        (Vector2(node->transform().position()) - Vector2(transform().position())).Normalized();
    float F = Lerp(stayMinForce, stayMaxForce, progress);
    float T = Lerp(stayMinTorque, stayMaxTorque, progress);
    if (HalvedKicks()) {
        F *= 0.5f;
        T *= 0.5f;
    }
    body->AddForce({n.x * F, 0});
    body->AddTorque(T * Sign(n.x));
}

// ----------------------------------------------------------------------- mine

GameObject* Mine::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Mine", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("Mine"));
    engine::Rigidbody2DDef def;
    def.mass = 0.3f;
    auto* body = obj->AddComponent<engine::Rigidbody2D>(def);
    auto* sense = obj->AddComponent<engine::CircleCollider2D>();
    sense->SetRadius(0.6f);
    sense->SetOffset({0, 0.2f});
    sense->SetIsTrigger(true);
    // The part that rests on the ground meets nothing else.
    auto* foot = GameObject::Create("Foot", obj);
    foot->SetLayer(LayerMask::NameToLayer("Scrap"));
    auto* box = foot->AddComponent<engine::BoxCollider2D>();
    box->SetSize({0.7f, 0.16f});
    box->SetOffset({0, 0.08f});
    auto* visual = GameObject::Create("Visual", obj);
    auto* main = GameObject::Create("Main", visual);
    auto* glow = GameObject::Create("Glow", visual);
    auto* mine = obj->AddComponent<Mine>();
    mine->visual = visual;
    mine->body = body;
    mine->trigger = sense;
    mine->mainSprite = AddSprite(main, "booster_mine", 35);
    mine->glowSprite = AddSprite(glow, "booster_mine_glow", 36);
    // Starts off, so the first toggle of the countdown lights it and beeps.
    mine->glowSprite->SetEnabled(false);
    mine->layerMask = LayerMask::GetMask("PlayerTank", "PlayerTankRight", "EnemyTank",
                                         "EnemyTankPassable", "EnemyTankMain");
    auto* blast = GameObject::Create("Explosion", obj);
    auto* ps = blast->AddComponent<engine::ParticleSystem>();
    ps->SetSprite(engine::Art::GetSprite("booster_flame"));
    auto& m = ps->main();
    m.duration = 0.8f;
    m.loop = false;
    m.playOnAwake = false;
    m.startLifetime = {0.3f, 0.7f};
    m.startSpeed = {2, 7};
    m.startSize = {0.3f, 0.8f};
    m.startColor = {1, 0.8f, 0.3f, 1};
    m.startColor2 = {0.45f, 0.45f, 0.45f, 1};
    m.simulationSpace = engine::ParticleSimulationSpace::World;
    ps->emission().rateOverTime = 0;
    ps->emission().bursts = {{0, 40, 1, 0.01f}};
    ps->shape().shapeType = engine::ParticleShapeType::Circle;
    ps->shape().radius = 0.3f;
    ps->SetSortingOrder(70);
    mine->particles = ps;
    return obj;
}

// Clears one layer's bit, for example 512 for layer 9. The same mask serves trigger and blast, so
// colliders on that layer neither set the mine off nor are found by the explosion.
void Mine::IgnoreLayer(const GameObject* go) {
    if (go) layerMask &= ~(1 << go->layer());
}

float Mine::CountdownTime() const {
    return Lerp(timeAtMinLevel, timeAtMaxLevel, Booster.GetValue());
}

float Mine::Range() const {
    return Lerp(damageRangeAtMinLevel, damageRangeAtMaxLevel, Booster.GetValue());
}

void Mine::Start() {
    StartCoroutine(Arm(this));
}

engine::Routine Mine::Arm(Mine* self) {
    // Nothing can set the mine off while it grows; the trigger comes back once the full size is
    // reached.
    if (auto* c = self->trigger.get()) c->SetEnabled(false);
    PlaySound("mineSpawn", self->transform().position());
    engine::EaseParams elastic{1, 0.3f};
    for (float t = 0; t < kGrowTime; t += engine::Time::deltaTime()) {
        // The elastic curve overshoots before it settles, so the scale passes 2 for a moment;
        // after the loop it is set to exactly 2.
        float k = Easing::Evaluate(Ease::easeOutElastic, Mathf::Clamp01(t / kGrowTime), elastic);
        if (GameObject* v = self->visual.get()) v->transform().SetLocalScale({2 * k, 2 * k, 2 * k});
        co_await engine::NextFrame();
    }
    if (GameObject* v = self->visual.get()) v->transform().SetLocalScale({2, 2, 2});
    if (auto* c = self->trigger.get()) c->SetEnabled(true);
    self->Detonated = false;
    co_await engine::WaitForSeconds(kFreezeAfter);
    // Held where it settled; a kinematic body still feels what drives over it.
    if (auto* b = self->body.get()) {
        // The velocities are cleared as well, since a kinematic body would go on moving with them.
        b->SetBodyType(engine::RigidbodyType2D::Kinematic);
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
    }
}

// A contact on a masked layer starts the countdown. explosionRoutine blocks a second start and the
// trigger is switched off, so driving away does not stop it.
void Mine::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || explosionRoutine) return;
    if ((layerMask & (1 << other->gameObject()->layer())) == 0) return;
    if (auto* s = mainSprite.get()) s->SetEnabled(true);
    if (auto* c = trigger.get()) c->SetEnabled(false);
    explosionRoutine = StartCoroutine(Explosion(this));
}

engine::Routine Mine::Explosion(Mine* self) {
    float T = self->CountdownTime();
    // The countdown is split into kBlinks equal waits, and the glow flips at the start of each.
    // Beeps sound only when it lights: 10 blinks over 2 s would flip it every 0.2 s and beep 5
    // times.
    for (int i = 0; i < kBlinks; ++i) {
        if (auto* glow = self->glowSprite.get()) {
            glow->SetEnabled(!glow->enabled());
            if (glow->enabled()) {
                ++self->beeps;
                PlaySound("mineBeep", self->transform().position());
            }
        }
        co_await engine::WaitForSeconds(T / kBlinks);
    }
    // Read after the countdown, because the mine may have moved while it was still a free body.
    Vector3 pos = self->transform().position();
    PlaySound("mineExplode", pos);
    if (auto* s = self->mainSprite.get()) s->SetEnabled(false);
    if (auto* s = self->glowSprite.get()) s->SetEnabled(false);
    float f = self->Booster.GetValue();
    float damage = Lerp(self->damageAtMinLevel, self->damageAtMaxLevel, f);
    float force = Lerp(self->forceAtMinLevel, self->forceAtMaxLevel, f);
    std::vector<engine::Ref<Vehicle>> hit;
    // A vehicle in range takes the same damage and force whatever its distance. The overlap can
    // return several colliders of one tank, so the hit list makes it count once.
    for (auto* c : engine::Physics2D::OverlapCircleAll(pos, self->Range(), self->layerMask)) {
        Vehicle* v = VehicleAbove(c);
        if (!v || HasVehicle(hit, v)) continue;
        hit.emplace_back(v);
        v->CurrentHealth -= damage;
        if (!v->rigidbodies.empty())
            if (auto* b = v->rigidbodies[0].get())
                b->AddForce(
                    (Vector2(v->transform().position()) - Vector2(pos)).Normalized() * force,
                    engine::ForceMode2D::Impulse);
    }
    float effect = 1;
    if (auto* ps = self->particles.get()) {
        ps->Play();
        // The object outlives its blast by 0.8 s of emission plus the longest lifetime of 0.7 s,
        // so 1.5 s in all; destroying it sooner would cut the particles off.
        effect = ps->main().duration + ps->main().startLifetime.max;
    }
    self->Detonated = true;
    GameObject::Destroy(self->gameObject(), effect);
}

// --------------------------------------------------------------------- napalm

GameObject* NapalmBulletBehaviour::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Napalm Shell", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("Bullet"));
    engine::Rigidbody2DDef def;
    def.mass = 1;
    def.gravityScale = 1;
    obj->AddComponent<engine::Rigidbody2D>(def);
    obj->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
    obj->AddComponent<BulletContainer>();
    auto* art = GameObject::Create("Sprite", obj);
    AddSprite(art, "booster_napalm_shell", 50);
    auto* trailObj = GameObject::Create("Trail", obj);
    auto* trail = trailObj->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.3f);
    trail->SetWidth(0.25f, 0);
    trail->SetColors({1, 0.6f, 0.2f, 0.7f}, {1, 0.3f, 0.1f, 0});
    obj->AddComponent<NapalmBulletBehaviour>();
    return obj;
}

void NapalmBulletBehaviour::Update() {
    // The battle's walk may have resolved the shell before its own contact.
    if (exploded) return;
    auto* container = gameObject()->GetComponent<BulletContainer>();
    if (container && container->Bullet && container->Bullet->spent) Burst();
}

void NapalmBulletBehaviour::OnCollisionEnter2D(const engine::Collision2D&) {
    if (!exploded) Burst();
}

void NapalmBulletBehaviour::OnTriggerEnter2D(engine::Collider2D* other) {
    // A shield that absorbed the shell leaves no fire.
    if (!exploded && other && !other->gameObject()->GetComponent<ForceField>()) Burst();
}

// Turns the impact into a flash and kBlobs separate fires. The exploded flag, set first, makes
// sure that Update and the two contact callbacks burst the shell only once.
void NapalmBulletBehaviour::Burst() {
    exploded = true;
    const Variables& vars = VehicleVariables();
    Vector3 pos = transform().position();
    GameObject* battle = BattleNode();

    auto* effect = GameObject::Create("Napalm Explosion", battle, true);
    effect->transform().SetPosition(pos);
    auto* burst = Flames(effect, "Burst", 0, 0.7f, 72);
    burst->main().loop = false;
    burst->main().startSpeed = {1.5f, 4};
    burst->main().startLifetime = {0.25f, 0.45f};
    burst->emission().bursts = {{0, 30, 1, 0.01f}};
    burst->Play();
    GameObject::Destroy(effect, 10);

    PlaySound("napalmExplosion", pos);

    for (int k = 0; k < kBlobs; ++k) {
        Vector2 v = engine::Random::insideUnitCircle();
        // The absolute value and the 0.15 keep each fire above the impact point: v = (0.5, -0.6)
        // becomes o = (0.4, 0.75). The offset also sets the direction and strength of the throw
        // below.
        Vector3 o{0.8f * v.x, std::fabs(v.y) + 0.15f, 0};
        GameObject* blob = NapalmFireBehaviour::Build(battle);
        blob->transform().SetPosition(pos + o);
        auto* fire = blob->GetComponentInChildren<NapalmFireBehaviour>(true);
        // Activation must come before Init: OnEnable marks the fire as stopped and Init undoes
        // that. In the other order the fire would not burn.
        blob->SetActive(true);
        if (!fire) continue;
        // These fields must be set before Init too, which divides the damage by durationAttached.
        // The random 10 percent either way keeps the fires from going out together.
        fire->damage = Booster.GetValue();
        fire->maxDuration = vars.napalmFireMaxDuration * engine::Random::Range(0.9f, 1.1f);
        fire->durationAttached = vars.napalmBurnTankDuration * engine::Random::Range(0.9f, 1.1f);
        fire->hitMask |= hitMask;
        fire->Init();
        if (auto* body = blob->GetComponent<engine::Rigidbody2D>())
            body->AddForce(Vector2{o.x, o.y} * vars.napalmExplosionForce,
                           engine::ForceMode2D::Impulse);
        for (auto* r : blob->GetComponentsInChildren<engine::Renderer>(true))
            r->SetSortingOrder(k + sortOrderStart);
    }
}

// Two objects make a fire: an outer body that falls and collides, and an inner trigger that finds
// vehicles. The fire behaviour sits on the inner one and keeps the outer collider, through which
// it moves, sticks or destroys the whole thing.
GameObject* NapalmFireBehaviour::Build(GameObject* parent) {
    auto* obj = GameObject::Create("Napalm Fire", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("Scrap"));
    engine::Rigidbody2DDef def;
    def.mass = 1;
    def.gravityScale = 1;
    obj->AddComponent<engine::Rigidbody2D>(def);
    auto* shape = obj->AddComponent<engine::CircleCollider2D>();
    shape->SetRadius(0.12f);
    auto* fireObj = GameObject::Create("Fire", obj);
    fireObj->SetLayer(LayerMask::NameToLayer("Default"));
    auto* sense = fireObj->AddComponent<engine::CircleCollider2D>();
    sense->SetRadius(0.35f);
    sense->SetIsTrigger(true);
    auto* fire = fireObj->AddComponent<NapalmFireBehaviour>();
    fire->parentCollider = shape;
    fire->bigParticles = Flames(fireObj, "Big Flames", 40, 0.55f, 1);
    fire->smallParticles = Flames(fireObj, "Small Flames", 25, 0.3f, 1);
    // Collisions arrive at the object with the body, so a small helper there passes ground contact
    // on to the fire.
    obj->AddComponent<NapalmCollisionBehaviour>()->fireBehaviour = fire;
    return obj;
}

void NapalmFireBehaviour::OnEnable() {
    damageVehicles.clear();
    // No damage is dealt until Init has been called.
    stopped = true;
}

void NapalmFireBehaviour::Init() {
    time = 0;
    stopped = false;
    stopDone_ = false;
    canAttachToVehicles = true;
    // The damage is spread over the attached time: 60 over 3 s gives 20 per second. A zero
    // duration gives no damage instead of a division by zero.
    dps = durationAttached != 0 ? damage / durationAttached : 0;
    hitMask |= LayerMask::GetMask("EnemyTankMain");
    if (auto* p = bigParticles.get()) p->Play();
    if (auto* p = smallParticles.get()) {
        p->Stop();
        p->Clear();
    }
    parentRigidbody = parentCollider ? parentCollider->attachedRigidbody() : nullptr;
}

// A vehicle on the hit mask that touches the fire joins the burn list, but only the first one, and
// only while attaching is allowed, gets the fire stuck to it. The fire then swaps its big flames
// for small ones.
void NapalmFireBehaviour::OnTriggerEnter2D(engine::Collider2D* other) {
    if (stopped) return;
    Vehicle* v = VehicleAbove(other);
    if (!v || (hitMask & (1 << v->gameObject()->layer())) == 0) return;
    if (!HasVehicle(damageVehicles, v)) damageVehicles.emplace_back(v);
    if (!canAttachToVehicles) return;
    // Restarts the clock for the attached phase, which ends at durationAttached: with 3 s the fire
    // burns on the vehicle for 2.8 s.
    time = 0.2f;
    attachedVehicle = v;
    if (auto* c = parentCollider.get()) c->SetEnabled(false);
    canAttachToVehicles = false;
    if (auto* p = bigParticles.get()) p->Stop();
    if (auto* p = smallParticles.get()) p->Play();
    // Held as references and tested after the delay, because both the fire and the vehicle can be
    // destroyed within the 0.1 s.
    engine::Ref<NapalmFireBehaviour> self(this);
    engine::Ref<Vehicle> host(v);
    StartCoroutine(Wait(0.1f, [self, host] {
        if (!self) return;
        if (auto* b = self->parentRigidbody.get()) b->SetSimulated(false);
        Vehicle* v = host.get();
        // Stuck only while it still burns that vehicle.
        if (!v || self->attachedVehicle.get() != v) return;
        self->gameObject()->SetLayer(v->gameObject()->layer());
        if (GameObject* blob = self->parentCollider ? self->parentCollider->gameObject() : nullptr)
            blob->transform().SetParent(&v->transform(), true);
    }));
    if (ProjectilePool* pool = ProjectilePool::instance.get())
        Impacts::SetTankOnFire(*pool, v, true);
}

// Frees a fire whose vehicle has died: it goes back under the battle, becomes a falling body again
// and cannot stick to another vehicle. It is not stopped, so the clock runs on, now toward
// maxDuration.
void NapalmFireBehaviour::Release() {
    Vehicle* v = attachedVehicle.get();
    if (ProjectilePool* pool = ProjectilePool::instance.get(); pool && v)
        Impacts::SetTankOnFire(*pool, v, false);
    attachedVehicle.Reset();
    canAttachToVehicles = false;
    if (auto* p = bigParticles.get()) p->Play();
    if (auto* p = smallParticles.get()) p->Stop();
    gameObject()->SetLayer(LayerMask::NameToLayer("Mine"));
    if (engine::Collider2D* c = parentCollider.get()) {
        c->gameObject()->transform().SetParent(BattleNode() ? &BattleNode()->transform() : nullptr,
                                               true);
        if (auto* b = parentRigidbody.get()) b->SetSimulated(true);
        c->SetEnabled(true);
    }
}

void NapalmFireBehaviour::Update() {
    if (stopped) return;
    float dt = engine::Time::deltaTime();
    if (attachedVehicle) {
        if (time >= durationAttached) {
            Stop();
            return;
        }
        if (attachedVehicle->CurrentHealth <= 0) Release();
    } else {
        if (time >= maxDuration) {
            Stop();
            return;
        }
    }
    // Must precede the loop, which uses each reference without a test.
    std::erase_if(damageVehicles, [](const engine::Ref<Vehicle>& r) { return !r; });
    for (auto it = damageVehicles.begin(); it != damageVehicles.end(); ++it) {
        Vehicle* v = it->get();
        // Each listed vehicle takes the full rate, not a share: 20 per second at a 0.05 s frame is
        // 1 point each.
        v->CurrentHealth -= dps * dt;
        if (v->CurrentHealth <= 0) {
            // Erasing invalidates the iterator, so the loop has to end here.
            damageVehicles.erase(it);
            break;
        }
    }
    time += dt;
}

// Runs once per Init; later calls return at the flag. The vehicle's fire is switched off first,
// because that needs the reference which is then cleared.
void NapalmFireBehaviour::Stop() {
    if (stopDone_) return;
    stopDone_ = true;
    stopped = true;
    if (ProjectilePool* pool = ProjectilePool::instance.get(); pool && attachedVehicle)
        Impacts::SetTankOnFire(*pool, attachedVehicle.get(), false);
    attachedVehicle.Reset();
    damageVehicles.clear();
    if (auto* p = bigParticles.get()) p->Stop();
    if (auto* p = smallParticles.get()) p->Stop();
    gameObject()->SetLayer(LayerMask::NameToLayer("Mine"));
    GameObject* blob = parentCollider ? parentCollider->gameObject() : gameObject();
    // The whole tree goes, not just the trigger, and the delay leaves flames already in the air
    // time to die out.
    GameObject::Destroy(blob, maxDuration);
}

// Only ground contact matters: a fire that has landed no longer sticks to vehicles, though its
// trigger still adds those that touch it to the burn list.
void NapalmCollisionBehaviour::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.collider) return;
    if (collision.collider->gameObject()->layer() != LayerMask::NameToLayer("Ground")) return;
    if (auto* fire = fireBehaviour.get()) fire->canAttachToVehicles = false;
}

// ------------------------------------------------------------------ airstrike

GameObject* BuildAirstrikeMissile(GameObject* parent) {
    // Carries the same kind of body, collider and BulletContainer as the napalm shell but no
    // behaviour of its own, so nothing here makes it burst or leave fire.
    auto* obj = GameObject::Create("Airstrike Missile", parent, false);
    obj->SetLayer(LayerMask::NameToLayer("Bullet"));
    engine::Rigidbody2DDef def;
    def.mass = 1;
    obj->AddComponent<engine::Rigidbody2D>(def);
    obj->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
    obj->AddComponent<BulletContainer>();
    auto* art = GameObject::Create("Sprite", obj);
    AddSprite(art, "booster_missile", 50);
    auto* trailObj = GameObject::Create("Trail", obj);
    auto* trail = trailObj->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.35f);
    trail->SetWidth(0.22f, 0);
    trail->SetColors({1, 1, 1, 0.7f}, {1, 1, 1, 0});
    return obj;
}

}  // namespace game
