// Chest tracks, the next-chest draw, chest contents, the chest queue and the
// luck counters.
#include "core/utc.h"
#include "engine/log.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::Card;
using game::CardType;
using game::ChestProgressionType;
using game::ChestRewards;

TEST_F(ProfileTest, SurplusPointsCarryOverAndUnconfiguredTracksNeverOpen) {
    PDM::SetChestProgress(ChestProgressionType::Pvp, 10);
    EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
    EXPECT_FLOAT_EQ(PDM::GetChestProgressPercentage(ChestProgressionType::Pvp), 2.5f);
    PDM::ChestOpened(ChestProgressionType::Pvp);
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Pvp), 6);
    EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
    PDM::AddToChestProgress(ChestProgressionType::Pvp, -3);
    EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));

    for (int need : {0, -1}) {
        config_.chestProgression = {{ChestProgressionType::Pvp, 4},
                                    {ChestProgressionType::Adventure, need}};
        if (need < 0) config_.chestProgression.pop_back();
        PDM::SetChestProgress(ChestProgressionType::Adventure, 25);
        EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
        EXPECT_EQ(PDM::GetChestProgressPercentage(ChestProgressionType::Adventure), 0);
        PDM::ChestOpened(ChestProgressionType::Adventure);
        EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 25) << need;
        EXPECT_EQ(Int("chestRarityAdventure", -1), -1);
    }
}

TEST_F(ProfileTest, UnconfiguredTrackIsLoggedOnce) {
    config_.chestProgression = {{ChestProgressionType::Pvp, 0}};
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        PDM::IsReadyToOpenChest(ChestProgressionType::Pvp);
        PDM::ChestOpened(ChestProgressionType::Pvp);
    }
    EXPECT_EQ(log.Count("chest track Pvp"), 1);
}

TEST_F(ProfileTest, NextChestRarityWalksTheDropTable) {
    EXPECT_EQ(PDM::GetNextChestRarity(ChestProgressionType::Pvp), Rarity::Lite);
    // Drops 0.4, 0.3, 0.2, 0.1: over many draws each rarity takes its share.
    std::map<Rarity, int> counts;
    for (int i = 0; i < 4000; ++i) {
        PDM::SetNextChestRarity(ChestProgressionType::Adventure);
        ++counts[PDM::GetNextChestRarity(ChestProgressionType::Adventure)];
    }
    EXPECT_NEAR(counts[Rarity::Lite], 1600, 120);
    EXPECT_NEAR(counts[Rarity::Common], 1200, 120);
    EXPECT_NEAR(counts[Rarity::Rare], 800, 100);
    EXPECT_NEAR(counts[Rarity::Epic], 400, 80);
    // A single weight in the middle takes every draw; zero weights before it are passed.
    const float only[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) config_.chests[i].dropProbability = only[i];
    for (int i = 0; i < 200; ++i) {
        PDM::SetNextChestRarity(ChestProgressionType::Pvp);
        ASSERT_EQ(PDM::GetNextChestRarity(ChestProgressionType::Pvp), Rarity::Rare);
    }
    // All weights zero: the last entry.
    for (auto& c : config_.chests) c.dropProbability = 0;
    PDM::SetNextChestRarity(ChestProgressionType::Pvp);
    EXPECT_EQ(PDM::GetNextChestRarity(ChestProgressionType::Pvp), Rarity::Epic);
    // A stored value that is no rarity reads Lite.
    TankPrefs::SetInt("chestRarityPvp", 9);
    EXPECT_EQ(PDM::GetNextChestRarity(ChestProgressionType::Pvp), Rarity::Lite);
    EXPECT_EQ(PDM::GetNextChest(ChestProgressionType::Pvp).gemValue, 20);
    TankPrefs::SetInt("gems", 79);
    EXPECT_FALSE(PDM::CanBuyChest(Rarity::Epic));
    TankPrefs::SetInt("gems", 80);
    EXPECT_TRUE(PDM::CanBuyChest(Rarity::Epic));
}

TEST_F(ProfileTest, ChestRewardsSaveOnceWithCloudHandOff) {
    for (int gems : {0, 5}) {
        TankPrefs::SetInt("coins", 0);
        TankPrefs::SetInt("gems", 0);
        PDM::SetTankCardCount(Tank(3), 0);
        ChestRewards rewards;
        Card tank{"tank3", 3, CardType::TankCard, Rarity::Epic, true};
        Card booster{"viperMine", 2, CardType::BoosterCard};
        Card unknown{"viperLaser", 2, CardType::BoosterCard};
        Card coins{"", 9, CardType::Coins};
        rewards.cards = {tank, booster, unknown, coins};
        rewards.coins = 50;
        rewards.gems = gems;
        const int writes = files_.writes;
        PDM::AddChestRewards(rewards);
        EXPECT_EQ(files_.writes, writes + 1) << gems;
        EXPECT_FALSE(PDM::IsTankLocked(Tank(3)));
        EXPECT_EQ(PDM::GetTankCardCount(Tank(3)), 3);
        EXPECT_EQ(PDM::GetBoosterCardCount("viperMine"), 2 * (gems ? 2 : 1));
        EXPECT_EQ(PDM::GetBoosterCardCount("viperLaser"), 0);
        EXPECT_EQ(PDM::GetCoins(), 50);
        EXPECT_EQ(PDM::GetGems(), gems);
    }
}

TEST_F(ProfileTest, ChestQueueOpensOneAfterAnotherThenSavesAndContinues) {
    StartProfileToEnd();
    std::vector<Rarity> shown;
    std::function<void()> hide;
    std::vector<int> shownAtFrame;
    PDM::OpenChestInPopup = [&](Rarity r, std::function<void()> onHidden) {
        shown.push_back(r);
        shownAtFrame.push_back(engine::Time::frameCount());
        hide = std::move(onHidden);
        return true;
    };
    int after = 0;
    PDM::AddToChestOpenQueue(Rarity::Common);
    PDM::AddToChestOpenQueue(Rarity::Rare);
    PDM::AddToChestOpenQueue(Rarity::Epic);
    PDM::AddToChestOpenQueue(static_cast<Rarity>(6));  // no such rarity: skipped
    const int writes = files_.writes;
    PDM::OpenChestQueue([&] { ++after; });
    ASSERT_EQ(shown, std::vector<Rarity>{Rarity::Common});
    Frames(3);
    EXPECT_EQ(shown.size(), 1u);  // waits for the popup to be hidden
    for (int i = 0; i < 2; ++i) {
        const int hiddenAt = engine::Time::frameCount();
        hide();
        EXPECT_EQ(shown.size(), 1u + i);
        Frames(1);
        ASSERT_EQ(shown.size(), 2u + i);
        EXPECT_EQ(shownAtFrame.back(), hiddenAt + 1);
    }
    EXPECT_EQ(shown, (std::vector<Rarity>{Rarity::Common, Rarity::Rare, Rarity::Epic}));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(files_.writes, writes);
    hide();
    Frames(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_TRUE(TankPrefs::HasCloudBeenFetched);  // forced hand-off
    Frames(3);
    EXPECT_EQ(after, 1);

    // An empty queue saves and continues at once.
    PDM::OpenChestQueue([&] { ++after; });
    EXPECT_EQ(after, 2);
    EXPECT_EQ(files_.writes, writes + 2);
}

TEST_F(ProfileTest, ChestsStayQueuedWithoutAPopup) {
    PDM::AddToChestOpenQueue(Rarity::Rare);
    int after = 0;
    PDM::OpenChestQueue([&] { ++after; });
    PDM::OpenChestInPopup = [](Rarity, std::function<void()>) { return false; };
    PDM::OpenChestQueue([&] { ++after; });
    EXPECT_EQ(after, 0);
    EXPECT_EQ(PDM::chestQueue, std::deque<Rarity>{Rarity::Rare});
}

TEST_F(ProfileTest, LuckCounters) {
    PDM::AddTankCards(Tank(0), 1, false);
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 0);  // never marked lucky
    PDM::OnChestOpened(Rarity::Rare, false);
    PDM::OnChestOpened(Rarity::Rare, false);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 2);
    PDM::OnChestOpened(Rarity::Rare, true);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 0);
    EXPECT_EQ(Int("unluckySinceRare"), static_cast<int>(game::Utc::TimestampNow()));
    AdvanceClock(engine::TimeSpan(2, 23, 0, 0));
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 2);
    AdvanceClock(engine::TimeSpan(0, 1, 0, 0));
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 3);
    // With every tank owned a chest without new cards is not unlucky.
    for (int i = 0; i < 11; ++i) PDM::AddTankCards(Tank(i), 1, false);
    PDM::OnChestOpened(Rarity::Rare, false);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 0);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Rare), 4);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Epic), 0);

    const game::PlayerCollection& profile = PDM::Collection();
    EXPECT_EQ(profile.GetDaysUnlucky(Rarity::Rare), 3);
    EXPECT_EQ(profile.GetTankCardCount(Tank(0)), 2);
    EXPECT_EQ(profile.GetTanksWithNoCards().TotalCount(), 0u);
}

}  // namespace
}  // namespace profiletest
