// The cloud copy at start-up: when it is offered, the popup's three views,
// both choices (the local profile kept or replaced, nothing lost, and the
// next run loading what was chosen), the retry rules and a server-less run.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle/tank_game.h"
#include "core/extensions.h"
#include "core/player_data_keys.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "online/platform_manager.h"
#include "test_social_fixture.h"

namespace {

using game::CloudBackupPopup;
using game::CloudRestore;
using game::CloudSaveAnswer;
using game::MenuController;
using game::TankPrefs;
using garagetest::Shown;
using PDM = game::PlayerDataManager;

// Plays a returning or new player's start-up against a fake save service. SetUp builds a richer
// profile, keeps it as base64 text to stand for the cloud copy, then begins a fresh run with 50
// coins. Tests start the restore, step a frame so the fetch reaches the fake, and hand back an
// answer, which may open a popup or schedule a retry. The results are read from static state
// (saved values, sync flags, the running match, the time scale), so flags left by one offer have
// to be cleared before the next.
class Owner : public engine::Component {};

// The backend's side of the save fetch: answers when the test says so.
class FakeCloud : public game::CloudSaveService {
  public:
    engine::Component* owner = nullptr;
    int fetches = 0;
    // Holds one callback at a time: a second fetch before the answer replaces the first.
    std::function<void(const CloudSaveAnswer&)> pending;

    engine::Component* RoutineOwner() override { return owner; }
    bool IsAuthenticated() override { return true; }
    // Counts the request and parks its callback, so a test can look at the waiting state before it
    // calls Answer.
    void FetchSaveGame(std::function<void(const CloudSaveAnswer&)> answer) override {
        ++fetches;
        pending = std::move(answer);
    }
    void Answer(int error, std::string saveData = "") {
        ASSERT_TRUE(pending) << "no fetch is waiting";
        // The callback is moved out and the slot cleared before the call, because the answer may
        // lead to another fetch; clearing afterwards would throw away that new callback.
        auto answer = std::move(pending);
        pending = nullptr;
        answer(CloudSaveAnswer{error, "", std::move(saveData)});
    }
};

class CloudTest : public socialtest::SocialTest {
  protected:
    void SetUp() override {
        SocialTest::SetUp();
        auto* backend =
            engine::GameObject::Create("BackendManager")->AddComponent<game::BackendManager>();
        // A server as far as the client knows; the save fetch is the fake's.
        backend->SetTransport(std::make_unique<game::HttpBackendTransport>());
        // Set before the first frame; the fake returns null from RoutineOwner until then.
        cloud_.owner = backend;
        Frames(1);
        TankPrefs::SetCloudSaveService(&cloud_);
        game::PlatformManager::ReconnectingWithGooglePlay = false;
        // The cloud's progress: more cards and coins than this device will have.
        game::TankPrefs::SetInt(game::profilekeys::Coins, 777);
        PDM::AddTankCards(At(0), 25, false);
        // A fixed date, so the popup tests can look for 2024 in the text they show.
        TankPrefs::SetString("lastSaved", "03/13/2024 10:00:00");
        std::string json;
        // Has to be taken before NewRun resets the data: this text carries the 777 coins and 25
        // cards.
        cloudText_ =
            game::Extensions::ToBase64(TankPrefs::SerializeDictionary(*TankPrefs::Data(), json));
        // This device: a fresh install with a little progress of its own.
        NewRun(false);
        // Saved after NewRun has already tried to load, so the current run still counts as one
        // that found no local save. Calling NewRun(true) later loads these 50 coins.
        TankPrefs::SetInt(game::profilekeys::Coins, 50);
        TankPrefs::Save();
    }
    void TearDown() override {
        // An open offer holds the time scale at 0, and a test may end with the popup still up.
        engine::Time::SetTimeScale(1);
        game::TankGame::Running = false;
        SocialTest::TearDown();
    }
    // The next run; `keepFiles` false starts from no save files at all.
    void NewRun(bool keepFiles) {
        // The main, backup and alternative files all go, since one left behind could give the new
        // run a profile to load.
        if (!keepFiles)
            for (const auto& p :
                 {TankPrefs::SavePath(), TankPrefs::SavePathBackup(), TankPrefs::SavePathAlt()})
                std::filesystem::remove(p);
        TankPrefs::ResetForTests();
        TankPrefs::Initialize();
        // Registered again after the reset, so the new run's fetches still reach the fake.
        TankPrefs::SetCloudSaveService(&cloud_);
    }
    // A returning player's start-up, answered with the cloud copy.
    CloudBackupPopup* Offer() {
        // Returns null when no popup opened. The frame between the two calls matters: Answer needs
        // a fetch already waiting, and fails the test if there is none.
        CloudRestore::HandleIsNewUser(false);
        Frames(1);
        cloud_.Answer(CloudSaveAnswer::Ok, cloudText_);
        return MenuController::IsShown<CloudBackupPopup>()
                   ? MenuController::GetMenu<CloudBackupPopup>()
                   : nullptr;
    }
    // The default of -1 tells a missing coin entry from a balance of 0.
    static int Coins() { return TankPrefs::GetInt(game::profilekeys::Coins, -1); }
    static void Press(const engine::Ref<engine::Button>& b) { b->Press(); }

    FakeCloud cloud_;
    std::string cloudText_;
};

TEST_F(CloudTest, KeepingTheLocalDataPassesThroughTheConfirmationAndKeepsIt) {
    CloudBackupPopup* p = Offer();
    ASSERT_NE(p, nullptr) << "a fresh install with a cloud copy further on is offered it";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(Shown(p->cloudBackupMainContainer));
    EXPECT_FALSE(Shown(p->cloudBackupConfirmationContainer));
    const std::string date = p->cloudBackupDateText->text();
    EXPECT_NE(date.find("2024"), std::string::npos) << date;

    // Refusing does not decide anything yet; it swaps the offer for the confirmation view, whose
    // own No leads back with the same date.
    Press(p->cloudBackupNoButton);
    EXPECT_TRUE(Shown(p->cloudBackupConfirmationContainer));
    EXPECT_FALSE(Shown(p->cloudBackupMainContainer));
    Press(p->cloudBackupConfirmNoButton);  // back to the offer
    EXPECT_TRUE(Shown(p->cloudBackupMainContainer));
    EXPECT_EQ(p->cloudBackupDateText->text(), date);
    Press(p->cloudBackupNoButton);
    Press(p->cloudBackupConfirmYesButton);
    EXPECT_FALSE(MenuController::IsShown<CloudBackupPopup>());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(TankPrefs::CloudSyncComplete);
    EXPECT_FALSE(game::TankGame::Running) << "no match was running, so none is started";
    EXPECT_EQ(Coins(), 50);

    // Restarting from the kept files shows that the choice reached the disk and not just memory.
    NewRun(true);
    EXPECT_EQ(Coins(), 50) << "the next run loads the local progress";
}

TEST_F(CloudTest, UsingTheCloudCopyReplacesTheLocalDataBeforeOk) {
    CloudBackupPopup* p = Offer();
    ASSERT_NE(p, nullptr);
    Press(p->cloudBackupYesButton);
    EXPECT_TRUE(Shown(p->cloudBackupLoadedContainer));
    // The swap happens on Yes; the OK button closes the popup and lets time run again.
    EXPECT_EQ(Coins(), 777) << "replaced at once, before OK";
    Press(p->cloudBackupLoadedOkButton);
    EXPECT_FALSE(MenuController::IsShown<CloudBackupPopup>());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(PDM::BeenInAppBefore);

    NewRun(true);
    EXPECT_EQ(Coins(), 777) << "the next run loads the cloud progress";
    EXPECT_GE(PDM::GetTankCardCount(At(0)), 25);
}

TEST_F(CloudTest, ALocalLoadThatSucceededIsNeverOfferedTheCloudCopy) {
    NewRun(true);  // the save written in SetUp loads
    ASSERT_TRUE(TankPrefs::LocalLoadSucceeded());
    // The fetch is still made and answered here, as Answer would fail otherwise; what the
    // successful local load holds back is the popup.
    EXPECT_EQ(Offer(), nullptr);
    // Unless the player had just signed in from the cloud dialog.
    game::PlatformManager::ReconnectingWithGooglePlay = true;
    // Cleared so that a finished sync cannot be what decides this second offer.
    TankPrefs::CloudSyncComplete = false;
    EXPECT_NE(Offer(), nullptr);
    EXPECT_FALSE(game::PlatformManager::ReconnectingWithGooglePlay) << "the mark is used once";
}

TEST_F(CloudTest, ADecidedOrBehindCloudCopyIsNotOffered) {
    struct Case {
        bool syncComplete, defer;
        bool offered;
    };
    // With both flags clear the copy is offered; either one alone is enough to stop it.
    for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        // Closes the popup a previous row opened, so IsShown speaks for the current row.
        MenuController::HideMenu<CloudBackupPopup>();
        TankPrefs::CloudSyncComplete = c.syncComplete;
        TankPrefs::DeferCloudRestorePopup = c.defer;
        // Called directly, without a fetch, so the two flags are what differs between rows.
        CloudRestore::OnCloudSave(false, true);
        EXPECT_EQ(MenuController::IsShown<CloudBackupPopup>(), c.offered)
            << c.syncComplete << c.defer;
    }
}

TEST_F(CloudTest, InAMatchUsingTheCloudEndsItAndKeepingLocalResumesIt) {
    int hidden = 0;
    CloudRestore::links.hideBattleScreens = [&] { ++hidden; };
    game::TankGame::Running = true;
    CloudBackupPopup* p = Offer();
    ASSERT_NE(p, nullptr);
    Press(p->cloudBackupNoButton);
    Press(p->cloudBackupConfirmYesButton);
    EXPECT_TRUE(game::TankGame::Running) << "keep-local puts back the match it found";
    EXPECT_EQ(hidden, 0);

    // Keeping the local data marked the sync complete, which would block the second offer.
    TankPrefs::CloudSyncComplete = false;
    p = Offer();
    ASSERT_NE(p, nullptr);
    Press(p->cloudBackupYesButton);
    Press(p->cloudBackupLoadedOkButton);
    EXPECT_FALSE(game::TankGame::Running);
    EXPECT_GE(hidden, 1) << "the in-battle screens close";
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(CloudTest, NoCopyOnTheServerEndsTheFetchingAndOtherFailuresRetryLater) {
    CloudRestore::HandleIsNewUser(false);
    Frames(1);
    cloud_.Answer(CloudSaveAnswer::DataNotFound);
    Frames(600, 1.0);  // ten minutes
    EXPECT_EQ(cloud_.fetches, 1) << "nothing to fetch: no endless loop";
    EXPECT_TRUE(TankPrefs::HasCloudBeenFetched);

    // The not-found answer set this mark; it is cleared so that fetching can start again.
    TankPrefs::HasCloudBeenFetched = false;
    CloudRestore::HandleIsNewUser(false);
    Frames(1);
    // The second fetch fails here. Four one-second frames leave the count at 2, and two more pass
    // the 5 s delay and make it 3. After the next failure, 9 s is too short for the 10 s delay and
    // 11 s is enough.
    cloud_.Answer(1);  // any other failure
    EXPECT_EQ(CloudRestore::RetriesScheduled(), 1);
    Frames(4, 1.0);
    EXPECT_EQ(cloud_.fetches, 2) << "not at once";
    Frames(2, 1.0);
    EXPECT_EQ(cloud_.fetches, 3) << "after 5 s";
    cloud_.Answer(1);
    Frames(9, 1.0);
    EXPECT_EQ(cloud_.fetches, 3);
    Frames(2, 1.0);
    EXPECT_EQ(cloud_.fetches, 4) << "then after 10 s";
}

TEST_F(CloudTest, ANewPlayerFetchesNothingAndMarksWhatsNewSeen) {
    // Cleared first, so finding it true afterwards can be credited to the call.
    TankPrefs::SavingEOF = false;
    CloudRestore::HandleIsNewUser(true);
    EXPECT_TRUE(TankPrefs::HasCloudBeenFetched);
    EXPECT_EQ(TankPrefs::GetInt("whatsNewSeen", 0), 1);
    EXPECT_TRUE(TankPrefs::SavingEOF) << "a save at the end of the frame is asked for";
    Frames(10);
    EXPECT_EQ(cloud_.fetches, 0);
}

TEST_F(CloudTest, WithoutAServerNothingIsFetched) {
    // Replaces the HTTP transport from SetUp, which is what made the client believe it had a
    // server.
    game::BackendManager::instance()->SetTransport(std::make_unique<game::DroppingTransport>());
    CloudRestore::HandleIsNewUser(false);
    Frames(10);
    EXPECT_EQ(cloud_.fetches, 0);
    EXPECT_FALSE(MenuController::IsShown<CloudBackupPopup>());
}

}  // namespace

namespace {

TEST_F(CloudTest, TheManualDialogShowsBothDatesAndLoadsTheCopy) {
    using game::CloudSavePopup;
    // No session: it waits on the platform's sign-in, which never answers here.
    auto* p = MenuController::ShowMenu<CloudSavePopup>();
    ASSERT_NE(p, nullptr);
    // Several frames pass with no sign-in, and the dialog must stay on its loading view without
    // fetching.
    Frames(3);
    EXPECT_TRUE(Shown(p->cloudSaveLoadingContainer));
    EXPECT_EQ(cloud_.fetches, 0);
    MenuController::HideMenu<CloudSavePopup>();

    // The stored session has to be in place before Initialize; its expiry in 2099 keeps it valid
    // while the test runs.
    engine::Prefs::SetString(
        game::BackendManager::SessionTokenKey,
        R"({"sequence":1,"token":"t","expirationTimeUtc":"1/1/2099 12:00:00 AM"})");
    game::BackendManager::instance()->Initialize();
    // Registered again after Initialize, so the dialog's fetch goes to the fake whatever that call
    // sets up.
    TankPrefs::SetCloudSaveService(&cloud_);
    p = MenuController::ShowMenu<CloudSavePopup>();
    Frames(1);
    cloud_.Answer(CloudSaveAnswer::Ok, cloudText_);
    EXPECT_TRUE(Shown(p->cloudSaveLoadedContainer));
    EXPECT_FALSE(Shown(p->cloudSaveLoadingContainer));
    EXPECT_NE(p->cloudSaveDateText->text().find("2024"), std::string::npos);
    // The local save carries the time of the test run, so the check asks just for some text.
    EXPECT_FALSE(p->localSaveDateText->text().empty());
    p->useCloudSaveButton->Press();
    EXPECT_TRUE(Shown(p->cloudSaveLoadedSuccessContainer));
    EXPECT_EQ(Coins(), 777);
    p->cloudSaveLoadedOkButton->Press();
    EXPECT_FALSE(MenuController::IsShown<CloudSavePopup>());
}

}  // namespace
