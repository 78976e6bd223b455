#pragma once
// A unit's weapon: one class per kind of firing behind one interface (fire,
// tick, stop). The kinds share the projectile launch (`Vehicle::ShootCannon`),
// the cooling, the damage and the shooter's mask kept here; each kind's own
// file holds only what it does differently. The unit keeps the timers and
// routine handles the battle and the screens read (`ReloadTime`,
// `ShootTimeTotal`, `WantingToShoot`, the routine handles); the weapon keeps
// the rest of its state.
//
// Also here: the look of firing (spinning barrel, muzzle flashes, barrel kick,
// tracers), which the small gun starts and every stop ends.
#include <memory>
#include <string_view>

#include "core/bullet_definition.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
class GameObject;
class LineRenderer;
}  // namespace engine

namespace game {

class Vehicle;

// Layer masks the weapons cast against, resolved once when a weapon is made.
struct WeaponLayers {
    int units = 0;         // "EnemyTankMain" | "Flying": reached from either side
    int ground = 0;        // "Ground"
    int fields = 0;        // "ForceField" | "ForceFieldRight"
    int playerTanks = 0;   // "PlayerTank" | "PlayerTankRight"
    int enemyBullet = -1;  // the layer of a PvE enemy's projectiles

    static WeaponLayers Resolve();
};

class Weapon : public std::enable_shared_from_this<Weapon> {
  public:
    // The shield seam: answers true when `node` carries a shield of a unit
    // other than `shooter` and that shield took `damage` at `point`. Set by
    // the shields; unset, no hit counts as a shield.
    using ShieldHitFn = bool (*)(engine::GameObject* node, Vehicle* shooter, engine::Vector2 point,
                                 float damage);
    static inline ShieldHitFn ShieldHit = nullptr;
    // Whether a sound name is a looping one (the small gun then plays it on its
    // own source for the whole burst). Unset: as the sound map says.
    static inline bool (*SoundLoops)(std::string_view name) = nullptr;

    // The weapon that fires `type`.
    static std::shared_ptr<Weapon> Make(BulletType type);

    explicit Weapon(BulletType type);
    virtual ~Weapon() = default;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    BulletType type() const { return type_; }
    const WeaponLayers& layers() const { return layers_; }

    // ---- the interface of every kind ----
    // The fire input is held (called again every frame it stays held). A
    // single shot answers the projectile it fired; a held kind starts its
    // routine unless it runs and answers none.
    virtual engine::GameObject* Fire(Vehicle& unit) = 0;
    // Every frame: the reload countdown, or the cooling while released.
    virtual void Tick(Vehicle& unit, float dt);
    // Ends the firing and its look (death, a disabled unit, a left screen).
    // The flame routine is left running: the battle ends it at death.
    virtual void Stop(Vehicle& unit);

    // The shoot point of the next shot (most kinds: the turret's marker).
    virtual engine::GameObject* NextShootPoint(Vehicle& unit);
    // A projectile leaves `point`: answers its rotation.
    virtual float Launch(engine::GameObject& point, float addAngle);

    // ---- look of firing ----
    void StartLook(Vehicle& unit);
    void TurnMuzzlesOff(Vehicle& unit);
    bool muzzlesOn() const { return muzzlesOn_; }
    float barrelRateScale() const { return barrelRateScale_; }
    // The looping shoot sound playing, if any.
    const engine::Ref<engine::AudioSource>& shootSound() const { return shootSound_; }
    void StopShootSound(Vehicle& unit);
    // Stops the shoot sound and destroys its object, whoever's source it is.
    void EndShootSound();
    static engine::Routine BulletLine(Vehicle* unit, engine::LineRenderer* line,
                                      engine::Vector3 from, engine::Vector3 to);

  protected:
    // Share of the heat limit below which a held input takes a cooling
    // flame or lightning back to firing; the bursts cool down to it.
    static constexpr float kResumeHeatShare = 0.7f;

    static float Step();
    // One physics step off the unit's heat when `hot`; answers `hot`.
    static bool Cool(Vehicle& unit, bool hot);
    // The held input takes a cooling weapon back before it is cold.
    static bool Resumes(const Vehicle& unit);
    // A released weapon cools every frame, down to 0.
    static void CoolWhileReleased(Vehicle& unit, float dt);
    // `amount` off the target's health; `dealer` (if any) gets the kill credit.
    static void Hurt(Vehicle& target, float amount, Vehicle* dealer);
    // `mask` without the unit's own layer.
    static int WithoutOwnLayer(const Vehicle& unit, int mask);
    // What the unit's shots reach: its hit mask and `extra`, never itself.
    static int ShooterMask(const Vehicle& unit, int extra);
    static bool ShieldTakes(engine::GameObject* node, Vehicle* shooter, engine::Vector2 point,
                            float damage);
    static bool Loops(std::string_view name);

    template <class Kind>
    std::shared_ptr<Kind> Self() {
        return std::static_pointer_cast<Kind>(shared_from_this());
    }

    bool muzzlesOn_ = false;
    float barrelRateScale_ = 0;  // barrel spin, 0 to 1
    engine::Ref<engine::AudioSource> shootSound_;

  private:
    static engine::Routine Barrel(Vehicle* unit, std::shared_ptr<Weapon> self);
    static engine::Routine Muzzles(Vehicle* unit, std::shared_ptr<Weapon> self);
    static engine::Routine Cannons(Vehicle* unit, std::shared_ptr<Weapon> self);

    BulletType type_;
    WeaponLayers layers_;
    engine::Coroutine barrelRoutine_, muzzleRoutine_, cannonRoutine_;
};

}  // namespace game
