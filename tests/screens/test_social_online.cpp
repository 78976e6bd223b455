// The cloud copy, the leaderboard and the mailbox against the loopback test
// game server: a returning player's start-up offers the server's copy and
// the next run loads what was chosen; the leaderboard fills from the answer
// and a shorter answer hides the rows of the longer one; a mail claimed on
// the server is granted once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/extensions.h"
#include "core/player_data_keys.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "online/online_links.h"
#include "screens/chest_popup.h"
#include "support/test_event_backend.h"
#include "support/test_game_server.h"
#include "test_social_fixture.h"
#include "ui/toggle_button.h"

namespace {

using game::CloudBackupPopup;
using game::MenuController;
using game::TankPrefs;
using garagetest::Shown;
using socialtest::BackendManager;
using socialtest::Entry;
using testsupport::TestEventBackend;
using testsupport::TestGameServer;
using PDM = game::PlayerDataManager;

// Whole seconds since 1970 by the engine's clock; the integer division drops the fraction.
int64_t UnixNow() {
    return (engine::DateTime::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks) /
           engine::TimeSpan::TicksPerSecond;
}

// Runs the menu scene against a loopback server with the real claim links, so the inherited list
// of pending claims is not used here. A test puts its data on the server through events.With,
// makes the client, and then pumps frames until the answer shows.
class OnlineSocialTest : public socialtest::SocialTest {
  protected:
    void SetUp() override {
        SocialTest::SetUp();
        // Has to follow the base SetUp, which installs the claim link that waits for the test;
        // called earlier, the real link would be overwritten.
        game::ConnectOnlineLinks();  // the real claims and the start-up's cloud handling
        events.OpenAround(UnixNow());
        server.Use();
        // A signed-in player: the cloud fetch waits for a session.
        engine::Prefs::SetString(
            BackendManager::SessionTokenKey,
            R"({"sequence":1,"token":"t0k","expirationTimeUtc":"1/1/2099 12:00:00 AM"})");
        // Marks the player as a returning one, the case in which the log-in routine goes on to the
        // cloud handling.
        engine::Prefs::SetInt("isNewUser", 0);
    }
    void TearDown() override {
        // The time scale and the handler below are class-wide, so what a test leaves in them would
        // carry over into the next.
        engine::Time::SetTimeScale(1);
        BackendManager::isNewUserHandler = nullptr;
        SocialTest::TearDown();
    }
    // Call this once the server's data is in place, since the new client starts asking by itself.
    // A failed connection check is reported but does not stop the test.
    BackendManager* Client() {
        auto* c = engine::GameObject::Create("BackendManager")->AddComponent<BackendManager>();
        EXPECT_TRUE(BackendManager::IsConnected());
        return c;
    }
    // Tries up to 600 frames with 5 ms of sleep after each, so it gives up after no less than 3
    // seconds. The sleep leaves real time for an answer to arrive. The condition is asked once
    // more at the end, so it must not have side effects.
    template <class F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Removes all three save paths so that no copy is left for the next Initialize to read. A path
    // that does not exist is no error for remove.
    static void RemoveSaveFiles() {
        for (const auto& p :
             {TankPrefs::SavePath(), TankPrefs::SavePathBackup(), TankPrefs::SavePathAlt()})
            std::filesystem::remove(p);
    }
    // The default of -1 tells a missing entry from a player with 0 coins.
    static int Coins() { return TankPrefs::GetInt(game::profilekeys::Coins, -1); }

    // Declared before events, which is built on it. Members are destroyed in reverse order, so the
    // server outlives the backend that refers to it.
    TestGameServer server;
    TestEventBackend events{server};
};

TEST_F(OnlineSocialTest, ChoosingTheCloudCopyAtStartUpLoadsItInTheNextRun) {
    // What the server keeps: a player further on than this device.
    TankPrefs::SetInt(game::profilekeys::Coins, 4321);
    PDM::AddTankCards(At(0), 30, false);
    // Set by hand so that the copy carries a known date; the popup's text is later searched for
    // its year.
    TankPrefs::SetString("lastSaved", "03/13/2024 10:00:00");
    std::string json;
    // Taken from the live prefs while they still hold the richer player, so it must come before
    // the reset below.
    const std::string copy =
        game::Extensions::ToBase64(TankPrefs::SerializeDictionary(*TankPrefs::Data(), json));
    events.With([&](auto& s) { s.savedGame = copy; });
    // This device: a fresh install.
    RemoveSaveFiles();
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    // 10 here against 4321 in the copy, so the coins alone show which side won.
    TankPrefs::SetInt(game::profilekeys::Coins, 10);
    TankPrefs::Save();

    Client();  // its log-in routine hands the returning player to the cloud handling
    ASSERT_TRUE(PumpUntil([] { return MenuController::IsShown<CloudBackupPopup>(); }));
    EXPECT_EQ(server.Count("fetchSaveGame"), 1);
    auto* popup = MenuController::GetMenu<CloudBackupPopup>();
    EXPECT_NE(popup->cloudBackupDateText->text().find("2024"), std::string::npos);
    // Yes leads to a second step, and its OK closes the popup. The coins are checked after both
    // presses.
    popup->cloudBackupYesButton->Press();
    popup->cloudBackupLoadedOkButton->Press();
    EXPECT_FALSE(MenuController::IsShown<CloudBackupPopup>());
    EXPECT_EQ(Coins(), 4321);

    // Stands in for a restart: what is in memory is dropped and the prefs are set up again, so the
    // check below fails if the choice was applied but not saved.
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    EXPECT_EQ(Coins(), 4321) << "the next run starts from the cloud copy";
    EXPECT_GE(PDM::GetTankCardCount(At(0)), 30);
}

// The same two players as in the test above, with the opposite choice.
TEST_F(OnlineSocialTest, KeepingTheLocalDataAtStartUpKeepsItInTheNextRun) {
    TankPrefs::SetInt(game::profilekeys::Coins, 4321);
    PDM::AddTankCards(At(0), 30, false);
    TankPrefs::SetString("lastSaved", "03/13/2024 10:00:00");
    std::string json;
    const std::string copy =
        game::Extensions::ToBase64(TankPrefs::SerializeDictionary(*TankPrefs::Data(), json));
    events.With([&](auto& s) { s.savedGame = copy; });
    RemoveSaveFiles();
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    TankPrefs::SetInt(game::profilekeys::Coins, 10);
    TankPrefs::Save();

    Client();
    ASSERT_TRUE(PumpUntil([] { return MenuController::IsShown<CloudBackupPopup>(); }));
    auto* popup = MenuController::GetMenu<CloudBackupPopup>();
    // Refusing the copy takes two presses, No and then the confirming Yes.
    popup->cloudBackupNoButton->Press();
    popup->cloudBackupConfirmYesButton->Press();
    // Once the choice is made, game time must run at its normal rate.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    EXPECT_EQ(Coins(), 10) << "the next run starts from this device's progress";
}

TEST_F(OnlineSocialTest, AServerWithoutACopyIsAskedOnce) {
    Client();
    ASSERT_TRUE(PumpUntil([&] { return server.Count("fetchSaveGame") == 1; }));
    // Another 300 frames with a large step give a repeated request the chance to come; it would
    // raise the count above 1.
    for (int i = 0; i < 30; ++i) {
        Frames(10, 1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.Count("fetchSaveGame"), 1);
    EXPECT_FALSE(MenuController::IsShown<CloudBackupPopup>());
}

TEST_F(OnlineSocialTest, TheLeaderboardFillsFromTheServersAnswer) {
    game::FetchLeaderboardResponse board;
    // Wins run from 89 for P1 down to 82 for P8.
    for (int i = 1; i <= 8; ++i)
        board.topPlayers.push_back(Entry("P" + std::to_string(i), i, 90 - i));
    board.selfPosition = 12;
    board.aroundSelf = {Entry("Above", 11, 20), Entry("Me", 12, 19), Entry("Below", 13, 18)};
    board.topDaily = Entry("Daily", 0, 7);
    events.With([&](auto& s) { s.leaderboard = board; });
    BackendManager* client = Client();
    client->FetchEventStatus(nullptr, true);
    ASSERT_TRUE(PumpUntil([] { return BackendManager::serverTimeSynced; }));

    auto* p = MenuController::ShowMenu<game::LeaderboardPopup>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Shown(p->contentContainer); }));
    EXPECT_EQ(server.Count("fetchLeaderboard"), 1);
    EXPECT_TRUE(Shown(p->top8Separator));
    // By rank the seventh row would be P7. The player stands at 12, outside the top list, so this
    // row goes to the middle entry of aroundSelf and carries the arrow.
    EXPECT_EQ(p->leaderboardElements[6]->nameText->text(), "Me");
    EXPECT_TRUE(Shown(p->leaderboardElements[6]->arrowContainer));
    EXPECT_TRUE(Shown(p->dailyTopContainer));
    ASSERT_TRUE(PumpUntil([&] { return Shown(p->timerParams); }));
    EXPECT_FALSE(p->timerParams->parameters().at("TIME").empty());

    // A later, shorter answer: the rows it does not fill are hidden.
    board.topPlayers.resize(3);
    // Position 2 lies within the three top players, so the separator goes. The three old entries
    // in aroundSelf are still sent but must add no rows: 3 are shown, not 6.
    board.selfPosition = 2;
    events.With([&](auto& s) { s.leaderboard = board; });
    MenuController::HideMenu<game::LeaderboardPopup>();
    // Makes the held leaderboard look old, so showing the popup again sends a second request.
    BackendManager::leaderboardFetchTime = engine::DateTime::MinValue();
    p = MenuController::ShowMenu<game::LeaderboardPopup>();
    // The count alone could be reached while the answer is still on its way, so the client must
    // also have finished fetching.
    ASSERT_TRUE(PumpUntil([&] {
        return server.Count("fetchLeaderboard") == 2 && !BackendManager::fetchingLeaderboard;
    }));
    Frames(2);
    int shown = 0;
    // Shown gives a bool, which adds 1 for a visible row.
    for (const auto& row : p->leaderboardElements) shown += Shown(row);
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(Shown(p->top8Separator));
}

TEST_F(OnlineSocialTest, AMailClaimedOnTheServerIsGrantedOnce) {
    game::Mail gift;
    gift.mailId = "gift-1";
    gift.mailType = static_cast<int>(game::MailboxType::Gift);
    gift.reward.type = static_cast<int>(game::RewardType::Coin);
    gift.reward.amount = 300;
    // For a gift, the text in the reward's data is what the row shows as its message.
    gift.reward.data = "Welcome back";
    events.With([&](auto& s) { s.otherMail = {gift}; });
    Client();
    // Read before the claim, so the checks measure the gain of 300 whatever the player started
    // with.
    const int coins = PDM::GetCoins();
    auto* p = MenuController::ShowMenu<game::MailboxPopup>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return p->mailElements.size() == 1; }));
    Frames(1);  // the row's button is wired on its first frame
    EXPECT_EQ(p->mailElements[0]->messageText->text(), "Welcome back");
    p->mailElements[0]->claimButton->button->Press();
    // The press only starts the claim. The button state and the coins are checked once the popup
    // has stopped claiming.
    ASSERT_TRUE(PumpUntil([&] { return !p->claimingMail; }));
    EXPECT_EQ(p->mailElements[0]->claimButton->currentState,
              game::ToggleButton::ButtonState::Toggled);
    EXPECT_EQ(PDM::GetCoins(), coins + 300);
    EXPECT_EQ(server.Count("claimMailboxItem"), 1);

    // The mailbox fetched again no longer holds it.
    MenuController::HideMenu<game::MailboxPopup>();
    // Forces a second fetch. An empty list shows that the server dropped the mail, and the
    // unchanged coins show that fetching again grants nothing more.
    BackendManager::mailboxFetchTime = engine::DateTime::MinValue();
    p = MenuController::ShowMenu<game::MailboxPopup>();
    ASSERT_TRUE(PumpUntil(
        [&] { return server.Count("fetchMailbox") == 2 && !BackendManager::fetchingMailbox; }));
    Frames(2);
    EXPECT_TRUE(p->mailElements.empty());
    EXPECT_EQ(PDM::GetCoins(), coins + 300);
}

}  // namespace

namespace {

TEST_F(OnlineSocialTest, AMailChestOpensInTheChestPopupAndIsKept) {
    game::Mail chest;
    chest.mailId = "chest-1";
    chest.mailType = static_cast<int>(game::MailboxType::Compensation);
    chest.reward.type = static_cast<int>(game::RewardType::Chest);
    // The rarity picks which opened-chest counter is compared below.
    chest.reward.rarity = static_cast<int>(game::Rarity::Rare);
    chest.reward.amount = 1;
    events.With([&](auto& s) { s.otherMail = {chest}; });
    Client();
    const int opened = PDM::GetChestsOpenedCount(game::Rarity::Rare);
    auto* p = MenuController::ShowMenu<game::MailboxPopup>();
    ASSERT_TRUE(PumpUntil([&] { return p->mailElements.size() == 1; }));
    // Without this frame the press below would meet a button that is not wired yet.
    Frames(1);
    p->mailElements[0]->claimButton->button->Press();
    ASSERT_TRUE(PumpUntil([&] { return !p->claimingMail; }));
    EXPECT_TRUE(MenuController::IsShown<game::ChestPopup>()) << "the chest opens at once";
    // An empty queue together with a counter one higher shows that the chest was opened and not
    // just put aside for later.
    EXPECT_TRUE(PDM::chestQueue.empty());
    EXPECT_EQ(PDM::GetChestsOpenedCount(game::Rarity::Rare), opened + 1);
    // Granted in a save: the next run has it and queues nothing again.
    TankPrefs::ResetForTests();
    TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetChestsOpenedCount(game::Rarity::Rare), opened + 1);
}

}  // namespace
