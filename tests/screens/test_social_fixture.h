/*
 * Builds a test's menu scene on top of the garage fixture and swaps the mailbox claim link for one
 * that parks each claim in a list. The caller gets true at once, and the test completes the claim
 * later by index, with the error it picks. Class-wide state is cleared before the scene is
 * registered, and the link is saved only after that, so tear-down puts back the one that was in
 * place once the scene had filled its seams.
 */
#pragma once
// The menu scene with its seams filled, the backend client's class-wide
// state fresh, and the mailbox claims answered by the test.
#include <functional>
#include <string>
#include <vector>

#include "core/player_data_services.h"
#include "online/backend_manager.h"
#include "online/cloud_save_popups.h"
#include "online/event_run.h"
#include "online/leaderboard_popup.h"
#include "online/mailbox_popup.h"
#include "test_garage_fixture.h"

namespace socialtest {

using game::BackendManager;

// Stands in for the backend's mailbox claims: each claim waits until the
// test answers it.
struct PendingClaims {
    struct Claim {
        std::string mailId;
        bool silent = false;
        std::function<void(const game::ClaimMailboxItemResponse&)> answer;
    };
    std::vector<Claim> claims;

    // Moves the callback out and empties the slot before running it. A second answer to the same
    // index then fails the test, and a claim pushed from inside the callback may grow the vector
    // without disturbing the function that is running.
    void Answer(size_t i, game::BackendError error) {
        ASSERT_LT(i, claims.size());
        game::ClaimMailboxItemResponse r;
        r.error = error;
        auto answer = std::move(claims[i].answer);
        claims[i].answer = nullptr;
        ASSERT_TRUE(answer) << "answered twice";
        answer(r);
    }
};

class SocialTest : public garagetest::GarageTest {
  protected:
    void SetUp() override {
        GarageTest::SetUp();
        BackendManager::ResetClassState();
        game::CloudRestore::ResetForTests();
        game::RegisterMenuScene();  // fills the seams
        savedClaim_ = game::profileservices::links.claimMailboxItem;
        game::profileservices::links.claimMailboxItem =
            [this](const std::string& id,
                   std::function<void(const game::ClaimMailboxItemResponse&)> answer, bool silent) {
                pending.claims.push_back({id, silent, std::move(answer)});
                return true;
            };
    }
    void TearDown() override {
        // The replacement link captures this fixture, so it has to be gone before the fixture is.
        game::profileservices::links.claimMailboxItem = savedClaim_;
        game::EventRun::HighestWins = 0;
        game::MailboxPopup::openChest = nullptr;
        game::MailboxPopup::hideMailboxAlert = nullptr;
        game::CloudRestore::ResetForTests();
        game::TankPrefs::SetCloudSaveService(nullptr);
        BackendManager::ResetClassState();
        GarageTest::TearDown();
    }

    PendingClaims pending;

  private:
    std::function<bool(const std::string&,
                       std::function<void(const game::ClaimMailboxItemResponse&)>, bool)>
        savedClaim_;
};

inline game::LeaderboardEntry Entry(std::string name, int position, int wins,
                                    std::string country = "DE") {
    return {std::move(name), position, wins, std::move(country), ""};
}

}  // namespace socialtest
