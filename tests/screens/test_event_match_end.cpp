// The end of an event match: the run's counters, the results screen, the
// result posted with the player's set-up, and the server's answer taken as
// the run (or one printable error line).
#include <gtest/gtest.h>

#include "engine/log.h"
#include "event_fixture.h"
#include "screens/event_match_end.h"
#include "screens/game_end_menu.h"

namespace {

using eventtest::BackendManager;
using eventtest::EventRun;
using eventtest::MenuController;
using eventtest::PDM;
using game::MatchResult;
using garagetest::Shown;

// Ends event matches and follows what comes of them: the static counters in EventRun change at
// once, the results screen shows them, the result is posted, and the server's reply then
// overwrites the counters. Since that state is static, tests set the counts they rely on first.
// Refused and out-of-range replies are given straight to OnEventResultPosted, with no server
// involved.
class EventMatchEnd : public eventtest::EventScreenTest {};

TEST_F(EventMatchEnd, AWinCountsShowsTheRunAndReportsTheRecord) {
    auto& event = Serve();
    event.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 4;
        s.run.losses = 1;
        s.run.streak = 2;
    });
    // Matches the run placed on the server, so the local step and the server's reply both arrive
    // at 5 wins.
    EventRun::CurrentWins = 4;
    EventRun::CurrentLosses = 1;
    EventRun::CurrentWinStreak = 2;
    game::TankPrefs::SetString("challengeName", "Sable");
    const game::Tank& tank = At(1);
    Own(1);
    PDM::SelectedGameMode = game::GameMode::Event;

    game::EndEventMatch(&tank, MatchResult::Win, {});
    EXPECT_EQ(EventRun::CurrentWins, 5);
    EXPECT_EQ(EventRun::CurrentLosses, 1);
    EXPECT_TRUE(EventRun::AnimateWin);
    EXPECT_FALSE(EventRun::AnimateDefeat);
    auto* results = MenuController::GetMenu<game::GameEndMenu>();
    ASSERT_TRUE(MenuController::IsShown<game::GameEndMenu>());
    EXPECT_TRUE(Shown(results->challengeContainer.get()));
    EXPECT_EQ(results->winCountText->text(), "5");

    ASSERT_TRUE(PumpUntil([&] { return server->Count("postEventResult") == 1; }));
    auto sent = server->received().back().body;
    EXPECT_EQ(sent["result"], 1);
    EXPECT_EQ(sent["challenge"]["name"], "Sable");
    EXPECT_EQ(sent["challenge"]["tankId"], tank.id);
    // The tank level weighs double: booster level 3 with tank level 4 would give 3 + 2 * 4 = 11.
    EXPECT_EQ(sent["challenge"]["powerLevel"], sent["challenge"]["boosterLevel"].get<int>() +
                                                   2 * sent["challenge"]["tankLevel"].get<int>());
    // The server's count is the run from now on.
    ASSERT_TRUE(PumpUntil([&] { return EventRun::CurrentWinStreak == 3; }));
    EXPECT_EQ(EventRun::CurrentWins, 5);
    EXPECT_EQ(event.Snapshot().results, std::vector<MatchResult>{MatchResult::Win});
}

TEST_F(EventMatchEnd, ALossEndsTheRunAtThree) {
    MakeClient();
    EventRun::CurrentLosses = 2;
    EventRun::CurrentWins = 7;
    // A null tank is accepted here, and the loss is still counted and shown.
    game::EndEventMatch(nullptr, MatchResult::Loss, {});
    EXPECT_EQ(EventRun::CurrentLosses, 3);
    EXPECT_EQ(EventRun::CurrentWins, 7);
    EXPECT_TRUE(EventRun::AnimateDefeat);
    // Index 2 is the third mark, reached by going from 2 losses to 3.
    EXPECT_EQ(MenuController::GetMenu<game::GameEndMenu>()->defeatCounters[2]->sprite(),
              MenuController::GetMenu<game::GameEndMenu>()->defeatedSprite);
}

TEST_F(EventMatchEnd, ARefusedResultIsLoggedOnOnePrintableLine) {
    engine::LogCapture log;
    game::PostEventResultResponse refused;
    refused.error = game::BackendError::InvalidToken;
    refused.message = "bad\ntoken\x1b[31m";
    refused.winCount = 99;
    EventRun::CurrentWins = 2;
    game::OnEventResultPosted(refused);
    EXPECT_EQ(EventRun::CurrentWins, 2) << "a refusal says nothing about the run";
    // The newline and the escape byte each become a question mark; the printable rest of the
    // sequence stays.
    EXPECT_TRUE(log.Contains("InvalidToken: bad?token?[31m"));

    // An answer's counters are bounded before they are shown.
    game::PostEventResultResponse wild;
    // Too large a count is cut to kMaxCount, and the negative one is raised to 0.
    wild.winCount = 1 << 30;
    wild.lossCount = -5;
    game::OnEventResultPosted(wild);
    EXPECT_EQ(EventRun::CurrentWins, EventRun::kMaxCount);
    EXPECT_EQ(EventRun::CurrentLosses, 0);
}

}  // namespace
