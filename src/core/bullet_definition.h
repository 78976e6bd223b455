#pragma once
// A weapon's parameters as the content files give them. Template objects are
// named (the vehicles build them from these names); an empty name means the
// configuration's default or none.
#include <string>

#include "core/game_types.h"
#include "core/min_max.h"

namespace game {

enum class BulletType {
    Cannon = 0,
    Flame = 1,
    Small = 2,
    Grenade = 3,
    Missile = 4,
    Lightning = 5,
    Laser = 6,
    Battery = 7
};

template <>
struct EnumNames<BulletType> {
    static constexpr std::array names = std::to_array<std::string_view>(
        {"Cannon", "Flame", "Small", "Grenade", "Missile", "Lightning", "Laser", "Battery"});
};

struct BulletDefinition {
    BulletType type = BulletType::Cannon;
    std::string shootAudioName;
    std::string shootStartAudioName;
    std::string shootEndAudioName;
    std::string particleEffectShoot;            // template name
    std::string particleEffectBulletHitGround;  // template name
    std::string particleEffectBulletHitTank;    // template name
    std::string projectileTemplate;             // template name
    float speed = 0;                            // launch speed, units/s
    float bulletGravityScale = 2;
    float recoil = 400;
    float hitForce = 25;
    float damageRange = 10;  // blast diameter-ish: the blast circle has radius damageRange / 2
    float perMissileTime = 0.25f;   // heat per projectile, s
    float angleRandomization = 15;  // degrees, +/-
    float explosionDelay = 1;       // s
    float warmupTime = 0;           // s
    float shootTime = 0.1f;         // s between small-bullet shots
    float targetVarianceMin = -0.025f;
    float targetVarianceMax = 0.025f;
    float maxDistance = 40;
    float maxTime = 3;  // heat limit, s
    bool preventSpriteRotation = false;
    float frequency = 6;  // homing wave, rad/s
    MinMaxFloat frequencyOverTimeFactor{0.001f, 0.02f};
    float amplitude = 2;
    MinMaxFloat amplitudeOverTimeFactor{0.001f, 0.02f};
    float maxSpeed = 30;
    float maxSeekAngle = 2;  // degrees per physics step
    float seekRadius = 5;
};

}  // namespace game
