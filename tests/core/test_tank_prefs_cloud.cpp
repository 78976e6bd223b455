// The save store's side of the server copy: the hand-off, the fetch and its
// answers, the sync check and the restore.
#include <gtest/gtest.h>

#include "core/extensions.h"
#include "engine/log.h"
#include "test_tank_prefs_support.h"

using namespace savetest;
using engine::TimeSpan;
using game::CloudSaveAnswer;

namespace {

// An empty component that exists so RoutineOwner has an object to return.
class Owner : public engine::Component {};

// Stands in for the backend client: a session can be switched on, and the
// fetch answers when the test says so.
class FakeBackend : public game::CloudSaveService {
  public:
    Owner* owner = nullptr;
    bool authenticated = false;
    int fetches = 0;
    // Holds the store's callback between the request and the test's answer. It is empty when no
    // fetch is waiting.
    std::function<void(const CloudSaveAnswer&)> pending;

    engine::Component* RoutineOwner() override { return owner; }
    bool IsAuthenticated() override { return authenticated; }
    // Does not answer at once, so a test can look at the state while a request is open. A second
    // fetch would replace the waiting callback.
    void FetchSaveGame(std::function<void(const CloudSaveAnswer&)> answer) override {
        ++fetches;
        pending = std::move(answer);
    }
    void Answer(int error, std::string saveData) {
        ASSERT_TRUE(pending);
        // The callback is taken out and the member cleared before the call, so a new fetch started
        // from inside the callback is not erased afterwards.
        auto answer = std::move(pending);
        pending = nullptr;
        answer(CloudSaveAnswer{error, "", std::move(saveData)});
    }
};

// The server's form is Base64 of the plain JSON, without the scrambling that the save files use.
std::string CloudText(const SaveDictionary& d) {
    std::string json;
    return game::Extensions::ToBase64(TankPrefs::SerializeDictionary(d, json));
}

class CloudCopy : public SaveStoreTest {
  protected:
    // The order matters: the base fixture is set up first, then the service is registered and the
    // profile file put in place, and only then does the restart load it.
    void SetUp() override {
        SaveStoreTest::SetUp();
        backend_.owner = engine::GameObject::Create("backend")->AddComponent<Owner>();
        TankPrefs::SetCloudSaveService(&backend_);
        // A returning player with cards on two tanks and two levels.
        files_.Put(TankPrefs::SavePath(), TankPrefs::EncodeSaveFile(Local()),
                   now_ - TimeSpan::FromHours(1));
        Restart();
    }
    // The conversion flag keeps the load from saving, so write counts and the next file start from
    // a known state.
    static SaveDictionary Local() {
        return Dict({{"saveFileConverted", 1},
                     {"tank1Cards", 4},
                     {"tank2Cards", 2},
                     {"level0Unlocked", 1},
                     {"level1Unlocked", 1},
                     {"coins", 50},
                     {"lastSaved", std::string("03/13/2024 10:00:00")}});
    }
    // Starts a fetch and answers it with `saveData`; gives what `after` got.
    std::optional<bool> Fetch(int error, const std::string& saveData) {
        // Tells three outcomes apart: empty when no fetch went out or the callback did not run,
        // otherwise the result that the callback received.
        std::optional<bool> got;
        TankPrefs::GetCloudSave([&got](bool r) { got = r; });
        // The request waits for a session, so one frame has to pass after the session is switched
        // on before the backend is asked.
        backend_.authenticated = true;
        Frames(1);
        if (!backend_.pending) return std::nullopt;
        backend_.Answer(error, saveData);
        return got;
    }

    FakeBackend backend_;
};

TEST_F(CloudCopy, AnUnforcedHandOffAtStartUpOnlySaves) {
    int writes = files_.writes;
    // Nothing has been fetched or compared yet, so without force the hand-off writes the local
    // file and builds no text for the server.
    TankPrefs::SaveAndSendToCloud(false);
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_FALSE(TankPrefs::IsSafeToSendCloud());
    EXPECT_FALSE(TankPrefs::Data()->Contains("localEncrypted"));
    EXPECT_TRUE(TankPrefs::LastCloudText().empty());
}

TEST_F(CloudCopy, AForcedHandOffMarksTheLiveStoreAndBuildsTheCloudText) {
    // The local save runs first, and only then is the live store marked and the server text built.
    // That is why the file lags one save behind.
    TankPrefs::SaveAndSendToCloud(true);
    EXPECT_TRUE(TankPrefs::IsSafeToSendCloud());
    EXPECT_EQ(TankPrefs::GetInt("localEncrypted", 0), 1);
    // The file written by this save does not hold the mark yet; the next one does.
    auto first = TankPrefs::ReadSaveFileBytes(files_.Data(TankPrefs::SavePathAlt()));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->Contains("localEncrypted"));
    // The server text is built after the mark was set, so it matches the live store and not the
    // file just written.
    EXPECT_EQ(TankPrefs::LastCloudText(), CloudText(*TankPrefs::Data()));

    TankPrefs::SetInt("coins", 60);
    // The forced call has made sending allowed, so this call needs no force. The saves alternate,
    // which puts this one in the primary.
    TankPrefs::SaveAndSendToCloud(false);  // later unforced hand-offs rebuild it too
    auto second = TankPrefs::ReadSaveFileBytes(files_.Data(TankPrefs::SavePath()));
    ASSERT_TRUE(second);
    EXPECT_EQ(TankPrefs::GetInt("localEncrypted", 0), 1);
    EXPECT_TRUE(second->Contains("localEncrypted"));
    auto json = game::Extensions::FromBase64(TankPrefs::LastCloudText());
    ASSERT_TRUE(json);
    EXPECT_NE(json->find("\"coins\":60"), std::string::npos);
    EXPECT_NE(json->find("\"localEncrypted\":1"), std::string::npos);
}

TEST_F(CloudCopy, TheFetchWaitsForASession) {
    bool called = false;
    TankPrefs::GetCloudSave([&](bool) { called = true; });
    // The waiting routine runs on these frames but must not ask the backend without a session.
    Frames(5);
    EXPECT_EQ(backend_.fetches, 0);
    backend_.authenticated = true;
    Frames(1);
    EXPECT_EQ(backend_.fetches, 1);
    Frames(3);
    EXPECT_EQ(backend_.fetches, 1) << "asked once";
    EXPECT_FALSE(called) << "no answer yet";

    // Without a service the call ends with a log line, and the callback is never run, so a caller
    // cannot rely on being called back.
    TankPrefs::SetCloudSaveService(nullptr);
    engine::LogCapture log;
    TankPrefs::GetCloudSave([&](bool) { called = true; });
    EXPECT_TRUE(log.Contains("no backend client"));
    EXPECT_FALSE(called);
}

TEST_F(CloudCopy, AnswersAndTheSyncCheck) {
    SaveDictionary equal = Local();
    equal.Set("lastSaved", std::string("03/14/2024 09:30:00"));
    equal.Set("coins", 5);  // coins are not compared
    SaveDictionary ahead = Local();
    ahead.Set("tank1Cards", 5);      // one card more on one tank...
    ahead.Remove("level1Unlocked");  // ...and one level fewer: cards decide
    SaveDictionary behind = Local();
    behind.Set("tank2Cards", 1);
    SaveDictionary noStamp = Local();
    noStamp.Remove("lastSaved");

    struct Case {
        const char* what;
        int error;
        std::string saveData;
        // The callback's result and the three flags expected after the answer.
        bool result, fetched, synced, deferred;
    };
    // A usable copy needs Base64, JSON and a "lastSaved" entry. Equal progress completes the sync.
    // A copy that is behind, with tank 2 at 1 card against 2, leaves the sync open but defers the
    // popup, while one that is ahead does not defer it. A server without any copy counts as
    // fetched and synced although the result is false.
    const Case cases[] = {
        {"equal progress, another stamp", CloudSaveAnswer::Ok, CloudText(equal), true, true, true,
         true},
        {"the server is ahead", CloudSaveAnswer::Ok, CloudText(ahead), true, true, false, false},
        {"the server is behind", CloudSaveAnswer::Ok, CloudText(behind), true, true, false, true},
        {"no lastSaved", CloudSaveAnswer::Ok, CloudText(noStamp), false, false, false, false},
        {"no keys", CloudSaveAnswer::Ok, CloudText(SaveDictionary{}), false, false, false, false},
        {"not Base64", CloudSaveAnswer::Ok, "%%%", false, false, false, false},
        {"not JSON", CloudSaveAnswer::Ok, game::Extensions::ToBase64("{oops"), false, false, false,
         false},
        {"no copy on the server", CloudSaveAnswer::DataNotFound, "", false, true, true, false},
        {"another error", 3, CloudText(equal), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These flags are shared by the whole store and outlast a fetch, so a true left by one
        // case would hide a failure in the next.
        TankPrefs::HasCloudBeenFetched = false;
        TankPrefs::CloudSyncComplete = false;
        TankPrefs::DeferCloudRestorePopup = false;
        auto result = Fetch(c.error, c.saveData);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(TankPrefs::HasCloudBeenFetched, c.fetched);
        EXPECT_EQ(TankPrefs::CloudSyncComplete, c.synced);
        EXPECT_EQ(TankPrefs::DeferCloudRestorePopup, c.deferred);
        // Sending needs both flags: when the server is ahead or behind, the fetch succeeded but
        // the sync is still open.
        EXPECT_EQ(TankPrefs::IsSafeToSendCloud(), c.fetched && c.synced);
    }
    Fetch(CloudSaveAnswer::Ok, CloudText(equal));
    EXPECT_EQ(TankPrefs::CloudFileTime, DateTime(2024, 3, 14, 9, 30, 0));
}

TEST_F(CloudCopy, RestoreTakesTheServersCopyConvertsAndSavesIt) {
    // An old-form copy: it has an unlock key but no card count and no conversion flag. It also
    // carries the mark that a hand-off adds.
    SaveDictionary server = Dict({{"tank3_unlocked", 1},
                                  {"tank3Level", 3},
                                  {"coins", 999},
                                  {"localEncrypted", 1},
                                  {"lastSaved", std::string("03/14/2024 08:00:00")}});
    // Comparing the optional with true also fails when no answer arrived at all.
    ASSERT_EQ(Fetch(CloudSaveAnswer::Ok, CloudText(server)), true);
    int writes = files_.writes;
    TankPrefs::OverrideLocalWithCloudData();
    EXPECT_TRUE(TankPrefs::CloudSyncComplete);
    // The mark belongs to the copy on the server and is taken off when that copy becomes the local
    // store.
    EXPECT_FALSE(TankPrefs::Data()->Contains("localEncrypted"));
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 999);
    EXPECT_EQ(TankPrefs::GetInt("tank3Cards", 0), 40) << "an old-form copy is converted";
    EXPECT_FALSE(TankPrefs::Data()->Contains("tank1Cards")) << "the local profile is replaced";
    EXPECT_EQ(files_.writes, writes + 2) << "the conversion's save and the restore's save";
    // Loads again from the files, to show that the restored profile was written and not just held
    // in memory.
    LoadedNextRun();
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 999);
}

TEST_F(CloudCopy, RestoreNeedsAUsableCopy) {
    engine::LogCapture log;
    TankPrefs::OverrideLocalWithCloudData();  // nothing fetched at all
    SaveDictionary noStamp = Dict({{"coins", 1}});
    // The copy can be decoded but has no "lastSaved", so it is refused as a profile and the local
    // store must stay as it was.
    ASSERT_EQ(Fetch(CloudSaveAnswer::Ok, CloudText(noStamp)), false);
    TankPrefs::OverrideLocalWithCloudData();  // fetched, but not a profile
    EXPECT_EQ(log.Count("no usable server copy"), 2);
    EXPECT_EQ(TankPrefs::GetInt("coins", 0), 50);
    EXPECT_EQ(TankPrefs::GetInt("tank1Cards", 0), 4);
    EXPECT_FALSE(TankPrefs::CloudSyncComplete);
}

TEST_F(CloudCopy, CheckAndRestoreOffersThePopupWhenTheCopiesDiffer) {
    std::string shownDate;
    std::function<void()> useLocal, useCloud;
    int shown = 0;
    TankPrefs::ShowCloudBackupPopup = [&](const std::string& date, std::function<void()> local,
                                          std::function<void()> cloud) {
        ++shown;
        shownDate = date;
        // Both choices are kept instead of run, so the test decides when the player answers the
        // popup.
        useLocal = std::move(local);
        useCloud = std::move(cloud);
        return true;
    };
    int taken = 0;
    TankPrefs::OnCloudSaveTaken().Add([&] { ++taken; });

    SaveDictionary ahead = Local();
    // One card on a tank that the local profile has none for puts the server ahead, which is what
    // opens the popup.
    ahead.Set("tank3Cards", 1);
    ahead.Set("lastSaved", std::string("03/14/2024 18:05:09"));
    // The check may start before there is a session; it carries on once the backend has one and
    // has answered.
    TankPrefs::CheckCloudSyncAndRestore();
    backend_.authenticated = true;
    Frames(1);
    backend_.Answer(CloudSaveAnswer::Ok, CloudText(ahead));
    ASSERT_EQ(shown, 1);
    // The stored stamp 18:05:09 is shown on a 12-hour clock and without leading zeros.
    EXPECT_EQ(shownDate, "3/14/2024 6:05:09 PM");
    useCloud();
    EXPECT_TRUE(TankPrefs::CloudSyncComplete);
    EXPECT_EQ(taken, 1);

    // An equal copy needs no choice.
    TankPrefs::CloudSyncComplete = false;
    TankPrefs::CheckCloudSyncAndRestore();
    Frames(1);
    backend_.Answer(CloudSaveAnswer::Ok, CloudText(Local()));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(TankPrefs::CloudSyncComplete);
}

}  // namespace
