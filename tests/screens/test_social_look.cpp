// The leaderboard, the mailbox and the cloud-save popup as the player sees
// them at 1280 x 720 (the two lists also at 4:3 and 21:9): leaderboard.png,
// mailbox.png, cloud_backup.png ... in the build folder (or the folder named
// by TREADFIRE_SHOTS) for a person to look over.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "online/event_run.h"
#include "support/shots.h"
#include "test_social_fixture.h"
#include "ui/toggle_button.h"

namespace {

using testsupport::PixelAt;
using testsupport::ShotFolder;

using game::MenuController;
using socialtest::BackendManager;
using socialtest::Entry;

game::Mail Gift(std::string id, game::MailboxType type, game::RewardType reward, int amount,
                std::string data, std::string message = "") {
    game::Mail m;
    m.mailId = std::move(id);
    m.mailType = static_cast<int>(type);
    m.message = std::move(message);
    m.reward.type = static_cast<int>(reward);
    m.reward.amount = amount;
    m.reward.data = std::move(data);
    m.reward.rarity = 2;
    return m;
}

class SocialLook : public socialtest::SocialTest {
  protected:
    // Sets the size of the frames that follow. Capture takes w and h again only to place its
    // samples, so both calls must be given the same numbers.
    void Use(int w, int h) {
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), w, h);
    }
    // Draws a frame into `name`; how many samples across the middle differ
    // from the left edge.
    int Capture(const std::string& name, int w, int h) {
        // The callback draws one frame, so each shot moves the scene on by one. A picture of a
        // single colour would give 0 and fail the thresholds in the tests.
        return testsupport::SamplesOffTheEdge(
            testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                     [this] { Frames(1); }),
            w, h / 2);
    }
    // Fills the client's class-wide leaderboard directly, so the popup has rows without a server.
    // Wins drop by 7 a row: 60, 53, 46, 39, 32.
    void HoldBoard() {
        game::FetchLeaderboardResponse board;
        const char* names[] = {"IronMaiden", "Kettle", "Blitz", "Rook", "Sabot"};
        const char* countries[] = {"DE", "US", "FR", "JP", "BR"};
        for (int i = 0; i < 5; ++i)
            board.topPlayers.push_back(Entry(names[i], i + 1, 60 - i * 7, countries[i]));
        board.selfPosition = 23;
        // The player stands at 23, between the neighbours at 22 and 24, and the entry for that
        // middle place is left at its defaults.
        board.aroundSelf = {Entry("Gunner", 22, 14, "GB"), game::LeaderboardEntry{},
                            Entry("Tracks", 24, 12, "IT")};
        board.topDaily = Entry("Blitz", 3, 9, "FR");
        board.topStreak = Entry("IronMaiden", 1, 15, "DE");
        BackendManager::mostRecentLeaderboard = board;
        game::TankPrefs::SetString("challengeName", "Commander");
        // Class-wide; the base fixture's TearDown sets it back to 0.
        game::EventRun::HighestWins = 13;
    }
    void HoldMail() {
        using game::MailboxType;
        using game::RewardType;
        BackendManager::mailbox = std::vector<game::Mail>{
            Gift("a", MailboxType::ProgressReward, RewardType::Coin, 500, "10"),
            Gift("b", MailboxType::PlacementReward, RewardType::Chest, 1, "4"),
            Gift("c", MailboxType::Gift, RewardType::Gem, 25, "", "Thanks for playing!"),
            Gift("d", MailboxType::Compensation, RewardType::Coin, 1000, "Sorry for the outage")};
        // Stamped with the present so that the held mail counts as just fetched. The online tests
        // do the opposite and set MinValue to bring about a new fetch.
        BackendManager::mailboxFetchTime = engine::DateTime::UtcNow();
    }
};

TEST_F(SocialLook, LeaderboardMailboxAndCloudBackup) {
    Use(1280, 720);
    HoldBoard();
    ASSERT_NE(MenuController::ShowMenu<game::LeaderboardPopup>(), nullptr);
    Frames(20);
    EXPECT_GT(Capture("leaderboard.png", 1280, 720), 10);
    // Each popup is hidden before the next is shown, so one picture does not hold two of them.
    MenuController::HideMenu<game::LeaderboardPopup>();

    HoldMail();
    auto* mail = MenuController::ShowMenu<game::MailboxPopup>();
    ASSERT_NE(mail, nullptr);
    Frames(5);
    ASSERT_EQ(mail->mailElements.size(), 4u);
    // Index 2 picks a row and index 0 below picks the first claim made; they number different
    // lists. No frame runs in between, so the press itself has to reach the claim link, or Answer
    // finds an empty list and fails.
    mail->mailElements[2]->claimButton->button->Press();
    pending.Answer(0, game::BackendError::Ok);
    Frames(60);
    EXPECT_GT(Capture("mailbox.png", 1280, 720), 10);
    MenuController::HideMenu<game::MailboxPopup>();

    auto* cloud = MenuController::ShowMenu<game::CloudBackupPopup>();
    ASSERT_NE(cloud, nullptr);
    cloud->Init("3/13/2024 10:00:00 AM", nullptr, nullptr);
    Frames(10);
    EXPECT_GT(Capture("cloud_backup.png", 1280, 720), 10);
    // No does not close the popup but leads to a confirming step, which is why the same popup is
    // pictured twice.
    cloud->cloudBackupNoButton->Press();
    Frames(5);
    EXPECT_GT(Capture("cloud_backup_confirm.png", 1280, 720), 10);
    MenuController::HideMenu<game::CloudBackupPopup>();
}

TEST_F(SocialLook, ListsFrameAtFourThreeAndTwentyOneNine) {
    HoldBoard();
    HoldMail();
    // The height stays at 720 and the width sets the shape: 960 / 720 is 4:3, and 1680 / 720 is
    // 7:3, the same as 21:9. The data is held once for both rounds, while the popups are shown
    // anew after each change of size.
    for (auto [w, h, tag] : {std::tuple{960, 720, "4x3"}, std::tuple{1680, 720, "21x9"}}) {
        Use(w, h);
        ASSERT_NE(MenuController::ShowMenu<game::LeaderboardPopup>(), nullptr);
        Frames(10);
        EXPECT_GT(Capture(std::string("leaderboard_") + tag + ".png", w, h), 8);
        MenuController::HideMenu<game::LeaderboardPopup>();
        ASSERT_NE(MenuController::ShowMenu<game::MailboxPopup>(), nullptr);
        Frames(10);
        EXPECT_GT(Capture(std::string("mailbox_") + tag + ".png", w, h), 8);
        MenuController::HideMenu<game::MailboxPopup>();
    }
}

}  // namespace
