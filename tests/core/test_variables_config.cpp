// The loader and validator: the shipped data passes, and each kind of broken
// field is reported with its file and path.
#include <functional>

#include <gtest/gtest.h>

#include "config_fixture.h"
#include "engine/files.h"

namespace game {
namespace {

using testing::Shipped;
using testing::ShippedConfig;

TEST(ConfigLoader, ShippedDataPasses) {
    const auto& r = ShippedConfig();
    // Each error is listed before the assertion ends the test, so a broken file shows all its
    // faults at once. The assertion also guards the dereference below it.
    for (const auto& e : r.errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(r.ok());
    const Variables& v = *r.variables;
    // Exact counts: adding a tank, booster or chest reward to the data means changing these too.
    EXPECT_EQ(v.tanks.size(), 10u);
    EXPECT_EQ(v.boosters.size(), 7u);
    EXPECT_GE(v.levels.size(), 5u);
    EXPECT_EQ(v.chestRewards.size(), 4u);
    // Defaults the files leave alone survive loading.
    EXPECT_FLOAT_EQ(v.tanks[0].tankMass, 2.96f);
}

TEST(ConfigLoader, ShippedDataCoversTheGame) {
    const Variables& v = Shipped();
    std::set<BulletType> kinds;
    for (size_t i = 0; i < v.tanks.size(); ++i) {
        // A tank's id must match its place in the list, so reordering the file breaks the ids.
        EXPECT_EQ(v.tanks[i].id, "tank" + std::to_string(i));
        kinds.insert(v.tanks[i].bullet.type);
    }
    EXPECT_EQ(kinds.size(), 8u) << "every weapon kind is some tank's";
    std::set<Rarity> rarities;
    for (const auto& t : v.tanks) rarities.insert(t.rarity);
    EXPECT_EQ(rarities.size(), 4u);
    // Gathers the achievement of every enemy, ordinary ones included, so the test asks whether
    // each boss is present and does not compare the size of the set.
    std::set<AchievementID> bosses;
    for (const auto& e : v.enemies) bosses.insert(e.achievement);
    for (auto a :
         {AchievementID::BossThunderhead, AchievementID::BossRavager, AchievementID::BossHorde,
          AchievementID::BossStormrotor, AchievementID::BossShellback, AchievementID::BossSkyburner,
          AchievementID::BossLaser})
        EXPECT_TRUE(bosses.count(a)) << EnumName(a);
    // The first five levels must stand in the order of their leaderboard values.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<int>(v.levels[i].leaderboard), i);
    EXPECT_EQ(v.tanks[8].bullet.type, BulletType::Grenade);
    EXPECT_EQ(v.tanks[9].bullet.type, BulletType::Battery) << "the mech carries the rocket rack";
}

// One way to break the shipped data: breakIt damages a copy, and file and path say where the
// validator must place the blame.
struct BrokenCase {
    const char* what;
    std::function<void(Variables&)> breakIt;
    const char* file;
    const char* path;
};

class ValidatorRejects : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ValidatorRejects, NamingTheField) {
    // A copy, because the shipped data is shared by the tests and must stay whole.
    Variables v = Shipped();
    GetParam().breakIt(v);
    auto errors = ConfigLoader::Validate(v, ShippedConfig().references);
    bool found = false;
    std::string all;
    for (const auto& e : errors) {
        all += e.ToString() + "\n";
        // Both must match exactly. Further errors are allowed, since one broken field can upset
        // others; they are gathered in `all` for the failure message.
        if (e.file == GetParam().file && e.path == GetParam().path) found = true;
    }
    EXPECT_TRUE(found) << GetParam().what << ": expected " << GetParam().file << ": "
                       << GetParam().path << "; got:\n"
                       << all;
}

// The indexes rest on the shipped data, so reordering the config files can break a case although
// the validator is right. Where two values disagree, the table fixes which one is blamed: for a
// booster type given twice the second entry, for rank bands or thresholds that do not rise the
// later one. Many of the zeros are put into caps and factors, where the rule is that the value may
// not be zero.
const BrokenCase kBroken[] = {
    {"empty drawn-from table", [](Variables& v) { v.levels[0].spawnRegions.clear(); },
     "levels.json", "levels[0].spawnRegions"},
    {"empty boss list", [](Variables& v) { v.levels[2].bosses.clear(); }, "levels.json",
     "levels[2].bosses"},
    {"no shots", [](Variables& v) { v.enemies[3].shots.clear(); }, "enemies.json",
     "enemies[3].shots"},
    {"empty booster table", [](Variables& v) { v.boosters.clear(); }, "boosters.json", "boosters"},
    {"zero days divisor", [](Variables& v) { v.chestNewTankOfflineDaysFactor = 0; }, "chests.json",
     "chestNewTankOfflineDaysFactor"},
    {"zero hp cap", [](Variables& v) { v.tankDeathForceHpFactorHpCap = 0; }, "variables.json",
     "tankDeathForceHpFactorHpCap"},
    {"zero spawn cap", [](Variables& v) { v.levels[1].spawnDistanceCurveCap = 0; }, "levels.json",
     "levels[1].spawnDistanceCurveCap"},
    {"zero group cap", [](Variables& v) { v.levels[4].extraTankProbabilityDistanceCap = 0; },
     "levels.json", "levels[4].extraTankProbabilityDistanceCap"},
    {"zero coin value", [](Variables& v) { v.tanks[5].coinValue = 0; }, "tanks.json",
     "tanks[5].coinValue"},
    {"zero luck divisor", [](Variables& v) { v.chestNewTankFactors[1].maxValue = 0; },
     "chests.json", "chestNewTankFactors[1].maxValue"},
    {"no fall-off stretch", [](Variables& v) { v.maxDamageDistance = v.damageScaleDownDistance; },
     "variables.json", "maxDamageDistance"},
    {"missing rarity table",
     [](Variables& v) {
         // Epic is removed from the table, but the error belongs to a tank that still uses it. The
         // case needs tanks[4] to be Epic.
         std::erase_if(v.tankRarityProgression, [](auto& p) { return p.rarity == Rarity::Epic; });
     },
     "tanks.json", "tanks[4].rarity"},
    {"chest rarity without settings",
     [](Variables& v) {
         // The same pattern as above: the chest that asks for the rarity is blamed, not the list
         // that lacks it.
         std::erase_if(v.chestRewards, [](auto& s) { return s.rarity == Rarity::Lite; });
     },
     "chests.json", "chests[0].rarity"},
    {"pool without Common row",
     [](Variables& v) { v.chestRewards[2].tankCardPool[0].rarity = Rarity::Rare; }, "chests.json",
     "chestRewards[2].tankCardPool[0].rarity"},
    {"curve with no keys", [](Variables& v) { v.damageRangeCurve = engine::AnimationCurve(); },
     "variables.json", "damageRangeCurve"},
    {"level curve with no keys", [](Variables& v) { v.levels[3].extraTankProbabilityCurve = {}; },
     "levels.json", "levels[3].extraTankProbabilityCurve"},
    {"unknown tank in garage order", [](Variables& v) { v.tankOrder[4] = 42; }, "tanks.json",
     "tankOrder[4]"},
    {"unknown enemy type",
     [](Variables& v) { v.levels[0].spawnRegions[1].enemyProbabilities[0].enemyIndex = 99; },
     "levels.json", "levels[0].spawnRegions[1].enemyProbabilities[0].enemyIndex"},
    {"unknown boss", [](Variables& v) { v.bossSpawnOrder[2] = -1; }, "enemies.json",
     "bossSpawnOrder[2]"},
    {"unknown sprite", [](Variables& v) { v.tanks[2].tankSkins[1].turret = "nope"; }, "tanks.json",
     "tanks[2].tankSkins[1].turret"},
    {"unknown template", [](Variables& v) { v.enemies[0].vehicleTemplate = "ghost"; },
     "enemies.json", "enemies[0].vehicleTemplate"},
    {"missing template", [](Variables& v) { v.tanks[0].bullet.projectileTemplate.clear(); },
     "tanks.json", "tanks[0].bullet.projectileTemplate"},
    {"booster type twice", [](Variables& v) { v.boosters[1].type = v.boosters[0].type; },
     "boosters.json", "boosters[1].type"},
    {"booster thresholds fall", [](Variables& v) { v.boosterCardsPerLevelUp[5] = 2; },
     "boosters.json", "boosterCardsPerLevelUp[5]"},
    {"rank bands not rising",
     [](Variables& v) { v.rankStats[2].maxTrophies = v.rankStats[1].maxTrophies; },
     "variables.json", "rankStats[2].maxTrophies"},
    {"one rank band", [](Variables& v) { v.rankStats.resize(1); }, "variables.json", "rankStats"},
    {"six calendar days", [](Variables& v) { v.dailyBonusAmounts.pop_back(); }, "variables.json",
     "dailyBonusAmounts"},
    {"sin hill to a fractional power",
     [](Variables& v) {
         // A sine goes below zero, and a negative number to a fractional power is not a number.
         // The mode is set as well as the power, so the case does not depend on the shipped hill.
         v.levels[0].hills[2].mode = Variables::Hill::Mode::Sin;
         v.levels[0].hills[2].pow = 1.5f;
     },
     "levels.json", "levels[0].hills[2].pow"},
    {"fewer than three skins", [](Variables& v) { v.tanks[7].tankSkins.pop_back(); }, "tanks.json",
     "tanks[7].tankSkins"},
    {"tank out of type order", [](Variables& v) { std::swap(v.tanks[1], v.tanks[2]); },
     "tanks.json", "tanks[1].type"},
    {"no heat limit", [](Variables& v) { v.tanks[9].bullet.maxTime = 0; }, "tanks.json",
     "tanks[9].bullet.maxTime"},
    {"flat ground band", [](Variables& v) { v.arenaGenerationSettings.groundHeight = 0; },
     "levels.json", "arenaGenerationSettings.groundHeight"},
    {"progress chest not configured", [](Variables& v) { v.chestProgression.clear(); },
     "chests.json", "chestProgression"},
};

// Test names may hold only letters, digits and underscores, so the index is used and not `what`,
// which has spaces. A new entry in the middle of the table renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EachKind, ValidatorRejects, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Loads the complete shipped set with one document edited in memory; nothing on disk changes.
// `file` must be one of the loader's names, otherwise the edit never runs and the data loads as
// shipped.
ConfigLoadResult LoadWith(const std::string& file,
                          const std::function<void(nlohmann::json&)>& edit) {
    std::vector<std::pair<std::string, nlohmann::json>> docs;
    auto dir = engine::Paths::SourceDir() / "assets" / "config";
    for (const auto& name : ConfigLoader::FileNames()) {
        // The last two arguments make a syntax error throw and let the files contain comments. The
        // read result is dereferenced unchecked, so each named file has to exist.
        auto doc = nlohmann::json::parse(*engine::Files::Read(dir / name), nullptr, true, true);
        if (name == file) edit(doc);
        docs.emplace_back(name, std::move(doc));
    }
    return ConfigLoader::LoadFromDocuments(docs);
}

// Compares the whole file name and the whole path, so an error reported on a parent field does not
// count.
bool HasError(const ConfigLoadResult& r, const std::string& file, const std::string& path) {
    for (const auto& e : r.errors)
        if (e.file == file && e.path == path) return true;
    return false;
}

TEST(ConfigLoader, ReportsMalformedFieldsByPath) {
    struct Case {
        const char* file;
        std::function<void(nlohmann::json&)> edit;
        const char* path;
    };
    // These faults appear while reading, before there are values to validate: a wrong type, an
    // unknown enum name, a number such as 1e300 that no float can hold, and misspelt keys. A
    // misspelt key has to be an error, because otherwise the field would quietly keep its default.
    const Case cases[] = {
        {"tanks.json", [](auto& d) { d["tanks"][3]["coinValue"] = "sixty"; }, "tanks[3].coinValue"},
        {"tanks.json", [](auto& d) { d["tanks"][3]["rarity"] = "Legendary"; }, "tanks[3].rarity"},
        {"tanks.json", [](auto& d) { d["tanks"][1]["bulet"] = nlohmann::json::object(); },
         "tanks[1].bulet"},
        {"levels.json", [](auto& d) { d["levels"][0]["gravity"] = 1e300; }, "levels[0].gravity"},
        {"chests.json", [](auto& d) { d["chestRewards"][0]["coinCount"] = 5; },
         "chestRewards[0].coinCount"},
        {"variables.json", [](auto& d) { d["damageRangeCurve"] = nlohmann::json::array(); },
         "damageRangeCurve"},
        // Given twice: the second file that holds it is blamed.
        {"variables.json", [](auto& d) { d["tanks"] = nlohmann::json::array(); }, "tanks"},
        {"variables.json", [](auto& d) { d["screenWidht"] = 3; }, "screenWidht"},
    };
    for (const auto& c : cases) {
        auto r = LoadWith(c.file, c.edit);
        EXPECT_FALSE(r.ok()) << c.path;
        // In the "tanks" case the edited file is not the one blamed: the extra key goes into
        // variables.json, while the error is expected on tanks.json, which holds it too.
        std::string blamed = std::string(c.path) == "tanks" ? "tanks.json" : c.file;
        EXPECT_TRUE(HasError(r, blamed, c.path)) << blamed << ": " << c.path;
    }
}

TEST(ConfigLoader, MissingFolderRefusesToStart) {
    auto r = ConfigLoader::Load("/nonexistent/treadfire-config");
    EXPECT_FALSE(r.ok());
    // One error for each file: the loader goes on after the first missing one, so the report is
    // complete.
    EXPECT_EQ(r.errors.size(), ConfigLoader::FileNames().size());
}

}  // namespace
}  // namespace game
