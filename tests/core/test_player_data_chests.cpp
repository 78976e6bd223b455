// Chest tracks, the next-chest draw, chest contents, the chest queue and the
// luck counters.
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "core/utc.h"
#include "engine/log.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::Card;
using game::CardType;
using game::ChestProgressionType;
using game::ChestRewards;

// Ten points over a cost of four read as 2.5: the share is not capped at 1. Opening takes off one
// cost and keeps the rest, so 10 - 4 = 6 pays for another chest, while 6 - 3 = 3 falls short.
TEST_F(ProfileTest, SurplusPointsCarryOverAndUnconfiguredTracksNeverOpen) {
    PDM::SetChestProgress(ChestProgressionType::Pvp, 10);
    EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
    EXPECT_FLOAT_EQ(PDM::GetChestProgressPercentage(ChestProgressionType::Pvp), 2.5f);
    PDM::ChestOpened(ChestProgressionType::Pvp);
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Pvp), 6);
    EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));
    PDM::AddToChestProgress(ChestProgressionType::Pvp, -3);
    EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Pvp));

    // A track configured with a need of 0 and a track missing from the list must behave alike:
    // never ready, at 0 percent, and with its points left alone.
    for (int need : {0, -1}) {
        config_.chestProgression = {{ChestProgressionType::Pvp, 4},
                                    {ChestProgressionType::Adventure, need}};
        // -1 only marks the pass in which the Adventure entry is taken out again, so this pass
        // tests a missing track, not a negative need.
        if (need < 0) config_.chestProgression.pop_back();
        PDM::SetChestProgress(ChestProgressionType::Adventure, 25);
        EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
        EXPECT_EQ(PDM::GetChestProgressPercentage(ChestProgressionType::Adventure), 0);
        // With no cost to subtract, opening must leave the 25 points alone, and it must not draw a
        // next rarity either; the default of -1 read back below shows that none was stored.
        PDM::ChestOpened(ChestProgressionType::Adventure);
        EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 25) << need;
        EXPECT_EQ(Int("chestRarityAdventure", -1), -1);
    }
}

TEST_F(ProfileTest, UnconfiguredTrackIsLoggedOnce) {
    config_.chestProgression = {{ChestProgressionType::Pvp, 0}};
    engine::LogCapture log;
    // Both calls meet the unconfigured track in each of three passes, six times in all, and share
    // a single log line. The capture has to exist before the first of them, or that line would be
    // missed.
    for (int i = 0; i < 3; ++i) {
        PDM::IsReadyToOpenChest(ChestProgressionType::Pvp);
        PDM::ChestOpened(ChestProgressionType::Pvp);
    }
    EXPECT_EQ(log.Count("chest track Pvp"), 1);
}

TEST_F(ProfileTest, NextChestRarityWalksTheDropTable) {
    // Nothing has been drawn for this track yet, so the getter falls back to Lite.
    EXPECT_EQ(PDM::GetNextChestRarity(ChestProgressionType::Pvp), Rarity::Lite);
    // Drops 0.4, 0.3, 0.2, 0.1: over many draws each rarity takes its share.
    std::map<Rarity, int> counts;
    // The getter only reads the stored draw, so each pass has to set a new one first; without
    // that, all 4000 reads would return the same rarity.
    for (int i = 0; i < 4000; ++i) {
        PDM::SetNextChestRarity(ChestProgressionType::Adventure);
        ++counts[PDM::GetNextChestRarity(ChestProgressionType::Adventure)];
    }
    // The expected counts are 4000 times each weight, for example 4000 * 0.4 = 1600. The margins
    // are about four standard deviations (sqrt(4000 * 0.4 * 0.6) is about 31), so a correct draw
    // very rarely fails; fewer draws would need new margins.
    EXPECT_NEAR(counts[Rarity::Lite], 1600, 120);
    EXPECT_NEAR(counts[Rarity::Common], 1200, 120);
    EXPECT_NEAR(counts[Rarity::Rare], 800, 100);
    EXPECT_NEAR(counts[Rarity::Epic], 400, 80);
    // A single weight in the middle takes every draw; zero weights before it are passed.
    const float only[] = {0, 0, 1, 0};
    // The weights go by position in the chest list, where index 2 is the Rare chest.
    for (int i = 0; i < 4; ++i) config_.chests[i].dropProbability = only[i];
    // ASSERT ends the test at the first wrong draw instead of reporting up to 200 of them.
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
    // The chest lookup goes through the same fallback: the stored 9 is still there, and the chest
    // returned is the Lite one, worth 20 gems.
    EXPECT_EQ(PDM::GetNextChest(ChestProgressionType::Pvp).gemValue, 20);
    // The Epic chest costs 80 gems, and holding exactly the price is enough: 79 is refused, 80 is
    // accepted.
    TankPrefs::SetInt("gems", 79);
    EXPECT_FALSE(PDM::CanBuyChest(Rarity::Epic));
    TankPrefs::SetInt("gems", 80);
    EXPECT_TRUE(PDM::CanBuyChest(Rarity::Epic));
}

TEST_F(ProfileTest, ChestRewardsSaveOnceWithCloudHandOff) {
    // One pass without gems and one with them: the number of saves must not depend on whether the
    // gem part of the reward has anything to add.
    for (int gems : {0, 5}) {
        TankPrefs::SetInt("coins", 0);
        TankPrefs::SetInt("gems", 0);
        // Coins, gems and tank cards start from zero in each pass, but the booster count does not.
        // It grows from 2 to 4, which is why its check below doubles in the second pass.
        PDM::SetTankCardCount(Tank(3), 0);
        ChestRewards rewards;
        Card tank{"tank3", 3, CardType::TankCard, Rarity::Epic, true};
        Card booster{"viperMine", 2, CardType::BoosterCard};
        Card unknown{"viperLaser", 2, CardType::BoosterCard};
        // A card of type Coins adds nothing itself. The coins come from the reward's own total, so
        // the balance ends at 50 and not at 59.
        Card coins{"", 9, CardType::Coins};
        rewards.cards = {tank, booster, unknown, coins};
        rewards.coins = 50;
        rewards.gems = gems;
        // Taken right before the call, because the counter covers every write since the fixture
        // was set up.
        const int writes = files_.writes;
        PDM::AddChestRewards(rewards);
        // Cards, coins and gems go out in one write; a save per item would leave a moment in which
        // only part of the chest is on disk.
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
    // The hook keeps the callback instead of calling it, so the test decides when each popup
    // counts as hidden. Returning true tells the queue that the popup took the chest.
    PDM::OpenChestInPopup = [&](Rarity r, std::function<void()> onHidden) {
        shown.push_back(r);
        shownAtFrame.push_back(engine::Time::frameCount());
        // Overwritten at each opening. The next popup opens a frame after hide() has returned, so
        // the stored function is never replaced while it is running.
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
        // Hiding a popup opens nothing by itself; the next chest follows exactly one frame later.
        // In the first pass the count is still 1 after hide() and 2 after the frame, in the second
        // 2 and then 3.
        const int hiddenAt = engine::Time::frameCount();
        hide();
        EXPECT_EQ(shown.size(), 1u + i);
        Frames(1);
        // Asserted, not just expected, because the next hide() needs the callback that this
        // opening stored.
        ASSERT_EQ(shown.size(), 2u + i);
        EXPECT_EQ(shownAtFrame.back(), hiddenAt + 1);
    }
    EXPECT_EQ(shown, (std::vector<Rarity>{Rarity::Common, Rarity::Rare, Rarity::Epic}));
    // The third popup is still open here, so neither the continuation nor the closing save may
    // have happened yet.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(files_.writes, writes);
    // Only hiding the last popup ends the queue. The invalid fourth entry causes no extra popup
    // and no extra wait, so one frame is enough for the save and the continuation.
    hide();
    Frames(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_TRUE(TankPrefs::HasCloudBeenFetched);  // forced hand-off
    // More frames must not run the continuation again: it is used up once the queue has ended.
    Frames(3);
    EXPECT_EQ(after, 1);

    // An empty queue saves and continues at once.
    PDM::OpenChestQueue([&] { ++after; });
    // No frame has passed since the call, so the continuation ran inside OpenChestQueue itself.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(files_.writes, writes + 2);
}

TEST_F(ProfileTest, ChestsStayQueuedWithoutAPopup) {
    PDM::AddToChestOpenQueue(Rarity::Rare);
    int after = 0;
    // This test has not set a popup hook yet. The chest must stay in the queue, and the
    // continuation must not run, since the caller would take it to mean that the chests had been
    // opened.
    PDM::OpenChestQueue([&] { ++after; });
    // A hook that returns false has refused the chest, which counts the same as having no hook.
    // Removing the chest before looking at the result would lose it.
    PDM::OpenChestInPopup = [](Rarity, std::function<void()>) { return false; };
    PDM::OpenChestQueue([&] { ++after; });
    EXPECT_EQ(after, 0);
    EXPECT_EQ(PDM::chestQueue, std::deque<Rarity>{Rarity::Rare});
}

// The chest popup's part of opening a queued chest: the grant at once.
bool GrantInPopup(Rarity rarity, std::function<void()>) {
    // The grant is finished before the hook returns. The hidden callback is dropped, so a queue
    // opened through this hook waits after its first chest and never reaches its closing save.
    PDM::GrantChest(rarity);
    return true;
}

// Save files in memory that remember when each was written, so that a new
// run picks the newest of two equal saves as it would on a disk.
class StampedFiles final : public game::SaveFileSystem {
  public:
    // The nth write of the whole run is stamped n seconds after the start of 2024. The stamps do
    // not depend on any clock, so two writes can never tie.
    std::error_code WriteAtomic(const std::filesystem::path& path, std::string_view data) override {
        files_[path.string()] = {std::string(data), DateTime(2024, 1, 1).AddSeconds(++writes_)};
        return {};
    }
    std::optional<std::string> Read(const std::filesystem::path& path,
                                    std::error_code& error) override {
        auto it = files_.find(path.string());
        if (it == files_.end()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        // Cleared on success, so that an error left in the caller's variable by an earlier read is
        // not taken for a failure of this one.
        error.clear();
        return it->second.first;
    }
    bool Exists(const std::filesystem::path& path) override { return files_.count(path.string()); }
    std::optional<DateTime> LastWriteTimeUtc(const std::filesystem::path& path) override {
        auto it = files_.find(path.string());
        if (it == files_.end()) return std::nullopt;
        return it->second.second;
    }

  private:
    std::map<std::string, std::pair<std::string, DateTime>> files_;
    // One counter for all paths, which makes the stamps of different files comparable: the later
    // write has the later stamp, whichever file it went to.
    int writes_ = 0;
};

class ChestRestartTest : public ProfileTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because it prepares the prefs with its own files. They are
        // then reset, pointed at stamped_ and initialized again; initializing before the switch
        // would load from the wrong files.
        ProfileTest::SetUp();
        TankPrefs::ResetForTests();
        TankPrefs::SetFileSystem(&stamped_);
        TankPrefs::Initialize();
    }
    // A member, so that its contents outlast each Restart() within a test, while the next test
    // gets a new fixture and starts without files.
    StampedFiles stamped_;
};

TEST_F(ProfileTest, GrantChestDrawsGrantsCountsAndSavesOnce) {
    StartProfileToEnd();
    // Sums the cards over all eleven tanks, since the draw decides which of them the cards go to.
    auto ownedCards = [this] {
        int n = 0;
        for (int i = 0; i < 11; ++i) n += PDM::GetTankCardCount(Tank(i));
        return n;
    };
    // The baselines are read after start-up, because the first run already grants cards and writes
    // saves of its own.
    const int writes = files_.writes;
    const int coins = PDM::GetCoins();
    const int cardsBefore = ownedCards();
    ChestRewards got = PDM::GrantChest(Rarity::Common);
    EXPECT_EQ(files_.writes, writes + 1) << "the cloud hand-off and the luck counters in one save";
    EXPECT_EQ(PDM::GetCoins(), coins + got.coins);
    int tankCards = 0;
    // The contents are random, so the returned rewards serve as the expected amounts. Booster
    // cards are left out because ownedCards counts only tanks.
    for (const Card& c : got.cards)
        if (c.type == CardType::TankCard) tankCards += c.count;
    EXPECT_EQ(ownedCards(), cardsBefore + tankCards);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), 1);

    // A rarity with no pool opens empty instead of failing: still one save, counted.
    ChestRewards none = PDM::GrantChest(Rarity::Lite);
    EXPECT_TRUE(none.cards.empty());
    EXPECT_EQ(none.coins, 0);
    EXPECT_EQ(none.gems, 0);
    EXPECT_EQ(files_.writes, writes + 2);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Lite), 1);
}

TEST_F(ProfileTest, SaveScopeMakesOneSaveOfItsSaves) {
    const int writes = files_.writes;
    {
        TankPrefs::SaveScope outer;
        TankPrefs::Save();
        {
            TankPrefs::SaveScope inner;
            // Asked for in the inner scope but held until the outermost one ends. Closing the
            // inner scope must not write, and the cloud request must not be lost on the way out.
            TankPrefs::SaveAndSendToCloud(true);
        }
        EXPECT_EQ(files_.writes, writes);
    }
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_FALSE(TankPrefs::LastCloudText().empty()) << "the cloud hand-off asked for inside";
    { TankPrefs::SaveScope nothingAsked; }
    // A scope in which no save was asked for writes nothing when it closes.
    EXPECT_EQ(files_.writes, writes + 1);
}

TEST_F(ChestRestartTest, QueuedChestsSurviveARestartAndDamagedEntriesAreDropped) {
    StartProfileToEnd();
    PDM::AddToChestOpenQueue(Rarity::Rare);
    PDM::AddToChestOpenQueue(Rarity::Lite);
    TankPrefs::Save();
    Restart();
    StartProfileToEnd();
    // The order survives too: the chest queued first is still the first to open.
    EXPECT_EQ(PDM::chestQueue, (std::deque<Rarity>{Rarity::Rare, Rarity::Lite}));

    // Of the first text only 2 (Rare) and 1 (Common) are kept. The letter, the 9 and -1 outside
    // the rarities, the empty entry and the 3 with a space after it are dropped one by one without
    // ending the list. The second text is a single entry without a comma.
    for (const char* stored : {"2,x,9,,-1,3 ,1", "3"}) {
        TankPrefs::SetString("chestOpenQueue", stored);
        // Loading replaces the queue instead of adding to it; otherwise the second pass would
        // still hold Rare and Common in front of Epic.
        PDM::LoadChestQueue();
        if (std::string_view(stored) == "3")
            EXPECT_EQ(PDM::chestQueue, std::deque<Rarity>{Rarity::Epic});
        else
            EXPECT_EQ(PDM::chestQueue, (std::deque<Rarity>{Rarity::Rare, Rarity::Common}));
    }
    // Loading does not use up the stored text, so a run that stops before opening anything finds
    // the chest again.
    EXPECT_EQ(Text("chestOpenQueue"), "3");
}

TEST_F(ChestRestartTest, AQueuedChestIsGrantedExactlyOnceWhereverTheRunStops) {
    // Stopped after queueing: still queued, nothing granted. Stopped after
    // the opening: granted, no longer queued. Never both, never neither.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        StartProfileToEnd();
        PDM::OpenChestInPopup = GrantInPopup;
        PDM::SetChestProgress(ChestProgressionType::Adventure, 4);
        // This puts 4 points and no chest on disk. The next two steps change memory, and the save
        // after them carries both, so a stop cannot leave the points spent without a chest in the
        // queue.
        TankPrefs::Save();
        PDM::ChestOpened(ChestProgressionType::Adventure);  // points off, in memory
        PDM::AddToChestOpenQueue(Rarity::Common);
        TankPrefs::Save();
        // Counted anew in each pass, since the second pass continues from the saves of the first.
        const int opened = PDM::GetChestsOpenedCount(Rarity::Common);
        // GrantInPopup never reports the popup as hidden, so the queue's closing save does not
        // happen before the restart. The save made by the grant must therefore already contain the
        // queue without this chest, or it would be granted twice.
        if (open) PDM::OpenChestQueue(nullptr);
        Restart();
        StartProfileToEnd();
        EXPECT_EQ(PDM::chestQueue.size(), open ? 0u : 1u);
        EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), opened + (open ? 1 : 0));
        // The track costs 3, so 4 - 3 = 1 point is left whether or not the chest was opened: the
        // points were paid when it was queued.
        EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 1);
        PDM::OpenChestInPopup = GrantInPopup;
        // In the pass that already opened the chest the queue is empty and this grants nothing, so
        // both passes end with exactly one more opened chest.
        PDM::OpenChestQueue(nullptr);  // whatever is left opens now
        EXPECT_TRUE(PDM::chestQueue.empty());
        EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), opened + 1);
        Restart();
    }
}

TEST_F(ProfileTest, ABusyPopupKeepsTheQueueUntilItIsFree) {
    StartProfileToEnd();
    bool busy = true;
    std::vector<Rarity> shown;
    PDM::IsChestPopupBusy = [&] { return busy; };
    PDM::OpenChestInPopup = [&](Rarity r, std::function<void()>) {
        shown.push_back(r);
        return true;
    };
    PDM::AddToChestOpenQueue(Rarity::Epic);
    // One call is enough. While the popup is busy the request stays pending and is tried again on
    // later frames, so the chest opens below without a second call.
    PDM::OpenChestQueue(nullptr);
    Frames(3);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(PDM::chestQueue.size(), 1u);
    busy = false;
    Frames(1);
    EXPECT_EQ(shown, std::vector<Rarity>{Rarity::Epic});
    // The chest leaves the queue as soon as the popup takes it, not when the popup is hidden: this
    // hook never calls its callback.
    EXPECT_TRUE(PDM::chestQueue.empty());
}

TEST_F(ProfileTest, LuckCounters) {
    // With one tank owned and ten missing, a chest without new cards counts as unlucky.
    PDM::AddTankCards(Tank(0), 1, false);
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 0);  // never marked lucky
    PDM::OnChestOpened(Rarity::Rare, false);
    PDM::OnChestOpened(Rarity::Rare, false);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 2);
    // A lucky chest sets the unlucky count back to 0 and stores the current time, from which the
    // days below are counted.
    PDM::OnChestOpened(Rarity::Rare, true);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 0);
    EXPECT_EQ(Int("unluckySinceRare"), static_cast<int>(game::Utc::TimestampNow()));
    // Only whole days count: 2 days and 23 hours read as 2, and one more hour makes 3.
    AdvanceClock(engine::TimeSpan(2, 23, 0, 0));
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 2);
    AdvanceClock(engine::TimeSpan(0, 1, 0, 0));
    EXPECT_EQ(PDM::GetDaysUnlucky(Rarity::Rare), 3);
    // With every tank owned a chest without new cards is not unlucky.
    for (int i = 0; i < 11; ++i) PDM::AddTankCards(Tank(i), 1, false);
    PDM::OnChestOpened(Rarity::Rare, false);
    EXPECT_EQ(PDM::GetChestsOpenedUnluckyCount(Rarity::Rare), 0);
    // Every opening counts here, lucky or not: two unlucky, one lucky and the one with all tanks
    // owned. Each rarity has its own counter, so Epic stays at 0.
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Rare), 4);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Epic), 0);

    const game::PlayerCollection& profile = PDM::Collection();
    // Still 3 days, so the opening with all tanks owned did not restart the period. The collection
    // object has to agree with the static calls; tank 0 holds 2 cards because the loop above gave
    // it a second one.
    EXPECT_EQ(profile.GetDaysUnlucky(Rarity::Rare), 3);
    EXPECT_EQ(profile.GetTankCardCount(Tank(0)), 2);
    EXPECT_EQ(profile.GetTanksWithNoCards().TotalCount(), 0u);
}

}  // namespace
}  // namespace profiletest
