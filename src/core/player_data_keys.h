#pragma once
// Save-store keys of the profile, built by the profile's fixed rules. Only the
// profile's own sources include this.
#include <string>
#include <string_view>

#include "core/game_types.h"
#include "core/tank.h"

namespace game::profilekeys {

inline constexpr std::string_view Coins = "coins";
inline constexpr std::string_view Gems = "gems";
inline constexpr std::string_view CoinsSpent = "coinsSpent";
inline constexpr std::string_view GemsSpent = "gemsSpent";

// A tank's key: its id followed by the suffix ("Cards", "Level", "_unlocked", ...).
inline std::string Tank(const game::Tank& tank, std::string_view suffix) {
    return tank.id + std::string(suffix);
}
inline std::string Skin(const game::Tank& tank, int skin) {
    return tank.id + "_skin" + std::to_string(skin) + "_unlocked";
}
// A key for an enumeration value: prefix followed by the member's name.
template <class E>
inline std::string Of(std::string_view prefix, E value) {
    return std::string(prefix) + std::string(EnumName(value));
}

}  // namespace game::profilekeys
