#pragma once
// The platform's achievement and leaderboard ids of the game's achievements
// and leaderboards. Some achievement ids begin with a blank: the blank is part
// of the id as the platform knows it.
#include <array>
#include <string_view>

#include "core/game_types.h"

namespace game {

class TankAchievement {
  public:
    // Indexed by AchievementID; None has the empty id and is never reported.
    static constexpr std::array<std::string_view, 34> ids = {
        "",
        "GPGSIds.achievement_corporal",
        "GPGSIds.achievement_sergeant",
        "GPGSIds.achievement_2nd_lieutenant",
        "GPGSIds.achievement_1st_lieutenant",
        "GPGSIds.achievement_captain",
        "GPGSIds.achievement_major",
        "GPGSIds.achievement_lieutenant_colonel",
        "GPGSIds.achievement_colonel",
        "GPGSIds.achievement_brigadier_general",
        " GPGSIds.achievement_major_general",
        "GPGSIds.achievement_lieutenant_general",
        " GPGSIds.achievement_general",
        "AllArmor",
        "AllGun",
        "AllEngine",
        "AllOneTank",
        " GPGSIds.achievement_highscore_of_50",
        " GPGSIds.achievement_highscore_of_100",
        "GPGSIds.achievement_highscore_of_150",
        "GPGSIds.achievement_highscore_of_200",
        "GPGSIds.achievement_thunderhead",
        "GPGSIds.achievement_ravager",
        "GPGSIds.achievement_horde",
        "GPGSIds.achievement_stormrotor",
        "GPGSIds.achievement_shellback",
        "GPGSIds.achievement_skyburner",
        " GPGSIds.achievement_beamfang",
        "GPGSIds.achievement_novice_duelist",
        " GPGSIds.achievement_master_duelist",
        " GPGSIds.achievement_elite_duelist",
        " GPGSIds.achievement_novice_trooper",
        " GPGSIds.achievement_master_trooper",
        " GPGSIds.achievement_elite_trooper",
    };

    // "" for a value outside the table.
    static constexpr std::string_view GetAchievement(AchievementID id) {
        auto i = static_cast<size_t>(id);
        return i < ids.size() ? ids[i] : std::string_view{};
    }
};

class TankLeaderboard {
  public:
    // Indexed by LeaderboardID; each id is also the save key of the best score.
    static constexpr std::array<std::string_view, 7> ids = {
        "SolsticeSiege", "FrostFront", "Desert", "Jungle", "Moon", "BossRush", "Adventure",
    };

    // "" for a value outside the table.
    static constexpr std::string_view GetLeaderboard(LeaderboardID id) {
        auto i = static_cast<size_t>(id);
        return i < ids.size() ? ids[i] : std::string_view{};
    }
};

}  // namespace game
