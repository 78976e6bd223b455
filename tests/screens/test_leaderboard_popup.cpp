// The leaderboard popup: which rows a full, short or empty answer fills, the
// player's own row, the daily and win-streak boxes, and an offline popup
// that never waits for an answer.
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "online/event_run.h"
#include "test_social_fixture.h"

namespace {

using game::FetchLeaderboardResponse;
using game::LeaderboardEntry;
using game::LeaderboardPopup;
using game::MenuController;
using garagetest::Shown;
using socialtest::BackendManager;
using socialtest::Entry;

// Feeds hand-made server answers to the leaderboard popup and reads back which of its rows and
// panels are shown. An answer travels through the static BackendManager::mostRecentLeaderboard,
// because ShowLeaderboard takes no argument. ShowBoard sets it, opens the popup if needed and
// fills it; ShownRows, Name and Rank then read the rows by index, counted from zero.
class LeaderboardTest : public socialtest::SocialTest {
  protected:
    // Holds `board` as the last answer and opens (or refills) the popup.
    LeaderboardPopup* ShowBoard(const FetchLeaderboardResponse& board) {
        BackendManager::mostRecentLeaderboard = board;
        auto* p = MenuController::GetMenu<LeaderboardPopup>();
        // A second call in the same test refills the popup that is already open, so rows left over
        // from the earlier answer would show up in the checks.
        if (!MenuController::IsShown<LeaderboardPopup>())
            p = MenuController::ShowMenu<LeaderboardPopup>();
        EXPECT_NE(p, nullptr);
        Frames(2);
        p->ShowLeaderboard();
        return p;
    }
    static std::vector<LeaderboardEntry> Top(int n) {
        std::vector<LeaderboardEntry> v;
        // Scores fall as places rise: Top(3) gives places 1, 2, 3 with scores 99, 98, 97.
        for (int i = 1; i <= n; ++i) v.push_back(Entry("Player" + std::to_string(i), i, 100 - i));
        return v;
    }
    // Rows shown, by index; and the one marked as the player's (-1: none).
    static std::vector<int> ShownRows(const LeaderboardPopup& p, int* self = nullptr) {
        std::vector<int> rows;
        // Reset first, so a variable reused for a second board cannot keep the row found on the
        // one before.
        if (self) *self = -1;
        for (size_t i = 0; i < p.leaderboardElements.size(); ++i) {
            const auto& row = p.leaderboardElements[i];
            // Hidden rows are skipped before their arrow is looked at, so a stale arrow on a
            // hidden row does not count as the player's.
            if (!Shown(row)) continue;
            rows.push_back(static_cast<int>(i));
            if (self && Shown(row->arrowContainer)) *self = static_cast<int>(i);
        }
        return rows;
    }
    static std::string Name(const LeaderboardPopup& p, int row) {
        return p.leaderboardElements[row]->nameText->text();
    }
    static std::string Rank(const LeaderboardPopup& p, int row) {
        return p.leaderboardElements[row]->rankText->text();
    }
};

TEST_F(LeaderboardTest, EighthPlaceUsesTheFullLayoutAndNinthTheCompactOne) {
    // Twelve players are offered but there is room for eight; place 8 is row index 7, the last one
    // of the full layout.
    FetchLeaderboardResponse board;
    board.topPlayers = Top(12);
    board.selfPosition = 8;
    auto* p = ShowBoard(board);
    int self = -2;
    EXPECT_EQ(ShownRows(*p, &self), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(self, 7);
    EXPECT_FALSE(Shown(p->top8Separator));
    EXPECT_TRUE(Shown(p->contentContainer));
    EXPECT_FALSE(Shown(p->loadingContainer));
    EXPECT_FALSE(Shown(p->shareButton)) << "the share button is hidden whenever filled";

    // Ninth place with only three players above: compact, whatever the length.
    board.topPlayers = Top(3);
    board.selfPosition = 9;
    // In the compact layout rows 0 to 4 belong to the top list and rows 5, 6, 7 to the neighbour
    // above, the player and the neighbour below. Three top players fill rows 0 to 2, so 3 and 4
    // stay hidden and the player is at 6.
    board.aroundSelf = {Entry("Above", 8, 12), Entry("Me", 9, 11), Entry("Below", 10, 10)};
    ShowBoard(board);
    EXPECT_TRUE(Shown(p->top8Separator));
    EXPECT_EQ(ShownRows(*p, &self), (std::vector<int>{0, 1, 2, 5, 6, 7}))
        << "rows a short top list leaves empty are hidden";
    EXPECT_EQ(self, 6);
    EXPECT_EQ(Name(*p, 5), "Above");
    EXPECT_EQ(Rank(*p, 6), "9");
}

TEST_F(LeaderboardTest, AShorterAnswerHidesTheRowsOfTheLongerOneBefore) {
    FetchLeaderboardResponse board;
    board.selfPosition = 2;
    board.topPlayers = Top(8);
    auto* p = ShowBoard(board);
    ASSERT_EQ(ShownRows(*p).size(), 8u);
    // Rows 5 to 7 were visible a moment ago and must now be hidden by the refill itself.
    board.topPlayers = Top(5);
    ShowBoard(board);
    EXPECT_EQ(ShownRows(*p), (std::vector<int>{0, 1, 2, 3, 4}));
    // An empty entry ends the list even when entries follow it.
    board.topPlayers = Top(6);
    // The default entry at index 2 acts as the end of the list, so the three filled entries behind
    // it are not shown.
    board.topPlayers[2] = LeaderboardEntry{};
    ShowBoard(board);
    EXPECT_EQ(ShownRows(*p), (std::vector<int>{0, 1}));
}

TEST_F(LeaderboardTest, AMissingOwnEntryIsFilledFromTheProfile) {
    // The saved name and HighestWins are what the popup falls back on when the answer leaves the
    // player's own entry empty.
    game::TankPrefs::SetString("challengeName", "twat");
    game::EventRun::HighestWins = 13;
    FetchLeaderboardResponse board;
    board.topPlayers = Top(8);
    board.selfPosition = 40;
    // The middle entry is the player's. The row above says 41, so the own row shows 41 + 1 = 42
    // although selfPosition says 40; the empty last entry leaves row 7 hidden.
    board.aroundSelf = {Entry("Above", 41, 15), LeaderboardEntry{}, LeaderboardEntry{}};
    auto* p = ShowBoard(board);
    int self = -1;
    EXPECT_EQ(ShownRows(*p, &self), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(self, 6);
    EXPECT_EQ(Rank(*p, 6), "42") << "one below the row above";
    EXPECT_EQ(Name(*p, 6), "****") << "the player's own name is filtered too";
    EXPECT_EQ(p->leaderboardElements[6]->scoreText->text(), "13");

    // An answer with no rows around the player at all: no crash, own row kept.
    board.aroundSelf.clear();
    ShowBoard(board);
    EXPECT_EQ(ShownRows(*p, &self), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(Rank(*p, 6), "40") << "without a row above, the server's place";
}

TEST_F(LeaderboardTest, NamesAreFilteredAndTheSideBoxesFollowTheirEntries) {
    FetchLeaderboardResponse board;
    board.selfPosition = 3;
    board.topPlayers = {Entry("twat", 1, 30), Entry("Kim", 2, 20)};
    // Only the streak entry is set; the daily one keeps its default, which hides its box. The box
    // shows the entry's score, 9, and not its place, 17.
    board.topStreak = Entry("Streaker", 17, 9);
    auto* p = ShowBoard(board);
    EXPECT_EQ(Name(*p, 0), "****");
    EXPECT_EQ(Name(*p, 1), "Kim");
    EXPECT_FALSE(Shown(p->dailyTopContainer));
    ASSERT_TRUE(Shown(p->topWinstreakContainer));
    EXPECT_EQ(p->topWinstreakPlayer->nameText->text(), "Streaker");
    EXPECT_EQ(p->topWinstreakPlayer->scoreText->text(), "9");
    EXPECT_FALSE(Shown(p->topWinstreakPlayer->arrowContainer));
}

TEST_F(LeaderboardTest, AnEmptyAnswerShowsTheEmptyPanel) {
    FetchLeaderboardResponse board;
    board.selfPosition = 0;
    auto* p = ShowBoard(board);
    EXPECT_TRUE(Shown(p->emptyContainer));
    EXPECT_FALSE(Shown(p->contentContainer));
    EXPECT_FALSE(Shown(p->loadingContainer));
    EXPECT_FALSE(Shown(p->shareButton));
}

TEST_F(LeaderboardTest, OfflineThePopupLeavesItsLoadingStateAtOnce) {
    // No server is configured and nothing was ever received.
    auto* p = MenuController::ShowMenu<LeaderboardPopup>();
    ASSERT_NE(p, nullptr);
    Frames(3);
    EXPECT_FALSE(Shown(p->loadingContainer));
    EXPECT_TRUE(Shown(p->emptyContainer));
    EXPECT_FALSE(BackendManager::fetchingLeaderboard);
}

TEST_F(LeaderboardTest, TheShareTextCarriesThePlace) {
    std::string text = LeaderboardPopup::ShareText(17);
    EXPECT_NE(text.find("17"), std::string::npos);
    // The number must have replaced the placeholder, not merely stand beside it.
    EXPECT_EQ(text.find("{[POSITION]}"), std::string::npos);
    EXPECT_NE(text.find("\n\nGoogle Play: "), std::string::npos);
    EXPECT_NE(text.find("\nApp Store: "), std::string::npos);
}

}  // namespace
