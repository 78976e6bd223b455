/*
 * Holds what units share: driving speed, health display, hit masks, reload ticking and breaking
 * into scraps. SetStats supplies the limits that the rest clamps to and divides by, and a
 * registered controller drives the unit through SetMovement, Shoot and UseBooster. SetHealth turns
 * the current health into bar colours, fume tint and threshold actions, while a coroutine started
 * in OnEnable reads those colours each frame and eases the bar's length. The length follows
 * CurrentHealth by itself, but colours and triggers change only when SetHealth runs after a health
 * change.
 */
#include "vehicles/vehicle.h"

#include <algorithm>
#include <cmath>

#include "core/player_data_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "vehicles/base_controller.h"
#include "vehicles/booster_behaviour.h"
#include "vehicles/enemy.h"
#include "vehicles/scrap.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/weapon.h"

namespace game {

using engine::Color;
using engine::LayerMask;
using engine::Mathf;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

// x / y, or `otherwise` when y is 0 (a template or configuration without a
// value must never put NaN into colours, particle rates or bodies).
float SafeDiv(float x, float y, float otherwise = 0) {
    return y != 0 ? x / y : otherwise;
}

void SetShown(const Vehicle::Sprite& sprite, bool shown) {
    if (sprite) sprite->SetEnabled(shown);
}

}  // namespace

Vehicle::Vehicle() = default;
Vehicle::~Vehicle() = default;

// Refills the health to the new maximum. SetHealth is not called here, so colours and threshold
// actions stay as they were until it runs.
void Vehicle::SetStats(const TankProgression::Stats& stats) {
    stats_ = stats;
    CurrentHealth = stats.health;
}

float Vehicle::CurrentHealthPercentage() const {
    return SafeDiv(CurrentHealth, stats_.health);
}

// ---- life cycle ----

void Vehicle::Awake() {
    triggerAtHealth_.clear();
    wheelColliders.clear();
    // A missing wheel still gets an empty entry, so indexes match those of wheels.
    for (auto& wheel : wheels)
        wheelColliders.emplace_back(wheel ? wheel->GetComponent<engine::CircleCollider2D>()
                                          : nullptr);
    TakeHealthBarParts();
}

void Vehicle::TakeHealthBarParts() {
    // The bar can be a world sprite or a UI image; HealthBarRoutine scales the first and fills the
    // second. Both are looked up once here rather than every frame.
    healthBarSprite_ = healthBar ? healthBar->GetComponent<engine::SpriteRenderer>() : nullptr;
    healthBarImage_ = healthBar ? healthBar->GetComponent<engine::Image>() : nullptr;
}

void Vehicle::OnEnable() {
    cannonPositions_.clear();
    // Rest positions for TankContainer::HideMuzzles, index for index with cannons, which is why a
    // missing cannon gets a zero entry.
    for (auto& cannon : cannons)
        cannonPositions_.push_back(cannon ? cannon->transform().localPosition() : Vector3{});

    fumeStates_.clear();
    for (auto& fume : fumes) {
        FumeState state;
        if (fume) {
            state.gradient = fume->colorOverLifetime().color;
            // Only the number of colour keys is needed, as SetFumeColor gives them all one colour.
            // The alpha keys are copied so the fume keeps its own fading.
            state.colorKeys.resize(state.gradient.colorKeys().size());
            state.alphaKeys = state.gradient.alphaKeys();
        }
        fumeStates_.push_back(std::move(state));
    }

    for (auto& line : bulletLines)
        if (line) line->SetEnabled(false);

    HealthColors = true;
    StartCoroutine(HealthBarRoutine(this));
    StartCoroutine(ActiveWhileMovingRoutine(this));
    SetMovement(0);
    // Must come before UpdateHitMask, which replaces this layer for a Golem.
    BulletLayer = LayerMask::NameToLayer("Bullet");
    UpdateHitMask();
}

void Vehicle::Start() {
    VehicleStart();
}

void Vehicle::VehicleStart() {
    // The flame particles would learn to collide with the other side here;
    // our particles do not collide, the flame's damage is its circle cast.
}

void Vehicle::Update() {
    UpdateReload();
}

// ---- driving ----

void Vehicle::SetMovement(float movement) {
    Movement = movement;
    float dt = Time::deltaTime();
    // Steering against the present direction uses the acceleration, not the brake. With an
    // acceleration of 100 and a step of 0.02 seconds, full input changes the speed by 2, up to
    // maxSpeed either way.
    if (movement != 0) {
        Speed = Mathf::Clamp(Speed + stats_.acceleration * movement * dt, -stats_.maxSpeed,
                             stats_.maxSpeed);
    } else if (Speed != 0) {
        // The brake stops at zero instead of overshooting into reverse: a speed of 1 with a brake
        // step of 2 becomes 0, not -1.
        if (Speed > 0)
            Speed = std::max(0.0f, Speed - stats_.brake * dt);
        else
            Speed = std::min(0.0f, Speed + stats_.brake * dt);
    }
    SetSpeed(Speed, movement);
}

void Vehicle::RegisterController(BaseController* controller) {
    if (!controller) return;
    // Keyed by this unit, so a second registration replaces the first.
    controller->OnMove.RemoveKey(this);
    controller->OnShoot.RemoveKey(this);
    controller->OnUseBooster.RemoveKey(this);
    // The handlers test this reference at every call, so a controller that outlives the unit gets
    // no movement, a null object or an empty routine.
    engine::Ref<Vehicle> self(this);
    controller->OnMove.Add(
        [self](float m) {
            if (self) self->SetMovement(m);
        },
        this);
    controller->OnShoot.Add(
        [self](bool v) -> engine::GameObject* { return self ? self->Shoot(v) : nullptr; }, this);
    controller->OnUseBooster.Add(
        [self]() -> engine::Routine { return self ? self->UseBooster() : engine::Routine(); },
        this);
    // The booster the player chose for the selected tank.
    const Variables& vars = VehicleVariables();
    int selected = PlayerDataManager::GetSelectedTank();
    if (selected >= 0 && selected < static_cast<int>(vars.tankOrder.size())) {
        ::game::Booster booster = PlayerDataManager::GetSelectedBooster(vars.GetTank(selected));
        // The pointer is to a local, so the controller must not keep it after the call.
        controller->SetBooster(&booster);
    } else {
        // A selection outside the tank order offers no booster.
        controller->SetBooster(nullptr);
    }
}

// ---- hit masks ----

void Vehicle::UpdateHitMask() {
    // The side is read from the object's current layer: PlayerTank is one side and any other layer
    // counts as the opposing one. The masks are not updated by themselves, so this must run again
    // after a layer change.
    hitMask = alliedLayerMask = enemyLayerMask = 0;
    auto* body = dynamic_cast<TankContainer*>(this);
    bool golem = body && body->tankType == PlayerTankType::Golem;
    if (gameObject()->layer() == LayerMask::NameToLayer("PlayerTank")) {
        if (golem) BulletLayer = LayerMask::NameToLayer("AllyBullet");
        alliedLayerMask = LayerMask::GetMask("PlayerTank", "ForceField");
        enemyLayerMask = hitMask =
            LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable", "Flying");
    } else {
        if (golem) BulletLayer = LayerMask::NameToLayer("EnemyBullet");
        alliedLayerMask =
            LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable");
        enemyLayerMask = hitMask = LayerMask::GetMask("PlayerTank", "ForceField");
    }
}

// ---- health ----

void Vehicle::SetHealth() {
    healthBarFrom_ = healthBarTo_ = Color::white();
    if (HealthColors) {
        healthBarFrom_ = Color::yellow();
        healthBarTo_ = Color::red();
    }
    float full = stats_.health;
    float half = full * 0.5f;
    // Each half of the health has its own colour range, and healthBarT_ is the position within
    // that half, 1 being its healthy end. With a full health of 200, 150 gives 0.5 between yellow
    // and green, and 50 gives 0.5 between red and yellow.
    healthBarT_ = SafeDiv(CurrentHealth, half);
    if (CurrentHealth > half) {
        healthBarT_ = SafeDiv(CurrentHealth - half, half);
        if (HealthColors) {
            healthBarFrom_ = Color::green();
            healthBarTo_ = Color::yellow();
        }
    }
    float f = SafeDiv(CurrentHealth, full);

    // Applied again on every call at or below the threshold; healing above it does not undo the
    // change.
    for (auto& entry : setActiveAtHealth)
        if (entry.gameObject && f <= entry.health) entry.gameObject->SetActive(entry.active);

    // An action may clear or extend the list: walk it by index.
    for (size_t i = 0; i < triggerAtHealth_.size(); ++i) {
        if (triggerAtHealth_[i].triggered || triggerAtHealth_[i].health < f) continue;
        // Marked before the action runs, so an action that calls SetHealth again does not fire
        // twice. The action is copied out because it may clear or grow the list that holds it.
        triggerAtHealth_[i].triggered = true;
        auto action = triggerAtHealth_[i].action;
        if (action) action();
    }

    // Full health gives white and an empty bar the near-death colour, with a linear blend between.
    SetFumeColor(VehicleVariables().nearDeathFumesColor, Color::white(), Mathf::Clamp01(f));
}

void Vehicle::SetFumeColor(Color from, Color to, float t) {
    Color c = Color::Lerp(from, to, t);
    for (size_t i = 0; i < fumes.size() && i < fumeStates_.size(); ++i) {
        auto& fume = fumes[i];
        FumeState& state = fumeStates_[i];
        if (!fume || state.colorKeys.empty()) continue;
        for (auto& key : state.colorKeys) key.color = c;
        state.gradient.SetKeys(state.colorKeys, state.alphaKeys);
        fume->colorOverLifetime().color = state.gradient;
    }
}

void Vehicle::SetHealthBar(engine::GameObject* bar, engine::GameObject* barBase,
                           bool coloredHealth) {
    healthBar = bar;
    healthBarBase = barBase;
    if (bar) bar->SetActive(true);
    if (barBase) barBase->SetActive(true);
    HealthColors = coloredHealth;
    if (bar) TakeHealthBarParts();
}

void Vehicle::ClearHealthTriggers() {
    triggerAtHealth_.clear();
}

void Vehicle::AddHealthLossTrigger(TriggerAtHealth trigger) {
    // A threshold at or above the present share is dropped, not fired late: at 40% health, a
    // trigger for 0.5 is ignored and one for 0.3 is kept.
    if (trigger.health < CurrentHealthPercentage()) triggerAtHealth_.push_back(std::move(trigger));
}

engine::Routine Vehicle::HealthBarRoutine(Vehicle* self) {
    float blink = 0;
    float velocity = 0;
    while (true) {
        // The loop keeps running without a bar, so one supplied later by SetHealthBar is picked
        // up.
        if (self->healthBar && self->healthBarBase) {
            float p = 0;
            // Below a third of the health the colour swings to white and back; at 3 units per
            // second a full swing takes about 0.67 seconds. The phase is kept when blinking stops
            // and resumes from there.
            if (self->BlinkHealth && self->CurrentHealthPercentage() < 0.33f) {
                blink += 3 * Time::deltaTime();
                p = Mathf::PingPong(blink, 1);
            }
            Color c = Color::Lerp(
                Color::Lerp(self->healthBarTo_, self->healthBarFrom_, self->healthBarT_),
                Color::white(), p);
            if (self->healthBarSprite_) self->healthBarSprite_->SetColor(c);
            if (self->healthBarImage_) self->healthBarImage_->SetColor(c);
            // The lower limit of 1 prevents a division by zero before any stats are set.
            float target =
                Mathf::Clamp01(self->CurrentHealth / std::max(1.0f, self->stats_.health));
            if (self->healthBarSprite_) {
                engine::Transform& t = self->healthBar->transform();
                // velocity is the smoothing's memory between frames and must outlive each
                // iteration. The bar starts from its displayed length, so a hit makes it slide
                // rather than jump.
                float x = Mathf::SmoothDamp(t.localScale().x, target, velocity, 0.15f,
                                            Mathf::Infinity, Time::deltaTime());
                t.SetLocalScale({x, 1, 1});
            } else if (self->healthBarImage_) {
                self->healthBarImage_->SetFillAmount(
                    Mathf::SmoothDamp(self->healthBarImage_->fillAmount(), target, velocity, 0.15f,
                                      Mathf::Infinity, Time::deltaTime()));
            }
        }
        co_await engine::NextFrame();
    }
}

engine::Routine Vehicle::ActiveWhileMovingRoutine(Vehicle* self) {
    // Nothing to drive, so no per-frame work is left running.
    if (self->setActiveWhileMoving.empty()) co_return;
    float c = 0;
    float velocity = 0;
    while (true) {
        float target = self->Movement != 0 ? self->activeWhileMovingLifetimeMax
                                           : self->activeWhileMovingLifetimeMin;
        // The objects are not switched on or off here; their particle lifetime is eased between
        // the idle and moving values, so the effect grows and shrinks gradually.
        c = Mathf::SmoothDamp(c, target, velocity, self->activeWhileMovingSmoothTime,
                              Mathf::Infinity, Time::deltaTime());
        for (auto& ps : self->setActiveWhileMoving)
            if (ps) ps->main().startLifetime = c;
        co_await engine::NextFrame();
    }
}

void Vehicle::SetHat(HatType type) {
    // The enum value is the index into both hat lists. A value with no entry hides every hat and
    // leaves hat and ragdollHat null.
    size_t index = static_cast<size_t>(type);
    hat = nullptr;
    ragdollHat = nullptr;
    for (size_t i = 0; i < hats.size(); ++i) {
        if (!hats[i]) continue;
        hats[i]->SetActive(i == index);
        if (i == index) hat = hats[i]->GetComponent<engine::Rigidbody2D>();
    }
    for (size_t i = 0; i < ragdollHats.size(); ++i) {
        if (!ragdollHats[i]) continue;
        ragdollHats[i]->SetActive(i == index);
        if (i == index) ragdollHat = ragdollHats[i];
    }
}

// ---- reload ----

void Vehicle::UpdateReload() {
    Arm().Tick(*this, Time::deltaTime());
}

void Vehicle::ShowReloadLights() {
    // No reload time means always reloaded: every light lit.
    float fill = 1 - SafeDiv(ReloadTime, stats_.reloadTime);
    // All batches fill in parallel, while index runs on through the whole list. With half the
    // reload time left fill is 0.5, so a batch of four lights its first three (0, 0.25 and 0.5);
    // at fill 0 only the first is lit.
    size_t index = 0;
    for (int n : lightsPerBatch) {
        for (int j = 0; j < n; ++j, ++index) {
            if (index >= reloadLights.size()) return;
            SetShown(reloadLights[index], static_cast<float>(j) / static_cast<float>(n) <= fill);
        }
    }
}

// ---- death ----

void Vehicle::DisableAliveStuff() {
    // On death the thresholds no longer matter: each entry is applied whatever the health was,
    // except those with a negative threshold.
    for (auto& entry : setActiveAtHealth)
        if (entry.gameObject && entry.health >= 0) entry.gameObject->SetActive(entry.active);
    for (auto& muzzle : bulletMuzzles) SetShown(muzzle, false);
    for (auto& flame : flamerParticles)
        if (flame) flame->Stop();
    StopShooting();
    for (auto& ps : setActiveWhileMoving)
        if (ps) ps->gameObject()->SetActive(false);
}

void Vehicle::DetachScraps(engine::GameObject*, float forceFactor, ScrapMode scrapMode) {
    StartCoroutine(DetachScrapsRoutine(this, forceFactor, scrapMode));
}

engine::Routine Vehicle::DetachScrapsRoutine(Vehicle* self, float forceFactor, ScrapMode mode) {
    // Pieces of a unit with an Enemy record get an extra push toward smaller x, in proportion to
    // its attacking speed; for other units it is zero.
    float a = self->Enemy ? self->Enemy->settings.speedWhileAttacking * 0.75f : 0.0f;
    int scrapLayer = LayerMask::NameToLayer("Scrap");
    for (auto& scrap : self->scraps) {
        if (!scrap) continue;
        if (scrap->sprite) scrap->sprite->SetEnabled(true);
        scrap->gameObject()->SetLayer(scrapLayer);
        if (scrap->body) scrap->body->SetSimulated(true);
        if (scrap->collider2d) scrap->collider2d->SetEnabled(true);
        // Counts the piece in the battle and starts its fade according to mode.
        scrap->SetActive(mode);
        float r1 = engine::Random::value(), r2 = engine::Random::value(),
              r3 = engine::Random::value();
        if (scrap->body) {
            // With random values from 0 to 1, the sideways force lies between -35 and 35 and the
            // upward one between 150 and 300, before forceFactor; pieces thus always start upward.
            scrap->body->AddForce(Vector2{(r1 - 0.5f) * -70, (r2 + 1) * 150} * forceFactor);
            scrap->body->AddTorque((r3 - 0.5f) * 20 * forceFactor);
            if (a != 0) scrap->body->AddForce({-a, 0}, engine::ForceMode2D::Impulse);
        }
    }
    co_await engine::NextFrame();
}

// ---- firing: the weapons' part of the unit is in weapon.cpp ----

engine::Routine Vehicle::UseBooster() {
    // Without a booster maker the caller gets an empty routine.
    if (!MakeBoosterRoutine) return engine::Routine();
    return MakeBoosterRoutine(*this);
}

void Vehicle::SetTankBooster(const ::game::Booster& booster) {
    // Inactive children are searched too, so a saw hidden by an earlier booster is found and
    // reused instead of a second one being built.
    CircleSaw* saw = gameObject()->GetComponentInChildren<CircleSaw>(true);
    if (booster.type != BoosterGameplayType::CircleSaw) {
        if (saw) saw->gameObject()->SetActive(false);
        return;
    }
    if (!saw) {
        engine::GameObject* holder = circleSawContainer ? circleSawContainer.get() : gameObject();
        engine::GameObject* obj = CircleSaw::Build(holder);
        // The saw takes its holder's layer, so it belongs to the same side in layer-based hit
        // tests.
        obj->SetLayer(holder->layer());
        saw = obj->GetComponent<CircleSaw>();
    }
    // Set before activation, so whatever runs when the saw becomes active already finds its
    // booster.
    saw->Booster = booster;
    saw->gameObject()->SetActive(true);
}

}  // namespace game
