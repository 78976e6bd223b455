// The client against the loopback game server: answers reach the class-wide
// state and the callbacks; with no server nothing is sent and only the run
// purchase is answered (so its price comes back).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend_fixture.h"
#include "support/test_event_backend.h"
#include "support/test_game_server.h"

namespace {

using game::BackendError;
using game::BackendManager;
using testsupport::TestEventBackend;
using testsupport::TestGameServer;

constexpr int64_t kNow = 1704283200;  // 2024-01-03 12:00 UTC, the fixture's clock

// Answers come over a real connection in real time, while callbacks run as frames pass, so these
// tests must wait for both.
class BackendAnswers : public testsupport::BackendTest {
  protected:
    // Runs one frame and sleeps 5 ms per round, for 500 rounds at most, which gives an answer at
    // least 2.5 seconds to arrive. The condition is tested before the first frame and once more
    // after the loop, so it must not change anything. The result is false on a timeout, which lets
    // ASSERT_TRUE stop the test.
    template <class F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

TEST_F(BackendAnswers, EventStatusDataAndRunFillTheClientState) {
    TestGameServer server;
    TestEventBackend backend(server);
    backend.OpenAround(kNow);
    // Points the game at this server, and comes before the client is made; without it the client
    // counts as not connected.
    server.Use();
    auto* client = MakeClient();
    ASSERT_TRUE(BackendManager::IsConnected());

    int statusAnswers = 0;
    client->FetchEventStatus(
        [&](const game::EventStatusResponse& r) {
            ++statusAnswers;
            EXPECT_EQ(r.error, BackendError::Ok);
        },
        true);
    // The flag is set inside the call, before any frame has run, and the answer clears it.
    EXPECT_TRUE(BackendManager::fetchingEventStatus);
    ASSERT_TRUE(PumpUntil([&] { return statusAnswers == 1; }));
    EXPECT_FALSE(BackendManager::fetchingEventStatus);
    EXPECT_TRUE(BackendManager::serverTimeSynced);
    EXPECT_TRUE(BackendManager::IsEventActive());
    // The event ends three days after the fixture's clock: 3 January 12:00 becomes 6 January
    // 12:00.
    EXPECT_EQ(BackendManager::eventEndTime,
              engine::DateTime(2024, 1, 6, 12, 0, 0, engine::DateTimeKind::Utc));

    // With no callback given, the class-wide data is the only sign that the answer has come.
    client->FetchEventData(game::EventTimeType::Current, nullptr);
    ASSERT_TRUE(PumpUntil([] { return BackendManager::eventData.has_value(); }));
    EXPECT_FALSE(BackendManager::fetchingEventData);
    EXPECT_EQ(BackendManager::eventData->progressRewards.size(), 15u);
    EXPECT_EQ(BackendManager::eventData->GetLocalizedName("de"), "Iron Week (de)");

    // No run yet: fetched, and none active.
    client->FetchActiveRun(nullptr);
    // Waits on the fetched flag, because a missing run leaves IsEventRunActive false both before
    // and after the answer.
    ASSERT_TRUE(PumpUntil([] { return BackendManager::activeRunFetched; }));
    EXPECT_FALSE(BackendManager::IsEventRunActive);
    EXPECT_FALSE(BackendManager::fetchingActiveRun);

    // Starts as an error, so the wait can end only on a real Ok.
    BackendError started = BackendError::UnknownError;
    client->StartNewRun([&](const game::BackendResponse& r) { started = r.error; });
    ASSERT_TRUE(PumpUntil([&] { return started == BackendError::Ok; }));
    EXPECT_TRUE(BackendManager::IsEventRunActive);

    game::ChallengeStripped opponent;
    opponent.name = "Rook";
    // No answer can carry -1 as a count, so the wait cannot end early.
    int wins = -1;
    client->PostEventMatchResult(
        game::MatchResult::Win, opponent,
        [&](const game::PostEventResultResponse& r) { wins = r.winCount; });
    ASSERT_TRUE(PumpUntil([&] { return wins == 1; }));
    // Stops the test before the run is read through an empty optional.
    ASSERT_TRUE(BackendManager::activeRun.has_value());
    EXPECT_EQ(BackendManager::activeRun->winCount, 1);
    EXPECT_EQ(BackendManager::activeRun->winStreak, 1);
    // Looks at the last request the server received, to check what went over the wire: a win
    // travels as 1.
    auto sent = server.received().back();
    EXPECT_EQ(sent.route, "postEventResult");
    EXPECT_EQ(sent.body["challenge"]["name"], "Rook");
    EXPECT_EQ(sent.body["result"], 1);
}

TEST_F(BackendAnswers, MailboxAndClaimReplaceTheMailbox) {
    TestGameServer server;
    TestEventBackend backend(server);
    backend.OpenAround(kNow);
    // Sets the run on the server's side only; the client learns of it through its answers. Two
    // wins on two tracks make the four mails expected below.
    backend.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 2;
        s.run.losses = 3;
    });
    server.Use();
    auto* client = MakeClient();

    // Starts at -1 so that an answer with an empty mailbox, which would give 0, still ends the
    // wait.
    int mails = -1;
    client->FetchMailbox(
        [&](const game::FetchMailboxResponse& r) { mails = int(r.mailbox.size()); }, true);
    ASSERT_TRUE(PumpUntil([&] { return mails >= 0; }));
    EXPECT_EQ(mails, 4) << "two wins on each track";
    // The second argument of FetchMailbox travels as "all".
    EXPECT_EQ(server.received().back().body["all"], true);
    ASSERT_TRUE(BackendManager::mailbox.has_value());
    EXPECT_FALSE(BackendManager::fetchingMailbox);

    bool claimed = false;
    client->ClaimProgressRewards(
        [&](const game::BackendResponse& r) { claimed = r.error == BackendError::Ok; });
    ASSERT_TRUE(PumpUntil([&] { return claimed; }));
    // The test does not fetch the mailbox again, so the claim has to bring the client's copy up to
    // date. The server counts one claimed reward step per win, hence 2.
    EXPECT_TRUE(BackendManager::mailbox->empty());
    EXPECT_EQ(backend.Snapshot().run.rewardsClaimed, 2);
}

// A route the server does not know answers 404: the callback still runs,
// with UnknownError, and the in-progress flag is cleared, so nobody waits
// for ever; a refusal carries the server's code.
TEST_F(BackendAnswers, UndeliveredAndRefusedAnswersReachTheCallback) {
    // No event backend is attached here, so fetchEventData is a route the server does not know,
    // while fetchActiveRun is known but refused.
    TestGameServer server;
    server.Refuse("fetchActiveRun", BackendError::ServerBusy);
    server.Use();
    auto* client = MakeClient();

    // Empty until the callback runs, which keeps "no answer yet" apart from every error code.
    std::optional<BackendError> data;
    client->FetchEventData(game::EventTimeType::Current,
                           [&](const game::FetchEventDataResponse& r) { data = r.error; });
    ASSERT_TRUE(PumpUntil([&] { return data.has_value(); }));
    EXPECT_EQ(*data, BackendError::UnknownError);
    EXPECT_FALSE(BackendManager::fetchingEventData);
    EXPECT_FALSE(BackendManager::eventData.has_value());

    std::optional<BackendError> run;
    client->FetchActiveRun([&](const game::FetchActiveRunResponse& r) { run = r.error; });
    ASSERT_TRUE(PumpUntil([&] { return run.has_value(); }));
    EXPECT_EQ(*run, BackendError::ServerBusy);
    // Only an answer about the run may set this flag; a refusal ends the fetch but leaves the
    // question open.
    EXPECT_FALSE(BackendManager::activeRunFetched) << "a busy server says nothing about the run";
    EXPECT_FALSE(BackendManager::fetchingActiveRun);
}

TEST_F(BackendAnswers, WithoutAServerOnlyTheRunPurchaseIsAnswered) {
    TestGameServer server;  // running, but nobody points the game at it
    auto* client = MakeClient();
    EXPECT_FALSE(BackendManager::IsConnected());

    // Counts the two fetches that must stay silent, apart from the run purchase.
    int otherCallbacks = 0;
    client->FetchActiveRun([&](const auto&) { ++otherCallbacks; });
    client->FetchMailbox([&](const auto&) { ++otherCallbacks; }, true);
    std::optional<BackendError> started;
    client->StartNewRun([&](const game::BackendResponse& r) { started = r.error; });
    EXPECT_FALSE(started.has_value()) << "answered on the next frame, not inside the call";
    Frames(3);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, BackendError::UnknownError);
    EXPECT_FALSE(BackendManager::IsEventRunActive);
    EXPECT_EQ(otherCallbacks, 0);
    // Both flags stay set, because no answer comes to clear them.
    EXPECT_TRUE(BackendManager::fetchingActiveRun);
    EXPECT_TRUE(BackendManager::fetchingMailbox);
    // The run fetch is recorded as a request though it never reaches the server; the mailbox fetch
    // and the purchase leave no entry.
    EXPECT_EQ(routes, (std::vector<std::string>{"fetchActiveRun"}));
    EXPECT_TRUE(server.received().empty());
}

}  // namespace
