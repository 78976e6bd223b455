/*
 * Checks the client without a server: start-up, the stored session, the weekly maintenance window,
 * the fetch guards and the requests that calls build. Preferences are written before MakeClient,
 * because the client reads them as it starts. SetNow moves the device clock and Frames lets
 * waiting routines go on. Requests land in routes and bodies, where the same index means the same
 * request. As no answers arrive, the tests set the class-wide fields by hand to the state an
 * answer would have left.
 */
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::DayOfWeek;
using engine::Prefs;
using game::BackendManager;
using game::DayAndTime;
using game::TankPrefs;

// Seconds are zero and the kind is UTC, so the tables can name moments to the minute without
// depending on the machine's time zone.
DateTime Utc(int y, int mo, int d, int h, int mi) {
    return DateTime(y, mo, d, h, mi, 0, DateTimeKind::Utc);
}

// Pastes the expiry in unescaped and unchecked, so that a test can store a form the client must
// reject.
std::string TokenJson(const std::string& expiry) {
    return R"({"sequence":3,"token":"secret-token","expirationTimeUtc":")" + expiry + "\"}";
}

using BackendStartUp = testsupport::BackendTest;

TEST_F(BackendStartUp, EmptyPreferencesGiveAReturningPlayerWithoutSession) {
    std::vector<bool> newUser;
    float progress = 0;
    // Both handlers are in place before the client exists, so that no early call is missed.
    BackendManager::isNewUserHandler = [&](bool isNew) { newUser.push_back(isNew); };
    // The co_return makes this lambda a routine that the client can run, though it has nothing to
    // wait for.
    BackendManager::addLoadingProgress = [&](float value) -> engine::Routine {
        progress += value;
        co_return;
    };

    auto* client = MakeClient();
    EXPECT_EQ(BackendManager::instance(), client);
    EXPECT_FALSE(client->SessionToken().has_value());
    EXPECT_FALSE(BackendManager::HasConnected);
    EXPECT_TRUE(newUser.empty()) << "waits for the save store";

    Frames(1);
    // Connecting takes one frame and does not need the save store; the new-user answer does.
    EXPECT_TRUE(BackendManager::HasConnected);
    EXPECT_TRUE(newUser.empty());

    // The start-up manager initialises the client a second time.
    client->Initialize();
    // Two start-ups are now waiting, and frames alone do not release them.
    Frames(3);
    EXPECT_TRUE(newUser.empty());

    // Releases both waits at the next frame. Each start-up reports once, so the handler is called
    // twice and the two together add 0.2 to the progress.
    TankPrefs::Initialize();
    Frames(1);
    EXPECT_EQ(newUser, (std::vector<bool>{false, false}));
    EXPECT_FLOAT_EQ(progress, 0.2f);
    // Further frames must not repeat the report.
    Frames(5);
    EXPECT_EQ(newUser.size(), 2u);
}

TEST_F(BackendStartUp, StoredNewUserFlag) {
    Prefs::SetInt("isNewUser", 1);
    std::vector<bool> newUser;
    BackendManager::isNewUserHandler = [&](bool isNew) { newUser.push_back(isNew); };
    // With the save store ready before the client is made, the handler is called within MakeClient
    // and no frame is needed.
    TankPrefs::Initialize();
    MakeClient();
    EXPECT_EQ(newUser, std::vector<bool>{true});
}

// Two separate questions: whether the stored token is kept, and whether it authenticates. A token
// from 2020 is dropped normally but kept after an explicit sign-out, and even then it does not
// authenticate. The last row lies in 2030 but is not in the twelve-hour form, so it counts as not
// valid and is dropped.
TEST_F(BackendStartUp, StoredTokenKeptWhileValidOrAfterExplicitSignOut) {
    struct Row {
        const char* expiry;
        int explicitSignOut;
        bool kept;
        bool authenticated;
    };
    for (auto row :
         {Row{"1/5/2030 10:00:00 PM", 0, true, true}, Row{"1/5/2020 10:00:00 PM", 0, false, false},
          Row{"1/5/2020 10:00:00 PM", 1, true, false},
          Row{"2030-01-05T22:00:00Z", 0, false, false}}) {
        // Written anew for each row, so that no row depends on what the previous client left in
        // the preferences.
        Prefs::SetString("sessionTokenKey", TokenJson(row.expiry));
        Prefs::SetInt("explicitSignOut", row.explicitSignOut);
        auto* client = MakeClient();
        EXPECT_EQ(client->SessionToken().has_value(), row.kept) << row.expiry;
        EXPECT_EQ(client->IsAuthenticated(), row.authenticated) << row.expiry;
        // A dropped token leaves the optional empty, so its text may be read only in the rows that
        // keep it.
        if (row.kept) {
            EXPECT_EQ(client->SessionToken()->token, "secret-token");
        }
    }
}

TEST_F(BackendStartUp, UnreadableStoredTokenMeansNoSessionLoggedOnce) {
    engine::LogCapture log;
    Prefs::SetString("sessionTokenKey", "{not json");
    Prefs::SetInt("explicitSignOut", 1);
    auto* client = MakeClient();
    // A second start-up meets the same unreadable text and must not log it again.
    client->Initialize();
    EXPECT_FALSE(client->SessionToken().has_value());
    EXPECT_EQ(log.Count("stored session is unreadable"), 1);
    EXPECT_EQ(Prefs::GetString("sessionTokenKey"), "{not json") << "the stored text is kept";
}

TEST_F(BackendStartUp, EraseToken) {
    Prefs::SetString("sessionTokenKey", TokenJson("1/5/2030 10:00:00 PM"));
    auto* client = MakeClient();
    // Makes sure there is a session to erase; otherwise the checks below would pass without
    // EraseToken doing anything.
    ASSERT_TRUE(client->IsAuthenticated());
    client->EraseToken();
    EXPECT_FALSE(client->SessionToken().has_value());
    // The fallback "x" would come back if the key were gone, so this also shows that the key stays
    // and its old text is replaced.
    EXPECT_EQ(Prefs::GetString("sessionTokenKey", "x"), "");
}

class IsAuthenticatedTable : public testsupport::BackendTest {};

// The clock stands at four minutes past midnight, which is written 12:04 AM. An expiry of 12:05 AM
// is therefore one minute ahead and valid, while 12:03 AM has passed. An hour of 22 is refused
// with or without PM, although the date lies in 2030: a time that cannot be read counts as
// expired.
TEST_F(IsAuthenticatedTable, TwelveHourFormOnly) {
    // The device clock: 5 January 2024, 00:04 UTC.
    SetNow(Utc(2024, 1, 5, 0, 4));
    Prefs::SetInt("explicitSignOut", 1);  // keep expired tokens, to test the property itself
    struct Row {
        const char* expiry;
        bool authenticated;
    };
    for (auto row :
         {Row{"1/5/2024 12:05:00 AM", true}, Row{"1/5/2024 12:03:00 AM", false},
          Row{"1/4/2024 11:59:59 PM", false}, Row{"12/31/2099 1:00:00 PM", true},
          Row{"01/05/2030 22:00:00", false}, Row{"1/5/2030 22:00:00 PM", false}, Row{"", false}}) {
        Prefs::SetString("sessionTokenKey", TokenJson(row.expiry));
        auto* client = MakeClient();
        EXPECT_EQ(client->IsAuthenticated(), row.authenticated) << row.expiry;
    }
    // The expiry member is left out altogether, and the token must not count as one that lasts for
    // ever.
    Prefs::SetString("sessionTokenKey", R"({"sequence":1,"token":"t"})");
    EXPECT_FALSE(MakeClient()->IsAuthenticated()) << "no expiry";
}

// Checks the comparison behind the maintenance window. IsAfter and IsBefore both include the
// moment itself, so Tuesday 23:59 is "after" Tuesday 23:59. This is what puts both ends of the
// window inside it.
TEST(DayAndTimeTable, ComparesTheMomentOfTheWeek) {
    const DayAndTime tue2359{DayOfWeek::Tuesday, 23, 59};
    const DayAndTime thu0000{DayOfWeek::Thursday, 0, 0};
    const DayAndTime wed1030{DayOfWeek::Wednesday, 10, 30};
    EXPECT_TRUE(wed1030.IsAfter(tue2359));
    EXPECT_TRUE(wed1030.IsBefore(thu0000));
    // One minute short of the limit is enough to fall outside.
    EXPECT_FALSE(DayAndTime(DayOfWeek::Tuesday, 23, 58).IsAfter(tue2359));
    EXPECT_TRUE(tue2359.IsAfter(tue2359));
    EXPECT_TRUE(thu0000.IsBefore(thu0000));
    EXPECT_FALSE(DayAndTime(DayOfWeek::Thursday, 0, 1).IsBefore(thu0000));
    // Hour and minute read together: 10:30 comes before 11:00, 11:00 after 10:30.
    EXPECT_TRUE(DayAndTime(DayOfWeek::Monday, 10, 30).IsBefore({DayOfWeek::Monday, 11, 0}));
    EXPECT_TRUE(DayAndTime(DayOfWeek::Monday, 11, 0).IsAfter({DayOfWeek::Monday, 10, 30}));
    EXPECT_FALSE(DayAndTime(DayOfWeek::Monday, 11, 0).IsBefore({DayOfWeek::Monday, 10, 30}));
    // The week begins with Sunday, so the last minute of Sunday still comes before Monday 00:00.
    EXPECT_TRUE(DayAndTime(DayOfWeek::Sunday, 23, 59) < DayAndTime(DayOfWeek::Monday, 0, 0));
    EXPECT_TRUE(DayAndTime(DayOfWeek::Saturday, 0, 0) > DayAndTime(DayOfWeek::Friday, 23, 59));
    // The conversion takes the weekday, hour and minute from the date; which week it was is lost.
    DayAndTime fromDate(Utc(2024, 1, 3, 10, 30));  // a Wednesday
    EXPECT_EQ(fromDate.day, DayOfWeek::Wednesday);
    EXPECT_EQ(fromDate.hour, 10);
    EXPECT_EQ(fromDate.minute, 30);
}

using Maintenance = testsupport::BackendTest;

// Covers two stages of missing information: no sync at all, then a sync flag without a server
// time. Monday noon lies outside the weekly window, so the device clock cannot be the cause of
// either result.
TEST_F(Maintenance, UnsynchronisedServerIsAlwaysUnderMaintenance) {
    SetNow(Utc(2024, 1, 1, 12, 0));  // a Monday
    EXPECT_TRUE(BackendManager::IsServerUnderMaintenance());
    BackendManager::serverTimeSynced = true;  // but no server time yet
    EXPECT_TRUE(BackendManager::IsServerUnderMaintenance());
    // An event cannot be active either while the server time is unknown.
    EXPECT_FALSE(BackendManager::IsEventActive());
}

// Either clock inside the window is enough. The rows sit one minute to each side of the limits:
// Tuesday 23:58 is free and 23:59 is not, Thursday 00:00 is not and 00:01 is free.
TEST_F(Maintenance, WindowFromTuesday2359ToThursday0000ByEitherClock) {
    struct Row {
        DateTime moment;
        bool under;
    };
    const Row rows[] = {
        {Utc(2024, 1, 3, 10, 30), true},                                    // Wednesday
        {Utc(2024, 1, 2, 23, 58), false},                                   // Tuesday
        {Utc(2024, 1, 2, 23, 59), true},  {Utc(2024, 1, 4, 0, 0), true},    // Thursday
        {Utc(2024, 1, 4, 0, 1), false},   {Utc(2024, 1, 6, 15, 0), false},  // Saturday
    };
    const DateTime monday = Utc(2024, 1, 1, 12, 0);
    // Without the sync every row would be under maintenance, and the quiet rows would fail.
    BackendManager::serverTimeSynced = true;
    for (const auto& row : rows) {
        // By the device's clock, with the server on a quiet Monday ...
        SetNow(row.moment);
        BackendManager::serverSimulatedTime = monday;
        EXPECT_EQ(BackendManager::IsServerUnderMaintenance(), row.under) << row.moment;
        // ... and by the server's, with the device on that Monday.
        SetNow(monday);
        BackendManager::serverSimulatedTime = row.moment;
        EXPECT_EQ(BackendManager::IsServerUnderMaintenance(), row.under) << row.moment;
    }
}

// The event includes its start and excludes its end: active on 4 January at 07:00, over on 8
// January at 07:00.
TEST_F(Maintenance, EventActiveExcludesItsEnd) {
    BackendManager::serverTimeSynced = true;
    BackendManager::eventStartTime = Utc(2024, 1, 4, 7, 0);
    BackendManager::eventEndTime = Utc(2024, 1, 8, 7, 0);
    BackendManager::serverSimulatedTime = Utc(2024, 1, 4, 7, 0);
    EXPECT_TRUE(BackendManager::IsEventActive());
    BackendManager::serverSimulatedTime = Utc(2024, 1, 8, 7, 0);
    EXPECT_FALSE(BackendManager::IsEventActive());
    // A moment well inside the event, so the missing sync is the only reason left for the answer
    // to be false.
    BackendManager::serverSimulatedTime = Utc(2024, 1, 6, 7, 0);
    BackendManager::serverTimeSynced = false;
    EXPECT_FALSE(BackendManager::IsEventActive());
}

TEST_F(Maintenance, FetchTimesAndMail) {
    SetNow(Utc(2024, 1, 3, 12, 0));
    EXPECT_TRUE(BackendManager::IsTimeToFetchMail()) << "never fetched";
    // Sixty seconds since the last fetch is too soon for the mailbox.
    BackendManager::mailboxFetchTime = Utc(2024, 1, 3, 11, 59);
    EXPECT_FALSE(BackendManager::IsTimeToFetchMail());
    // A fetch time two minutes in the future counts like one two minutes in the past, so a clock
    // that was set back does not block the mailbox.
    BackendManager::mailboxFetchTime = Utc(2024, 1, 3, 12, 2);
    EXPECT_TRUE(BackendManager::IsTimeToFetchMail()) << "absolute difference";
    BackendManager::leaderboardFetchTime = Utc(2024, 1, 3, 11, 58);
    EXPECT_TRUE(BackendManager::IsTimeToFetchLeaderboard());

    EXPECT_FALSE(BackendManager::HasNewMail());
    // Of these three types only the gift, type 2, counts as new mail; types -1 and 4 leave
    // HasNewMail false even though the mailbox is not empty.
    game::Mail silent, modify, gift;
    silent.mailType = -1;
    modify.mailType = 4;
    gift.mailType = 2;
    BackendManager::mailbox = std::vector<game::Mail>{silent, modify};
    EXPECT_FALSE(BackendManager::HasNewMail());
    BackendManager::mailbox->push_back(gift);
    EXPECT_TRUE(BackendManager::HasNewMail());

    EXPECT_FALSE(BackendManager::HaveLeaderboardData());
    // An answer without players does not count as data, so holding a response is not enough; one
    // player is.
    BackendManager::mostRecentLeaderboard = game::FetchLeaderboardResponse{};
    EXPECT_FALSE(BackendManager::HaveLeaderboardData());
    BackendManager::mostRecentLeaderboard->topPlayers.emplace_back();
    EXPECT_TRUE(BackendManager::HaveLeaderboardData());
}

using Fetches = testsupport::BackendTest;

// Calls each fetch in turn, some of them twice, and then compares everything that was recorded.
// The order of the calls matters, since each one meets the flags the earlier ones left.
TEST_F(Fetches, GuardsAndFlagsWithOnlyTheRunPurchaseAnswered) {
    auto* client = MakeClient();
    // The version comes through this hook and appears in the request as clientVersion.
    BackendManager::currentVersionNumber = [] { return 1; };
    int callbacks = 0;
    // A generic lambda fits every response type, so one counter serves all the calls.
    auto count = [&](const auto&) { ++callbacks; };

    BackendManager::serverTimeSynced = true;
    client->FetchEventStatus(count, true);
    EXPECT_TRUE(BackendManager::fetchingEventStatus);
    EXPECT_FALSE(BackendManager::serverTimeSynced);
    // Set again by hand to show that a forced fetch goes ahead while another is in progress, and
    // clears the sync once more.
    BackendManager::serverTimeSynced = true;
    client->FetchEventStatus(count, true);
    EXPECT_FALSE(BackendManager::serverTimeSynced);
    client->FetchEventStatus(count, false);  // returns: one is in progress

    // The forced fetch above cleared the sync, and a server that is not synchronised counts as
    // under maintenance.
    client->FetchLeaderboards(count);  // under maintenance: returns before its flag
    EXPECT_FALSE(BackendManager::fetchingLeaderboard);

    // Set by hand to show that a new fetch takes the old result back. The second call returns,
    // since the first is still in progress.
    BackendManager::activeRunFetched = true;
    client->FetchActiveRun(count);
    client->FetchActiveRun(count);
    EXPECT_TRUE(BackendManager::fetchingActiveRun);
    EXPECT_FALSE(BackendManager::activeRunFetched);

    // Unlike the run fetch, this one is not held back by a fetch in progress, so both calls are
    // recorded.
    client->FetchEventData(game::EventTimeType::Current, count);
    client->FetchEventData(game::EventTimeType::Current, count);
    EXPECT_TRUE(BackendManager::fetchingEventData);

    // This fetch, the run purchase and the country code leave no entry in the list below.
    client->FetchMailbox(count, true);
    EXPECT_TRUE(BackendManager::fetchingMailbox);
    client->StartNewRun(count);
    client->FetchCountryCode(count);

    // Two forced status fetches, one run fetch and two event fetches make five; the unforced
    // status fetch and the leaderboard add none. Index 3 is thus the first event fetch.
    EXPECT_EQ(routes,
              (std::vector<std::string>{"fetchEventStatus", "fetchEventStatus", "fetchActiveRun",
                                        "fetchEventData", "fetchEventData"}));
    EXPECT_EQ(bodies[3]["timeType"], 0);
    EXPECT_EQ(bodies[3]["clientVersion"], 1);

    // Even an event with only default values counts as held.
    BackendManager::eventData = game::ChallengeEvent{};
    client->FetchEventData(game::EventTimeType::Current, count);
    EXPECT_EQ(routes.size(), 5u) << "event data held: nothing asked";

    // Gives the deferred answer to StartNewRun time to run, and any wrong extra answer time to
    // show up.
    Frames(10);
    EXPECT_EQ(callbacks, 1) << "only the run purchase is answered, so its price comes back";
    EXPECT_TRUE(BackendManager::fetchingEventStatus) << "flags stay set";
    EXPECT_TRUE(BackendManager::fetchingMailbox);
}

// The limit is tried one second to each side: a sync 9 seconds ago holds the fetch back, one 11
// seconds ago lets it through.
TEST_F(Fetches, UnforcedEventStatusWaitsTenSecondsAfterASync) {
    auto* client = MakeClient();
    BackendManager::syncLocalTime = DateTime::UtcNow().AddSeconds(-9);
    client->FetchEventStatus(nullptr, false);
    EXPECT_TRUE(routes.empty());
    BackendManager::syncLocalTime = DateTime::UtcNow().AddSeconds(-11);
    client->FetchEventStatus(nullptr, false);
    EXPECT_EQ(routes, std::vector<std::string>{"fetchEventStatus"});
}

TEST_F(Fetches, LeaderboardOnceTheServerIsUp) {
    auto* client = MakeClient();
    // Both clocks must be outside the window and the sync set, or the fetch would return because
    // of maintenance. The last fetch is a minute old, beyond the 15 second wait.
    SetNow(Utc(2024, 1, 1, 12, 0));  // Monday
    BackendManager::serverTimeSynced = true;
    BackendManager::serverSimulatedTime = Utc(2024, 1, 1, 12, 0);
    BackendManager::leaderboardFetchTime = Utc(2024, 1, 1, 11, 59);
    client->FetchLeaderboards(nullptr);
    EXPECT_TRUE(BackendManager::fetchingLeaderboard);
    // Stopped by the flag that the first call has just set.
    client->FetchLeaderboards(nullptr);
    EXPECT_EQ(routes, std::vector<std::string>{"fetchLeaderboard"});

    // Clears the flag by hand, so that the 15 second wait is the only guard left to stop the next
    // call.
    BackendManager::fetchingLeaderboard = false;
    BackendManager::leaderboardFetchTime = DateTime::UtcNow().AddSeconds(-14);
    client->FetchLeaderboards(nullptr);
    EXPECT_EQ(routes.size(), 1u) << "within 15 s of the last fetch";
}

TEST_F(Fetches, RecordsTheOperationsBuild) {
    auto* client = MakeClient();
    game::Challenge mine;
    mine.name = "Me";
    mine.rating = 1200;
    // The record is passed by reference and changed in place: 1200 becomes 999 for the caller as
    // well as in the request. The two calls below therefore start from 999.
    client->SendChallenge(mine, game::GameMode::Arena2v2);
    EXPECT_EQ(mine.rating, 999) << "the caller's record is capped";
    client->SendChallenge(mine, game::GameMode::Arena);
    client->SendChallenge(mine, game::GameMode::Event);
    client->ClaimProgressRewards(nullptr);
    game::ChallengeStripped stripped;
    stripped.name = "Me";
    client->PostEventMatchResult(game::MatchResult::Win, stripped, nullptr);
    // The last argument travels as "silent".
    client->ClaimMailboxItem("m7", nullptr, true);
    // The save text must reach the request exactly as it was given.
    client->SendSaveGame("e30=", nullptr);
    client->FetchSaveGame(nullptr);

    // Must hold before bodies is indexed, since a missing request would shift or shorten the list.
    ASSERT_EQ(routes, (std::vector<std::string>{
                          "postChallenge", "postChallenge", "postChallenge", "claimEventRewards",
                          "postEventResult", "claimMailboxItem", "postSaveGame", "fetchSaveGame"}));
    EXPECT_EQ(bodies[0]["versusMode"], 2);
    EXPECT_EQ(bodies[0]["payload"]["rating"], 999);
    EXPECT_EQ(bodies[0]["payload"]["name"], "Me");
    // Arena and Event are both posted as versus mode 1; only Arena2v2 has its own value, 2.
    EXPECT_EQ(bodies[1]["versusMode"], 1);
    EXPECT_EQ(bodies[2]["versusMode"], 1);
    EXPECT_EQ(bodies[3]["isVip"], true);
    EXPECT_EQ(bodies[4]["result"], 1);
    EXPECT_EQ(bodies[4]["postResultToken"], "");
    EXPECT_EQ(bodies[4]["challenge"]["name"], "Me");
    EXPECT_EQ(bodies[5]["id"], "m7");
    EXPECT_EQ(bodies[5]["silent"], true);
    EXPECT_EQ(bodies[6]["saveData"], "e30=");
}

TEST_F(Fetches, ServerClockGivesUpWhenItDrifts) {
    auto* client = MakeClient();
    SetNow(Utc(2024, 1, 1, 12, 0));
    // The handle is kept in the class-wide field because the last checks ask it whether the
    // routine has ended.
    BackendManager::serverTimeSyncRoutine = client->StartCoroutine(client->ServerTimeSyncRoutine());
    // A little over a second passes without a sync, and the simulated time must not have started.
    Frames(5, 0.25);
    EXPECT_EQ(BackendManager::serverSimulatedTime, DateTime::MinValue()) << "waits for a sync";

    // An answer synchronises the clocks: the server is an hour ahead.
    BackendManager::syncLocalTime = DateTime::UtcNow();
    BackendManager::syncServerTime = DateTime::UtcNow().AddHours(1);
    BackendManager::serverTimeSynced = true;
    // The simulated clock has to advance by itself: after 48 steps of 0.25 it must be more than 10
    // seconds past the sync time and within 1 second of the approximate server time.
    Frames(48, 0.25);  // twelve seconds, device and server in step
    EXPECT_TRUE(BackendManager::serverTimeSynced);
    auto drift = BackendManager::serverSimulatedTime - BackendManager::ServerTimeApproximate();
    EXPECT_LE(drift.Duration().TotalSeconds(), 1.0);
    EXPECT_GT(BackendManager::serverSimulatedTime, BackendManager::syncServerTime.AddSeconds(10));
    EXPECT_TRUE(routes.empty());

    // Five seconds appear at once on the device clock but not in the frames, so the two estimates
    // of the server time part by more than the routine accepts. It then clears the sync, asks for
    // a new status and ends.
    SetNow(DateTime::UtcNow().AddSeconds(5));  // the device clock jumps
    // Two seconds of frames give the routine time to notice the jump.
    Frames(8, 0.25);
    EXPECT_FALSE(BackendManager::serverTimeSynced);
    EXPECT_FALSE(BackendManager::serverTimeSyncRoutine.IsRunning());
    EXPECT_EQ(routes, std::vector<std::string>{"fetchEventStatus"});
}

}  // namespace

namespace {

using BackendCloudSave = testsupport::BackendTest;

TEST_F(BackendCloudSave, SaveStoreFetchWaitsForASession) {
    // No token is stored, so the client has no session and the save store's request must wait,
    // without reporting a failure to its callback.
    MakeClient();
    int answers = 0;
    game::TankPrefs::GetCloudSave([&](bool) { ++answers; });
    Frames(5);
    EXPECT_TRUE(routes.empty()) << "no session: the fetch keeps waiting";
    EXPECT_EQ(answers, 0);
}

TEST_F(BackendCloudSave, SaveStoreFetchBuildsTheRequestWithASession) {
    // Stored before the client is made, since the token is read at start-up. The session is the
    // one thing that differs from the test above, and it is what lets the request through.
    engine::Prefs::SetString(
        "sessionTokenKey",
        R"({"sequence":1,"token":"x","expirationTimeUtc":"1/5/2030 10:00:00 PM"})");
    MakeClient();
    int answers = 0;
    game::TankPrefs::GetCloudSave([&](bool) { ++answers; });
    Frames(3);
    EXPECT_EQ(routes, std::vector<std::string>{"fetchSaveGame"});
    // The request is recorded but nothing replies, so the callback must stay silent rather than
    // report a result.
    EXPECT_EQ(answers, 0) << "the answer never comes";
}

}  // namespace
