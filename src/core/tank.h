#pragma once
// A player's tank as the configuration describes it: its stat progression,
// weapon, mass and skins. The player's own cards and level live in the profile.
#include <string>
#include <vector>

#include "core/bullet_definition.h"
#include "core/collectible.h"

namespace game {

// Level-dependent stats: level 0 at minStep, the top level at maxStep.
struct TankProgression {
    struct Stats {
        float damage = 0;
        float reloadTime = 0;  // s
        float health = 0;
        float acceleration = 0;  // drive speed gained per second
        float maxSpeed = 0;      // wheel motor speed (deg/s); walkers and helicopters: units/s
        float brake = 0;         // drive speed lost per second when no input
        float dps = 0;           // shown in the garage only
    };
    Stats minStep;
    Stats maxStep;

    // Every stat blended from minStep to maxStep at level / maxLevel (clamped to
    // [0, 1]). A maxLevel of 0 or below counts as "at the top" for any level above 0.
    Stats GetStep(int level, int maxLevel) const;
};

// Level-up costs of one rarity; entry n is the step from level n to n + 1.
struct TankRarityProgression {
    Rarity rarity = Rarity::Lite;
    std::vector<int> levelUpCostCards;
    std::vector<int> levelUpCostCoins;
    float cardGemValue = 0;
};

struct TankSkin {
    std::string name;  // translation term
    int price = 0;     // coins
    // Sprite names of the skin's parts.
    std::string uiPreview, gun, gunRecoil, turret, chassisLower, chassisTop, cogwheel, smallWheel,
        wheel, suspension;
};

struct Tank : Collectible {
    PlayerTankType type = PlayerTankType::Viper;
    TankProgression progression;
    std::string vehicleTemplate;  // template name
    BulletDefinition bullet;
    float tankMass = 2.96f;
    std::vector<TankSkin> tankSkins;

    Tank() { cardType = CardType::TankCard; }

    TankProgression::Stats GetProgression(int level, int maxLevel) const {
        return progression.GetStep(level, maxLevel);
    }
    // The stats at the player's level of this tank, over 14 levels; the caller
    // passes the level it read from the profile.
    TankProgression::Stats GetMaxProgression(int playerLevel) const {
        return progression.GetStep(playerLevel, 14);
    }
};

}  // namespace game
