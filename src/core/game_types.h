/*
 * Fixes the numbers of the shared enumerations and maps values to member names and back at compile
 * time or at run time. Each enumeration has a name array indexed by value: EnumName looks a value
 * up in it, and ParseEnum searches it and turns the index found back into a value. This holds only
 * while the values run from 0 without gaps and the names stand in the same order. The compiler
 * does not compare the two lists, so a new member needs its name added at the same position.
 */
#pragma once
// The small enumerations every subsystem shares, with the member names the
// content files and save keys use. `EnumNames<E>::names[value]` is the member
// name; ParseEnum reads one back (exact, case-sensitive).
#include <array>
#include <optional>
#include <string_view>

namespace game {

enum class GameMode {
    Adventure = 0,
    Arena = 1,
    Arena2v2 = 2,
    BossRush = 3,
    Classic = 4,
    Event = 5,
    // One past the last mode, and the mode held by a default GameModeTraits. It has a name as
    // well, so ParseEnum answers it for "Count" instead of nullopt.
    Count = 6
};
enum class CurrencyType { Coins = 0, Gems = 1 };
enum class Rarity { Lite = 0, Common = 1, Rare = 2, Epic = 3 };
enum class RewardType {
    Coin = 0,
    Gem = 1,
    Chest = 2,
    TankCard = 3,
    BoosterCard = 4,
    GoldStar = 5,
    SilverStar = 6
};
enum class PlayerTankType {
    Viper = 0,
    Jester = 1,
    Colossus = 2,
    Falcon = 3,
    Wraith = 4,
    Marlin = 5,
    Volta = 6,
    Bison = 7,
    Crawler = 8,
    Golem = 9
};
enum class BoosterGameplayType {
    // Being 0, this is also what a value-initialized BoosterGameplayType holds.
    None = 0,
    Airstrike = 1,
    RepairKit = 2,
    CircleSaw = 3,
    Shockwave = 4,
    Mine = 5,
    ForceField = 6,
    Napalm = 7
};
enum class BoosterGameplayActivation { Active = 0, Passive = 1 };
// Numbered independently of GameMode, where Adventure is 0 and not 1, so convert by an explicit
// choice and never by a cast.
enum class ChestProgressionType { Pvp = 0, Adventure = 1 };
enum class LeaderboardID {
    SolsticeSiege = 0,
    FrostFront = 1,
    Desert = 2,
    Jungle = 3,
    Moon = 4,
    BossRush = 5,
    Adventure = 6
};
// The numbers differ from RewardType for the same things: TankCard is 1 here and 3 there, Coins is
// 2 here while Coin is 0 there. A cast between the two would pick the wrong kind.
enum class CardType { BoosterCard = 0, TankCard = 1, Coins = 2, Gems = 3 };
enum class HatType { Normal = 0, Space = 1 };

// Platform achievements by number; the id strings live with the social service.
enum class AchievementID {
    // Only this member has a written number; the rest count up from it, so Corporal is 1 and
    // Highscore50 is 17. Inserting a member in the middle renumbers all that follow.
    None = 0,
    Corporal,
    Sergeant,
    SecondLieutenant,
    FirstLieutenant,
    Captain,
    Major,
    LieutenantColonel,
    Colonel,
    BrigadierGeneral,
    MajorGeneral,
    LieutenantGeneral,
    General,
    AllArmor,
    AllGun,
    AllEngine,
    AllOneTank,
    Highscore50,
    Highscore100,
    Highscore150,
    Highscore200,
    BossThunderhead,
    BossRavager,
    BossHorde,
    BossStormrotor,
    BossShellback,
    BossSkyburner,
    BossLaser,
    NoviceDuelist,
    MasterDuelist,
    EliteDuelist,
    NoviceTrooper,
    MasterTrooper,
    EliteTrooper
};

// Kept equal to the number of Rarity members by hand; nothing derives it from the enumeration.
inline constexpr int kRarityCount = 4;

// Left undefined on purpose of the lookup below: using EnumName or ParseEnum with an enumeration
// that has no table fails to compile.
template <class E>
struct EnumNames;

// The array takes its length from the names passed in, so no count has to be maintained. The views
// point at string literals and stay valid for the whole run.
#define TF_ENUM_NAMES(E, ...)                                                               \
    template <>                                                                             \
    struct EnumNames<E> {                                                                   \
        static constexpr std::array names = std::to_array<std::string_view>({__VA_ARGS__}); \
    };

TF_ENUM_NAMES(GameMode, "Adventure", "Arena", "Arena2v2", "BossRush", "Classic", "Event", "Count")
TF_ENUM_NAMES(CurrencyType, "Coins", "Gems")
TF_ENUM_NAMES(Rarity, "Lite", "Common", "Rare", "Epic")
TF_ENUM_NAMES(RewardType, "Coin", "Gem", "Chest", "TankCard", "BoosterCard", "GoldStar",
              "SilverStar")
TF_ENUM_NAMES(PlayerTankType, "Viper", "Jester", "Colossus", "Falcon", "Wraith", "Marlin", "Volta",
              "Bison", "Crawler", "Golem")
TF_ENUM_NAMES(BoosterGameplayType, "None", "Airstrike", "RepairKit", "CircleSaw", "Shockwave",
              "Mine", "ForceField", "Napalm")
TF_ENUM_NAMES(BoosterGameplayActivation, "Active", "Passive")
TF_ENUM_NAMES(ChestProgressionType, "Pvp", "Adventure")
TF_ENUM_NAMES(LeaderboardID, "SolsticeSiege", "FrostFront", "Desert", "Jungle", "Moon", "BossRush",
              "Adventure")
TF_ENUM_NAMES(CardType, "BoosterCard", "TankCard", "Coins", "Gems")
TF_ENUM_NAMES(HatType, "Normal", "Space")
TF_ENUM_NAMES(AchievementID, "None", "Corporal", "Sergeant", "SecondLieutenant", "FirstLieutenant",
              "Captain", "Major", "LieutenantColonel", "Colonel", "BrigadierGeneral",
              "MajorGeneral", "LieutenantGeneral", "General", "AllArmor", "AllGun", "AllEngine",
              "AllOneTank", "Highscore50", "Highscore100", "Highscore150", "Highscore200",
              "BossThunderhead", "BossRavager", "BossHorde", "BossStormrotor", "BossShellback",
              "BossSkyburner", "BossLaser", "NoviceDuelist", "MasterDuelist", "EliteDuelist",
              "NoviceTrooper", "MasterTrooper", "EliteTrooper")

#undef TF_ENUM_NAMES

// Member name of a value; "" for a value outside the enumeration.
template <class E>
constexpr std::string_view EnumName(E value) {
    // A negative value becomes a huge size_t, so the single comparison below catches values
    // outside either end.
    auto i = static_cast<size_t>(value);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view{};
}

template <class E>
constexpr std::optional<E> ParseEnum(std::string_view name) {
    // The index is the value: "Arena2v2" is found at 2 and becomes GameMode::Arena2v2. No table
    // holds an empty name, so the "" that EnumName gives for an unknown value parses to nullopt.
    for (size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        if (EnumNames<E>::names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace game
