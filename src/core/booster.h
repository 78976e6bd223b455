#pragma once
// A booster: its configuration, and the player's state that the profile fills
// into a fresh copy (changing a copy stores nothing).
#include <string>

#include "core/collectible.h"

namespace game {

struct Booster : Collectible {
    // Configuration.
    BoosterGameplayType type = BoosterGameplayType::None;
    BoosterGameplayActivation activationType = BoosterGameplayActivation::Active;
    std::string tankName;
    std::string inGameIcon;  // sprite name
    float minValue = 0;
    float maxValue = 0;

    // Player state.
    bool MaxLevel = false;
    int Level = 0;
    int Count = 0;
    int NextLevelCount = 0;
    int ThisLevelCount = 0;
    int MaxCount = 0;

    bool HasMaxCount() const { return Count == MaxCount; }

    // Strength: minValue to maxValue over levels 0 to 14 (clamped).
    float GetValue() const;
};

}  // namespace game
