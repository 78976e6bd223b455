#pragma once
// A weekly event on the test game server: fills the event routes, the
// mailbox and the cloud-save and leaderboard routes of a TestGameServer with
// one player's state, which the tests set up and read back.
//
// The run: "startEventRun" starts one (wins, losses and streak 0);
// "postEventResult" counts a win or a loss; three losses end it. A reward of
// the track that the run reached and that is not yet claimed waits in the
// mailbox as a ProgressReward mail whose reward is the track's own (same
// id); "claimEventRewards" claims them all, up to the run's wins.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/backend_protocol.h"
#include "core/game_types.h"
#include "online/backend_wire.h"
#include "support/test_game_server.h"

namespace testsupport {

class TestEventBackend {
  public:
    using Json = TestGameServer::Json;

    struct Run {
        bool active = false;
        int wins = 0;
        int losses = 0;
        int streak = 0;
        int rewardsClaimed = 0;
        int vipRewardsClaimed = 0;
    };

    // Times are seconds since 1970-01-01 UTC.
    struct State {
        int64_t startTime = 0;
        int64_t endTime = 0;
        int64_t serverTime = 0;
        int minVersion = 0;
        game::ChallengeEvent event;
        Run run;
        std::vector<game::ChallengeStripped> opponents;
        std::vector<game::Mail> otherMail;  // mail besides the track's rewards
        std::optional<std::string> savedGame;
        game::FetchLeaderboardResponse leaderboard;
        int freshRunWins = 0;  // the wins a newly started run begins with
        int runsStarted = 0;
        int claims = 0;
        std::vector<game::MatchResult> results;
    };

    explicit TestEventBackend(TestGameServer& server) : server_(server) { Install(); }

    // The state under the server's lock; `fn` gets a State&.
    template <class F>
    auto With(F fn) {
        std::lock_guard lock(mutex_);
        return fn(state_);
    }
    State Snapshot() {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // A track of `slots` rewards for 1.. wins: coins for odd wins, gems for
    // even ones, a rare chest at 5 and 10 and an epic chest at 15; the
    // subscriber track doubles the amounts.
    static game::ChallengeEvent MakeEvent(int slots = 15, const std::string& name = "Iron Week") {
        game::ChallengeEvent e;
        e.eventName = {{"en", name}, {"de", name + " (de)"}};
        e.type = static_cast<int>(game::ChallengeEventType::CoinCraze);
        e.iconType = static_cast<int>(game::RewardType::Coin);
        e.versusMode = 1;
        for (int wins = 1; wins <= slots; ++wins) {
            game::EventProgressReward r;
            r.winsRequired = wins;
            if (wins == 15) {
                r.type = static_cast<int>(game::RewardType::Chest);
                r.rarity = static_cast<int>(game::Rarity::Epic);
                r.amount = 1;
            } else if (wins % 5 == 0) {
                r.type = static_cast<int>(game::RewardType::Chest);
                r.rarity = static_cast<int>(game::Rarity::Rare);
                r.amount = 1;
            } else if (wins % 2 == 1) {
                r.type = static_cast<int>(game::RewardType::Coin);
                r.rarity = static_cast<int>(game::Rarity::Common);
                r.amount = 100 * wins;
            } else {
                r.type = static_cast<int>(game::RewardType::Gem);
                r.rarity = static_cast<int>(game::Rarity::Common);
                r.amount = wins;
            }
            game::EventProgressReward v = r;
            r.id = "w" + std::to_string(wins);
            v.id = "v" + std::to_string(wins);
            if (v.type != static_cast<int>(game::RewardType::Chest)) v.amount *= 2;
            e.progressRewards.push_back(r);
            e.vipProgressRewards.push_back(v);
        }
        return e;
    }

    // An event that began a day before `now` and ends three days after it,
    // with the server's clock at `now` (seconds since 1970, UTC).
    void OpenAround(int64_t now, game::ChallengeEvent event = MakeEvent()) {
        std::lock_guard lock(mutex_);
        state_.startTime = now - 86400;
        state_.endTime = now + 3 * 86400;
        state_.serverTime = now;
        state_.event = std::move(event);
    }

    // The track's rewards this run reached and nobody claimed, as mail.
    static std::vector<game::Mail> PendingRewards(const State& s) {
        std::vector<game::Mail> mails;
        auto add = [&](const std::vector<game::EventProgressReward>& track, int claimed) {
            for (const auto& r : track) {
                if (r.winsRequired > s.run.wins || r.winsRequired <= claimed) continue;
                game::Mail m;
                m.mailId = "mail-" + r.id;
                m.mailType = static_cast<int>(game::MailboxType::ProgressReward);
                m.message = "";
                m.reward = r.ToBase();
                m.reward.data = std::to_string(r.winsRequired);
                mails.push_back(m);
            }
        };
        add(s.event.progressRewards, s.run.rewardsClaimed);
        add(s.event.vipProgressRewards, s.run.vipRewardsClaimed);
        return mails;
    }

  private:
    static Json RunAnswer(const Run& run) {
        return Json{{"winCount", run.wins},
                    {"lossCount", run.losses},
                    {"winStreak", run.streak},
                    {"rewardsClaimed", run.rewardsClaimed},
                    {"vipRewardsClaimed", run.vipRewardsClaimed}};
    }
    Json Mailbox() const {
        std::vector<game::Mail> mails = state_.otherMail;
        for (auto& m : PendingRewards(state_)) mails.push_back(m);
        return Json{{"mailbox", game::wire::ToWire(mails)}};
    }

    void Install() {
        using game::BackendError;
        auto on = [this](const char* route, auto fn) {
            server_.On(route, [this, fn](const Json& body) {
                std::lock_guard lock(mutex_);
                return fn(body);
            });
        };
        on("fetchEventStatus", [this](const Json&) {
            return Json{{"startTime", state_.startTime},
                        {"endTime", state_.endTime},
                        {"serverTime", state_.serverTime},
                        {"minVersion", state_.minVersion},
                        {"minVersionString", std::to_string(state_.minVersion)}};
        });
        on("fetchEventData", [this](const Json&) {
            return Json{{"eventData", game::wire::ToWire(state_.event)}};
        });
        on("fetchActiveRun", [this](const Json&) {
            if (!state_.run.active) return TestGameServer::ErrorAnswer(BackendError::DataNotFound);
            return RunAnswer(state_.run);
        });
        on("startEventRun", [this](const Json&) {
            Run fresh;
            fresh.active = true;
            fresh.wins = state_.freshRunWins;
            state_.run = fresh;
            ++state_.runsStarted;
            return Json::object();
        });
        on("fetchEventOpponent", [this](const Json&) {
            return Json{{"payload", game::wire::ToWire(state_.opponents)}};
        });
        on("postEventResult", [this](const Json& body) {
            Run& run = state_.run;
            if (!run.active || run.losses >= 3)
                return TestGameServer::ErrorAnswer(BackendError::InvalidRequest, "no run");
            int result = body.value("result", 0);
            state_.results.push_back(static_cast<game::MatchResult>(result));
            if (result > 0) {
                ++run.wins;
                ++run.streak;
            } else if (result < 0) {
                ++run.losses;
                run.streak = 0;
            }
            return RunAnswer(run);
        });
        on("fetchMailbox", [this](const Json&) { return Mailbox(); });
        on("claimEventRewards", [this](const Json&) {
            int reached = std::min(state_.run.wins, 15);
            state_.run.rewardsClaimed = std::max(state_.run.rewardsClaimed, reached);
            state_.run.vipRewardsClaimed = std::max(state_.run.vipRewardsClaimed, reached);
            ++state_.claims;
            return Mailbox();
        });
        on("claimMailboxItem", [this](const Json& body) {
            std::string id = body.value("id", "");
            auto& mails = state_.otherMail;
            mails.erase(std::remove_if(mails.begin(), mails.end(),
                                       [&](const game::Mail& m) { return m.mailId == id; }),
                        mails.end());
            return Mailbox();
        });
        on("postSaveGame", [this](const Json& body) {
            state_.savedGame = body.value("saveData", "");
            return Json::object();
        });
        on("fetchSaveGame", [this](const Json&) {
            if (!state_.savedGame) return TestGameServer::ErrorAnswer(BackendError::DataNotFound);
            return Json{{"saveData", *state_.savedGame}};
        });
        on("fetchLeaderboard", [this](const Json&) {
            Json answer = game::wire::ToWire(state_.leaderboard);
            answer.erase("error");
            answer.erase("message");
            return answer;
        });
    }

    TestGameServer& server_;
    std::mutex mutex_;
    State state_{};
};

}  // namespace testsupport
