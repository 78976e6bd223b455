// The arena's opponents, drawn from the built-in list "EnemyData": distinct
// draws, a list shorter than the draw, a broken list, the request flag, and
// the shipped list itself.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "backend_fixture.h"
#include "core/arena_match_data.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/files.h"
#include "engine/log.h"
#include "ui/country_code.h"

namespace {

using game::BackendManager;
using game::PlayerDataManager;

// Builds one opponent with just three members, so the others keep their start values when the list
// is read. The name is pasted in unescaped and must hold no quote or backslash: Entry("a", 1)
// gives {"name":"a","tankId":"tank1","rating":1}.
std::string Entry(const std::string& name, int rating) {
    return R"({"name":")" + name + R"(","tankId":"tank1","rating":)" + std::to_string(rating) + "}";
}

// Points the assets directory at a temporary folder, so that each test can write its own list
// there and leave the shipped one untouched.
class ArenaOpponents : public testsupport::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Read before the path is redirected below; TearDown and the shipped-list test both need
        // the real directory.
        shipped_ = engine::Paths::AssetsDir();
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("treadfire-opponents-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "resources");
        engine::Paths::SetAssetsDir(dir_);
        PlayerDataManager::ResetRunState();
    }
    void TearDown() override {
        // The path goes back first, so it never names a folder that has already been removed.
        engine::Paths::SetAssetsDir(shipped_);
        std::filesystem::remove_all(dir_);
        PlayerDataManager::ResetRunState();
        BackendTest::TearDown();
    }
    // Replaces the whole list. The temporary stream closes at the end of the statement, so the
    // text is in the file before the next call reads it.
    void List(const std::string& text) {
        std::ofstream(dir_ / "resources" / "EnemyData.json") << text;
    }
    std::filesystem::path shipped_, dir_;
};

TEST_F(ArenaOpponents, ADrawIsDistinctAndTheRequestFlagClearsAfterward) {
    // Three entries for a draw of three: if one came up twice, another would be missing from the
    // set of names.
    List(R"({"arenaPayload":[)" + Entry("a", 1) + "," + Entry("b", 2) + "," + Entry("c", 3) + "]}");
    BackendManager::GetChallenges(800, 3);
    ASSERT_TRUE(PlayerDataManager::ArenaMultiMatchData);
    std::set<std::string> names;
    for (const auto& c : PlayerDataManager::ArenaMultiMatchData->arenaPayload) names.insert(c.name);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(BackendManager::IsRequestingChallenge);

    MakeClient();
    // Leaves only the next call's request to count. The opponent is still drawn from the list,
    // while the request is recorded beside it.
    routes.clear();
    BackendManager::GetChallenge(1500);
    ASSERT_TRUE(PlayerDataManager::ArenaMatchData);
    EXPECT_FALSE(BackendManager::IsRequestingChallenge);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0], "challenge");
    // The rating sent is capped: 1500 goes out as 999.
    EXPECT_EQ(bodies[0]["rating"], 999);
}

TEST_F(ArenaOpponents, AShortListIsDrawnAgainInsteadOfRunningDry) {
    // One entry must serve three draws, so the same opponent fills all three places.
    List(R"({"arenaPayload":[)" + Entry("only", 5) + "]}");
    BackendManager::GetChallenges(100, 3);
    ASSERT_TRUE(PlayerDataManager::ArenaMultiMatchData);
    ASSERT_EQ(PlayerDataManager::ArenaMultiMatchData->arenaPayload.size(), 3u);
    for (const auto& c : PlayerDataManager::ArenaMultiMatchData->arenaPayload)
        EXPECT_EQ(c.name, "only");
    EXPECT_FALSE(BackendManager::IsRequestingChallenge);
}

TEST_F(ArenaOpponents, ABrokenOrEmptyListGivesNoOpponentsAndALogLine) {
    // Gives the list's text, whether a match must come of it, and a fragment the log must contain.
    struct Case {
        const char* text;
        bool opponents;
        const char* logged;
    } cases[] = {
        {"{not json", false, "not a JSON object"},
        {R"({"arenaPayload":[]})", false, ""},
        {R"({"arenaPayload":"many"})", false, "does not fit"},
        // A member of the wrong type keeps its start value.
        {R"({"arenaPayload":[{"name":"x","tankLevel":"high","rating":7}]})", true, ""},
    };
    // The one case with an opponent comes last, so its match data cannot be taken for the result
    // of a failing case.
    for (const Case& c : cases) {
        List(c.text);
        engine::LogCapture log;
        BackendManager::GetChallenge(10);
        EXPECT_EQ(PlayerDataManager::ArenaMatchData.has_value(), c.opponents) << c.text;
        EXPECT_FALSE(BackendManager::IsRequestingChallenge) << c.text;
        // A case with no fragment leaves the log unchecked.
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.text;
        }
        if (c.opponents) {
            // The unreadable level stays at -1, and the rating after it is still read as 7.
            EXPECT_EQ(PlayerDataManager::ArenaMatchData->arenaPayload.tankLevel, -1);
            EXPECT_EQ(PlayerDataManager::ArenaMatchData->arenaPayload.rating, 7);
        }
    }
    // A missing file must end like a broken one: no opponents, and the flag cleared.
    std::filesystem::remove(dir_ / "resources" / "EnemyData.json");
    BackendManager::GetChallenges(10, 3);
    EXPECT_FALSE(PlayerDataManager::ArenaMultiMatchData);
    EXPECT_FALSE(BackendManager::IsRequestingChallenge);
}

// The shipped list: enough varied opponents, every one valid against the
// configuration, and no photo address to fetch.
TEST_F(ArenaOpponents, TheShippedListHoldsValidVariedOpponents) {
    // Undoes the redirection from SetUp, because the draw below reads through the assets path.
    engine::Paths::SetAssetsDir(shipped_);
    const game::ConfigLoadResult config = game::ConfigLoader::Load(shipped_ / "config");
    ASSERT_TRUE(config.ok());
    const game::Variables& vars = *config.variables;
    EXPECT_EQ(BackendManager::GetRandomAiData(100).size(), 100u);
    std::set<std::string> names, tanks, boosters, countries;
    std::set<int> bands;
    // Parses the file directly as well, so that every entry is checked and not just those a random
    // draw happens to pick.
    std::ifstream in(shipped_ / "resources" / "EnemyData.json");
    game::ArenaMultiMatchData data;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(game::wire::FromJsonText(text, data));
    ASSERT_GE(data.arenaPayload.size(), 20u);
    for (const auto& c : data.arenaPayload) {
        names.insert(c.name);
        EXPECT_TRUE(vars.IsValidTankId(c.tankId)) << c.name;
        tanks.insert(c.tankId);
        const game::Tank* tank = vars.GetTank(c.tankId);
        // Stops the test before the next line uses a null tank.
        ASSERT_NE(tank, nullptr);
        // The skin is an index, so a tank with four skins allows 3 at most.
        EXPECT_LT(c.skin, static_cast<int>(tank->tankSkins.size())) << c.name;
        EXPECT_GE(c.tankLevel, 1) << c.name;
        EXPECT_LE(c.tankLevel, vars.GetMaxTankUpgradeLevel(c.tankId)) << c.name;
        EXPECT_GE(c.boosterLevel, 0);
        EXPECT_LE(c.boosterLevel, 14);
        boosters.insert(c.boosterId);
        EXPECT_GE(game::CountryCodeIndex(c.countryCode), 0) << c.countryCode;
        countries.insert(c.countryCode);
        EXPECT_TRUE(c.facebookId.empty()) << c.name;
        EXPECT_LE(c.rating, vars.GetMaxTrophies());
        // A band is known by its upper trophy limit. Ratings in the same band add one value, so
        // the set reaches the number of bands only when each has an opponent.
        bands.insert(vars.GetRankStats(c.rating).maxTrophies);
    }
    // The sizes match only if no name occurs twice.
    EXPECT_EQ(names.size(), data.arenaPayload.size());
    EXPECT_GE(tanks.size(), 8u);
    EXPECT_GE(boosters.size(), 6u);
    EXPECT_GE(countries.size(), 20u);
    EXPECT_EQ(bands.size(), vars.rankStats.size()) << "every rank band has opponents";
}

}  // namespace
