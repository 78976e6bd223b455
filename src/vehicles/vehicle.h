#pragma once
// The root component of every fighting unit: the player's tank, arena tanks,
// PvE enemies and bosses, walkers, the mech, the helicopter and the garage
// previews. It holds health and combat stats, turns the drive input into a
// speed, works out which layers its weapons hit, keeps the health bar, the
// damage-state objects and the exhaust colour in step with the health, counts
// the reload and its lights, and at death switches off what belongs to a
// living unit and flings the wreck pieces.
//
// Template fields (public, filled by the vehicle builder before the unit is
// first enabled) are held as weak handles: a part destroyed later reads empty
// and is skipped. Lists must exist, empty when the unit has none of a part;
// `reloadLights` holds the sum of `lightsPerBatch` entries.
//
// Direction of travel: a positive movement and a positive speed drive toward
// smaller x, mirrored or not.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/booster.h"
#include "core/bullet_definition.h"
#include "core/tank.h"
#include "engine/event.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/render/gradient.h"

namespace engine {
class AudioSource;
class CircleCollider2D;
class Collider2D;
class Joint2D;
class LineRenderer;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
class WheelJoint2D;
class Image;
}  // namespace engine

namespace game {

class BaseController;
class Chain;
class Electricity;
class Enemy;
class ForceField;
class Scrap;
class Weapon;

enum class ScrapMode;

class Vehicle : public engine::Component {
  public:
    using Node = engine::Ref<engine::GameObject>;
    using Sprite = engine::Ref<engine::SpriteRenderer>;
    using Particles = engine::Ref<engine::ParticleSystem>;

    // A damage-state object: switched to `active` whenever the health fraction
    // is at or below `health`.
    struct SetActiveAtHealth {
        bool active = false;
        float health = 0;  // fraction of full health
        Node gameObject;
    };
    // A one-shot action run when the health fraction first drops to `health`.
    struct TriggerAtHealth {
        bool triggered = false;
        float health = 0;
        std::function<void()> action;
        TriggerAtHealth() = default;
        TriggerAtHealth(std::function<void()> a, float h) : health(h), action(std::move(a)) {}
        void Trigger() {
            triggered = true;
            if (action) action();
        }
    };
    // The colour keys written into one fume system's colour-over-lifetime.
    struct FumeState {
        engine::Gradient gradient;
        std::vector<engine::GradientColorKey> colorKeys;
        std::vector<engine::GradientAlphaKey> alphaKeys;
    };

    Vehicle();
    ~Vehicle() override;

    // ---- template fields, in declaration order ----
    std::string deathSound = "death";
    Node cameraFollowTransform;
    std::vector<SetActiveAtHealth> setActiveAtHealth;
    std::vector<Particles> setActiveWhileMoving;
    float activeWhileMovingLifetimeMin = 0;
    float activeWhileMovingLifetimeMax = 0;
    float activeWhileMovingSmoothTime = 1;
    std::vector<Particles> fumes;
    float fumeMultiplier = 1;
    std::vector<Sprite> cannons;
    float cannonOffset = 0;
    Node turretMarker;
    Node turret;
    std::vector<Node> bulletShootTransforms;
    Node rotateBarrel;
    float barrelRotateRate = 720;
    bool randomizeMuzzles = false;
    float muzzleTime = 0.1f;
    std::vector<Sprite> bulletMuzzles;
    std::vector<engine::Ref<engine::LineRenderer>> bulletLines;
    std::vector<Particles> bulletSparks, bulletGroundSparks;
    std::vector<Particles> shootParticles;
    Particles lightningSparkles;
    Node lightningLiquidTank;
    float lightningLiquidTankMoveFrom = 0, lightningLiquidTankMoveTo = 0;
    engine::Ref<engine::Rigidbody2D> recoilRigidbody;
    engine::Ref<Electricity> electricity;
    float shootShakeMultiplier = 1;
    Node torso;
    Node driverRagdoll;
    std::vector<Node> hats, ragdollHats;  // indexed by HatType
    Node healthBarBase, healthBar;
    engine::Ref<engine::AudioSource> audioSourceAimSound;
    engine::Ref<engine::AudioSource> audioSourceShoot;
    engine::Ref<engine::AudioSource> audioSourceEngine;
    Node flamethrower;
    std::vector<Particles> flamerParticles;
    std::vector<float> flamerEmissionRates;
    std::vector<Particles> dustParticles;
    float dustRaycastDistance = 1;
    Node circleSawContainer;
    float forceFieldScale = 1;
    engine::Vector3 forceFieldOffset;
    std::vector<int> lightsPerBatch;
    std::vector<Sprite> reloadLights;
    std::vector<engine::Ref<engine::Rigidbody2D>> rigidbodies;
    engine::Ref<engine::Rigidbody2D> ragdollRigidbody;
    std::vector<engine::Ref<Scrap>> scraps;
    std::vector<engine::Ref<engine::Joint2D>> topJoints;
    std::vector<engine::Ref<engine::WheelJoint2D>> wheelJoints;
    std::vector<engine::Ref<engine::Component>> playOnCollisions;
    std::vector<engine::Ref<engine::Collider2D>> collider2Ds;
    std::vector<Sprite> spriteRenderers, ragdollRenderers, wheels;
    std::vector<Particles> explosionParticles, blackSmoke;
    std::vector<engine::Ref<Chain>> chains;
    // The circle collider of each entry of `wheels`, collected when created.
    std::vector<engine::Ref<engine::CircleCollider2D>> wheelColliders;

    // ---- runtime state ----
    float ReloadTime = 0;      // reload countdown, or heat of held weapons (s)
    float ShootTimeTotal = 0;  // heat of the Small weapon (s)
    float Speed = 0;           // driving speed, signed
    float Movement = 0;        // last movement input
    float CurrentHealth = 0;   // every damage source lowers it directly
    BulletDefinition BulletDef;
    bool BlinkHealth = false;
    bool HealthColors = false;
    engine::Ref<Vehicle> LastDamageDealer;
    std::shared_ptr<::game::Enemy> Enemy;  // the PvE record driving this unit; empty otherwise
    int BulletTypeIndex = 0;
    int BulletLayer = 0;
    bool WantingToShoot = false;  // fire input held
    engine::Ref<engine::Rigidbody2D> hat;
    Node ragdollHat;
    ::game::Booster Booster;
    engine::Ref<ForceField> ActiveForceField;
    // The running firing routines: the flame's, the lightning's, and the
    // one of any other held kind.
    engine::Coroutine FlameRoutine, BulletRoutine, LightningRoutine;
    engine::Coroutine LogicRoutine;
    int hitMask = 0, alliedLayerMask = 0, enemyLayerMask = 0;

    // Full stats; setting them fills the health.
    const TankProgression::Stats& Stats() const { return stats_; }
    void SetStats(const TankProgression::Stats& stats);
    // CurrentHealth / Stats().health; 0 while the full health is 0.
    float CurrentHealthPercentage() const;

    // ---- virtual operations, in slot order ----
    // Turns the speed into wheel motors, walking or hovering.
    virtual void SetSpeed(float speed, float movement) {}
    virtual void SetDustColors(const std::vector<engine::Color>& colors) {}
    // Death: damage-state objects, muzzles, flames, firing and moving effects off.
    virtual void DisableAliveStuff();
    virtual void AddRecoil(engine::Vector2 recoil) {}
    virtual void DoCannonMove(float time) {}
    virtual void TurnShootParticlesOn();
    virtual void TurnShootParticlesOff();
    virtual void StartShooting();
    virtual void StopShooting();
    // Called by the battle first thing when the unit dies.
    virtual void PreDestroy() {}

    // ---- operations ----
    // Binds the controller's move, shoot and booster notifications to this
    // unit (once, however often it is registered) and tells it the booster
    // selected for the selected tank.
    void RegisterController(BaseController* controller);
    // Drive input: integrates the speed and calls SetSpeed every time.
    void SetMovement(float movement);
    void UpdateHitMask();
    // Refreshes the bar colours, the damage-state objects, the health triggers
    // and the fume colour from the current health.
    void SetHealth();
    void SetHealthBar(engine::GameObject* bar, engine::GameObject* barBase, bool coloredHealth);
    void SetHat(HatType type);
    void ClearHealthTriggers();
    // Added only while the current fraction is above the trigger's.
    void AddHealthLossTrigger(TriggerAtHealth trigger);
    // Shows, releases and flings the wreck pieces (`newParent` is unused: the
    // pieces keep their place in the tree).
    void DetachScraps(engine::GameObject* newParent, float forceFactor, ScrapMode scrapMode);

    // ---- firing entry points (the weapon routines belong to the weapons) ----
    // The weapon of the kind `BulletDef.type` names, made when first asked
    // for and again when the kind changes.
    Weapon& Arm();
    // Fire input held or released. A single-shot weapon fires at most once per
    // reload; answers the projectile object fired, if any.
    engine::GameObject* Shoot(bool val);
    engine::GameObject* ShootCannon(float addAngle = 0);
    // The shoot point of the next shot (Battery: the rack slot; Small: the next in turn).
    engine::GameObject* GetCurrentShootTransform();
    int GetCurrentShootTransformIndex(bool clamped) const;
    // Ends the lightning: shoot particles off, its sound gone, the bolt path cleared.
    void StopLightning();
    void StopShootSound();
    void SetFlamerActive(bool val);
    // Sparks at `to` and, when a tracer line is free, a tracer from `from`.
    void SpawnBullet(engine::Vector3 from, engine::Vector3 to, bool hitGround);
    // The booster routine for the controller to run, not started; empty while
    // the unit has nothing to use or no battle makes booster routines.
    engine::Routine UseBooster();
    // Made by the battle, which owns the effects the boosters spawn.
    static inline std::function<engine::Routine(Vehicle& vehicle)> MakeBoosterRoutine;
    // Fits the circle saw for a saw booster (once), hides it for any other.
    void SetTankBooster(const ::game::Booster& booster);
    void TurnMuzzlesOff();

    // Health bar blend state (read by tests and the battle's screens).
    float healthBarT() const { return healthBarT_; }
    engine::Color healthBarFrom() const { return healthBarFrom_; }
    engine::Color healthBarTo() const { return healthBarTo_; }
    const std::vector<TriggerAtHealth>& triggerAtHealth() const { return triggerAtHealth_; }
    const std::vector<FumeState>& fumeStates() const { return fumeStates_; }
    const std::vector<engine::Vector3>& cannonPositions() const { return cannonPositions_; }
    // Lights the reload lights row by row by how far the reload is.
    void ShowReloadLights();

    // Colour of every fume system: Lerp(from, to, t), uniform over lifetime,
    // keeping the template's alpha fade.
    void SetFumeColor(engine::Color from, engine::Color to, float t);

    // Engine hooks.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

  protected:
    // Reload countdown and the indicators; the per-frame step of every body.
    void UpdateReload();
    // The first-frame step (flame particles' collision mask).
    void VehicleStart();

    std::vector<engine::Vector3> cannonPositions_;
    engine::Vector3 cannonPos;
    engine::Coroutine cannonRoutine;  // the recoil slide of the wheeled body

  private:
    static engine::Routine HealthBarRoutine(Vehicle* self);
    static engine::Routine ActiveWhileMovingRoutine(Vehicle* self);
    static engine::Routine DetachScrapsRoutine(Vehicle* self, float forceFactor, ScrapMode mode);
    void TakeHealthBarParts();

    TankProgression::Stats stats_;
    std::vector<FumeState> fumeStates_;
    engine::Color healthBarTo_ = engine::Color::white();
    engine::Color healthBarFrom_ = engine::Color::white();
    float healthBarT_ = 0;
    std::vector<TriggerAtHealth> triggerAtHealth_;
    Sprite healthBarSprite_;
    engine::Ref<engine::Image> healthBarImage_;  // a screen bar is filled instead
    std::shared_ptr<Weapon> weapon_;
};

}  // namespace game
