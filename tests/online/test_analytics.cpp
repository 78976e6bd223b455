/*
 * Checks what the analytics reporters send, first at the sink and then in the file on disk. The
 * first tests put in a sink that turns each event into one line of text, so names, parameter
 * order, types and values are compared in a single string. Others use a sink that throws, or none,
 * to show that reporting cannot disturb the game. The JSON lines tests keep the sink the engine
 * starts with and read back what it wrote to the data folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform/analytics.h"
#include "online/tank_analytics.h"
#include "support/engine_fixture.h"

namespace {

using engine::AnalyticsParams;
using game::TankAnalytics;

// Each event as NAME{Key:type=value,...}: i int, f float, b bool, s text, e enum.
std::string Render(std::string_view name, const AnalyticsParams& params) {
    std::string out(name);
    out += "{";
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) out += ",";
        first = false;
        out += key + ":";
        // get_if gives null unless the value holds that very type, so one of these branches writes
        // the value. The letter keeps a text "3" apart from the number 3: StageCleared sends its
        // stage as s=3 but its score as i=420.
        if (auto* i = std::get_if<int>(&value)) out += "i=" + std::to_string(*i);
        // fmt writes the shortest form, 62.5, where std::to_string would give 62.500000.
        if (auto* f = std::get_if<float>(&value)) out += "f=" + fmt::format("{}", *f);
        if (auto* b = std::get_if<bool>(&value)) out += *b ? "b=true" : "b=false";
        if (auto* s = std::get_if<std::string>(&value)) out += "s=" + *s;
        if (auto* e = std::get_if<engine::AnalyticsEnum>(&value))
            out += "e=" + e->name + "/" + std::to_string(e->value);
    }
    return out + "}";
}

// Renders at once and keeps only the text, so nothing has to outlive the LogEvent call.
class RecordingSink : public engine::AnalyticsSink {
  public:
    explicit RecordingSink(std::vector<std::string>& out) : out_(out) {}
    void LogEvent(std::string_view name, const AnalyticsParams& params) override {
        out_.push_back(Render(name, params));
    }

  private:
    // Refers to the fixture's vector, because the sink itself is owned by Analytics once it is
    // set.
    std::vector<std::string>& out_;
};

class AnalyticsTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Analytics::SetSink(std::make_unique<RecordingSink>(events));
        // Fixed balances for the reporters that add what is left after a purchase: 37 for gems and
        // 1500 for any other currency. They come back in the expected lines as RemainingGems and
        // RemainingCoins.
        TankAnalytics::currencyBalance = [](game::CurrencyType c) {
            return c == game::CurrencyType::Gems ? 37 : 1500;
        };
    }
    void TearDown() override {
        // The hook is static and would otherwise stay set for the tests that follow.
        TankAnalytics::currencyBalance = nullptr;
        EngineTest::TearDown();
    }
    // Hands over the events so far and leaves the list empty, so each check sees only what was
    // reported since the last one. The vector object stays the same, which keeps the sink's
    // reference good.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

TEST_F(AnalyticsTest, ReportersNamesAndParameterOrders) {
    // The name and the id differ on purpose: LeveledUpTank must report the name, and a mixed-up
    // field would show.
    game::Tank tank;
    tank.id = "tank4";
    tank.name = "TankNameVolta";
    struct Row {
        std::function<void()> report;
        const char* expected;
    };
    // Each row pairs one call with the exact line it must produce. Argument order and parameter
    // order are not always the same: PlayerGotKilled takes killer, tank, level, stage, score and
    // coins, but sends score and coins right after the killer. Event names can differ from the
    // method's too, as with "Game Session Length".
    const Row rows[] = {
        {[] { TankAnalytics::BoughtChest(game::Rarity::Rare); }, "BoughtChest{Chest:e=Rare/2}"},
        {[] { TankAnalytics::BoughtWithPremiumCurrency("chest", "Epic", 120); },
         "BoughtWithPremiumCurrency{ProductType:s=chest,Product:s=Epic,Price:i=120,RemainingGems:i="
         "37}"},
        {[] { TankAnalytics::BoughtGems("gems_500", 500); },
         "BoughtGems{Product:s=gems_500,Gems:i=500}"},
        {[] { TankAnalytics::BoughtDoubleSubscription("Shop"); },
         "BoughtSubscription{Product:s=DoubleChest30,From:s=Shop}"},
        {[] { TankAnalytics::StageCleared("Desert", 3, 420, "Viper"); },
         "StageCleared{Level:s=Desert,Stage:s=3,Score:i=420,Tank:s=Viper}"},
        {[] { TankAnalytics::ReviveDeclined(); }, "ReviveDeclined{}"},
        {[] { TankAnalytics::DailyReward(7, 20); }, "DailyReward{Day:i=7,Gems:i=20}"},
        {[] { TankAnalytics::BoosterUsed("mine"); }, "BoosterUsed{Booster:s=mine}"},
        {[] { TankAnalytics::BoosterCardsRewarded("mine", 3); },
         "BoosterCardsRewarded{Booster:s=mine,Count:i=3}"},
        {[] { TankAnalytics::TankCardsRewarded("tank2", 5); },
         "TankCardsRewarded{Tank:s=tank2,Count:i=5}"},
        {[] { TankAnalytics::BoughtWithSoftCurrency("level", "level3", 900); },
         "BoughtWithSoftCurrency{ProductType:s=level,Product:s=level3,Price:i=900,RemainingCoins:i="
         "1500}"},
        {[] { TankAnalytics::BoughtWithVideoAd("Upgrade mine"); },
         "BoughtWithVideoAd{Product:s=Upgrade mine,RemainingCoins:i=1500}"},
        {[] { TankAnalytics::InterstitialShown(); }, "InterstitialShown{}"},
        {[] { TankAnalytics::BoughtCoins("bundle1", 5000); },
         "BoughtCoins{Product:s=bundle1,Coins:i=5000}"},
        {[] { TankAnalytics::DeclinedBundle("bundle1", "tank9"); },
         "DeclinedBundle{Product:s=bundle1,Tank:s=tank9}"},
        {[&] { TankAnalytics::LeveledUpTank(tank, 4); },
         "LeveledUpTank{Tank:s=TankNameVolta,Level:i=4}"},
        {[] { TankAnalytics::PlayerPromotion("Captain"); }, "Promotion{Rank:s=Captain}"},
        {[] { TankAnalytics::PlayerGotKilled("Boss", "Viper", "Moon", 2, 300, 45); },
         "PlayerGotKilled{Killer:s=Boss,Score:i=300,Coins:i=45,TankUsed:s=Viper,Level:s=Moon,Stage:"
         "s=2}"},
        {[] { TankAnalytics::Play("Jungle", "Viper"); },
         "Play{Level:s=Jungle,SelectedTank:s=Viper}"},
        {[] { TankAnalytics::ReportGameSessionLength(62.5f); },
         "Game Session Length{Length:f=62.5}"},
        {[] { TankAnalytics::ShareButtonClicked("Leaderboard"); },
         "ShareClicked{From:s=Leaderboard}"},
        {[] { TankAnalytics::EventRunStarted(false); }, "EventRunStarted{BoughtWithGems:b=false}"},
        {[] { TankAnalytics::EventRunEnded(9, 3); }, "EventRunFinished{Wins:i=9,Losses:i=3}"},
        {[] { TankAnalytics::EventMatchEnded(game::MatchResult::Loss); },
         "EventMatchEnded{Result:s=Loss}"},
        {[] { TankAnalytics::EventWinCountReached(12); }, "EventWins{Count:s=12}"},
        {[] { TankAnalytics::PrivacyPolicyShown(); }, "FirstTime{Progress:s=PrivacyPolicySeen}"},
        {[] { TankAnalytics::PrivacyPolicyAgreed(); },
         "FirstTime{Progress:s=PrivacyPolicyAccepted}"},
        {[] { TankAnalytics::CloudRestoreLoaded(); }, "FirstTime{Progress:s=CloudLoaded}"},
        {[] { TankAnalytics::FirstLevelDied(); }, "FirstTime{Progress:s=Died}"},
        {[] { TankAnalytics::FirstLevelRevived(); }, "FirstTime{Progress:s=Revived}"},
        {[] { TankAnalytics::FirstLevelBossStarted(); }, "FirstTime{Progress:s=BossStarted}"},
        {[] { TankAnalytics::FirstLevelResigned(); }, "FirstTime{Progress:s=ResignedToMain}"},
        {[] { TankAnalytics::CrossPromoDownloadPressed("X"); },
         "CrossPromoDownloadPressed{Name:s=X}"},
        {[] { TankAnalytics::CrossPromoTrailerPressed("X"); },
         "CrossPromoTrailerPressed{Name:s=X}"},
        {[] { TankAnalytics::CrossPromoShown(); }, "CrossPromoShown{}"},
        {[] { TankAnalytics::CrossPromoClicked(); }, "CrossPromoClicked{}"},
        {[] { TankAnalytics::InterstitialClicked(); }, "InterstitialClicked{}"},
        {[] { TankAnalytics::InvalidPurchase(); }, "InvalidPurchase{}"},
        {[] { TankAnalytics::AppStartReason("push"); }, "AppStartReason{Reason:s=push}"},
        {[] { TankAnalytics::FacebookConnected("Settings"); },
         "FacebookConnected{From:s=Settings}"},
        {[] { TankAnalytics::FacebookDiscconnected(); }, "FacebookDisconnected{}"},
    };
    for (const auto& row : rows) {
        row.report();
        auto got = Take();
        // Exactly one event per reporter. This has to hold before got[0] is read, and the message
        // names the row that failed.
        ASSERT_EQ(got.size(), 1u) << row.expected;
        EXPECT_EQ(got[0], row.expected);
    }
}

TEST_F(AnalyticsTest, CompositeReporters) {
    // One purchase gives three events in a fixed order: the bundle itself, then its 300 gems and
    // its 10000 coins as if each had been bought under the bundle's product name.
    TankAnalytics::BoughtBundle("bundle2", "tank7", 300, 10000);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "BoughtBundle{Product:s=bundle2,Tank:s=tank7,Gems:i=300,Coins:i=10000}",
                          "BoughtGems{Product:s=bundle2,Gems:i=300}",
                          "BoughtCoins{Product:s=bundle2,Coins:i=10000}"}));

    TankAnalytics::BoughtNoAdsOffer(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"BoughtNoAds{FirstPurchase:b=true}",
                                                "BoughtGems{Product:s=noAds,Gems:i=20}"}));

    game::Tank tank;
    tank.id = "tank3";
    tank.name = "TankNameJester";
    TankAnalytics::BoughtDailyOffer(tank, 6, 240, 2, game::CurrencyType::Gems);
    // The two events name the tank differently: the offer carries its name, TankNameJester, and
    // the card reward its id, tank3.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "BoughtDailyOffer{Product:s=tankCards,Tank:s=TankNameJester,Amount:i=6,"
                          "Price:i=240,Currency:s=Gems,Level:i=2}",
                          "TankCardsRewarded{Tank:s=tank3,Count:i=6}"}));

    TankAnalytics::FirstLevelBossDefeated();
    TankAnalytics::FirstLevelFinished();
    EXPECT_EQ(Take(), (std::vector<std::string>{"FirstTime{Progress:s=BossDefeated}",
                                                "FirstTime{Progress:s=LevelFinished}"}));
}

// These reporters can be called like the others, but none of them may reach the sink.
TEST_F(AnalyticsTest, SilentReportersSendNothing) {
    TankAnalytics::BoosterUpgraded("mine", 4);
    TankAnalytics::PvpMatchEnded(game::GameMode::Arena, game::MatchResult::Win);
    TankAnalytics::PvpRewardedCoins(40);
    TankAnalytics::SetHighestStagePlayed("Moon", 3);
    TankAnalytics::SetSelectedTank("Viper");
    TankAnalytics::SetSolsticeHighestStage(2);
    TankAnalytics::NewAttributionEvent(TankAnalytics::AttributionEvent::RatingReached, 1000);
    EXPECT_TRUE(events.empty());
}

TEST_F(AnalyticsTest, AFailingSinkNeverReachesTheCaller) {
    struct Throwing : engine::AnalyticsSink {
        void LogEvent(std::string_view, const AnalyticsParams&) override {
            throw std::runtime_error("disk on fire");
        }
    };
    engine::Analytics::SetSink(std::make_unique<Throwing>());
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a hook that returns a number.
    TankAnalytics::currencyBalance = [](game::CurrencyType) -> int {
        throw std::runtime_error("no profile");
    };
    engine::LogCapture log;
    // A bundle with gems and coins sends several events, so the sink fails more than once. The
    // count below still allows a single log line for it. The second call also meets the throwing
    // balance hook.
    EXPECT_NO_THROW(TankAnalytics::BoughtBundle("b", "t", 1, 2));
    EXPECT_NO_THROW(TankAnalytics::BoughtWithPremiumCurrency("chest", "Rare", 3));
    EXPECT_EQ(log.Count("analytics: the sink failed"), 1);

    // With no sink at all a reporter must still return normally.
    engine::Analytics::SetSink(nullptr);
    EXPECT_NO_THROW(TankAnalytics::ReviveDeclined());
}

// Sets no sink of its own, so events go to the file writer that is in place on a fresh engine.
class JsonLinesTest : public testsupport::EngineTest {};

TEST_F(JsonLinesTest, AppendsOneLinePerEventToTheDataFolder) {
    TankAnalytics::BoughtChest(game::Rarity::Epic);
    TankAnalytics::ReportGameSessionLength(12.5f);
    TankAnalytics::ReviveDeclined();
    auto path = dataDir() / "analytics.jsonl";
    auto text = engine::Files::Read(path);
    ASSERT_TRUE(text);
    std::vector<nlohmann::ordered_json> lines;
    size_t start = 0;
    // Takes only text that ends in a newline. If the last event lacked its newline, two lines
    // would be found instead of three.
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(nlohmann::ordered_json::parse(text->substr(start, end - start)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "BoughtChest");
    // In the file an enum is its name alone, without the number that Render adds.
    EXPECT_EQ(lines[0]["params"]["Chest"], "Epic");
    EXPECT_EQ(lines[1]["event"], "Game Session Length");
    EXPECT_DOUBLE_EQ(lines[1]["params"]["Length"].get<double>(), 12.5);
    // An event without parameters leaves the key out rather than writing an empty object.
    EXPECT_FALSE(lines[2].contains("params"));
    EXPECT_EQ(lines[2]["time"].get<std::string>().size(), 20u);  // "2024-01-01T00:00:00Z"

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from the mode. What is left must be read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(JsonLinesTest, KeepsParameterOrder) {
    // Needs ordered_json: the plain json type sorts its keys and would give Coins, Killer, Score
    // whatever the line says.
    auto line = nlohmann::ordered_json::parse(engine::JsonLinesAnalytics::FormatLine(
        "PlayerGotKilled", {{"Killer", std::string("a")}, {"Score", 1}, {"Coins", 2}}));
    std::vector<std::string> keys;
    for (auto it = line["params"].begin(); it != line["params"].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Killer", "Score", "Coins"}));
    EXPECT_EQ(line.begin().key(), "time");
}

TEST_F(JsonLinesTest, AnUnwritableFileDropsEventsWithOneWarning) {
    // A folder cannot be opened for writing even by a user whom file permissions do not stop, so
    // the failure is certain.
    std::filesystem::create_directories(dataDir() / "analytics.jsonl");  // a folder in its place
    engine::LogCapture log;
    EXPECT_NO_THROW(TankAnalytics::ReviveDeclined());
    EXPECT_NO_THROW(TankAnalytics::ReviveDeclined());
    // Two events are dropped but only the first is logged, so a bad disk does not fill the log.
    EXPECT_EQ(log.Count("analytics: cannot write"), 1);
}

}  // namespace
