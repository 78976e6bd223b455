/*
 * Fills the event leaderboard popup from the board that BackendManager holds. OnEnable asks for a
 * fetch when one is due, then starts two coroutines: ShowRoutine waits a limited time for the
 * board and calls ShowLeaderboard, while TimerRoutine updates the countdown each second and
 * refills the rows after a later fetch. ShowLeaderboard picks between a plain top list and a split
 * list with the player's neighbours, and each row is a LeaderboardEntryElement filled through
 * SetValues. The share text takes the player's position from the same board.
 */
#include "online/leaderboard_popup.h"

#include "core/backend_protocol.h"
#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/platform/social.h"
#include "engine/prefs.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "online/backend_manager.h"
#include "online/cloud_save_popups.h"
#include "online/event_run.h"
#include "online/profanity_filter.h"
#include "online/snapline_tool.h"
#include "online/tank_analytics.h"
#include "ui/menu_controller.h"

namespace game {

namespace {

// A server that never answers leaves the popup showing its empty panel
// after this long.
constexpr float kAnswerWaitSeconds = 10;

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
template <class C>
void SetShown(const engine::Ref<C>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

// A short list yields an empty entry instead of an out-of-range read, so callers need only test
// IsNull(). That entry is static, so the returned reference stays valid.
const LeaderboardEntry& EntryAt(const std::vector<LeaderboardEntry>& list, size_t i) {
    static const LeaderboardEntry none;
    return i < list.size() ? list[i] : none;
}

std::string Shown(const std::string& name) {
    return ProfanityFilter::Filter(name, U'*');
}

}  // namespace

// ---------------------------------------------------------------- row

void LeaderboardEntryElement::SetValues(bool isSelf, const std::string& facebookId,
                                        const std::string& countryCode, int rank,
                                        const std::string& name, int score) {
    SetActive(arrowContainer, isSelf);
    if (rankText) rankText->SetText(std::to_string(rank));
    if (nameText) nameText->SetText(name);
    if (scoreText) scoreText->SetText(std::to_string(score));
    if (flagImage) MenuController::SetCountryFlag(countryCode, flagImage.get());
    gameObject()->SetActive(true);
    photo_ = {};
    // Rows are refilled, so a photo load still running for the previous player is stopped before
    // the new one starts; it could otherwise finish late and put the wrong face here.
    StopAllCoroutines();
    if (profileImage)
        photo_ = StartCoroutine(MenuController::SetFacebookProfilePhoto(facebookId, profileImage));
    SetVisible(true);
    // Has to follow SetVisible(true), which would switch the rank back on. The daily and
    // win-streak rows pass rank 0 and so show none.
    SetShown(rankText, rank > 0);
}

// Switches the parts, not the row object, whose own active state is set by SetValues and
// ShowLeaderboard.
void LeaderboardEntryElement::SetVisible(bool visible) {
    SetShown(profileImage, visible);
    SetShown(flagImage, visible);
    SetShown(rankText, visible);
    SetShown(nameText, visible);
    SetShown(scoreText, visible);
}

// ---------------------------------------------------------------- popup

void LeaderboardPopup::Awake() {
    for (auto& row : leaderboardElements)
        if (row) row->SetVisible(false);
    SetActive(dailyTopContainer, false);
    SetActive(topWinstreakContainer, false);
    if (shareButton) shareButton->onClick.AddListener([this] { Share(); });
}

void LeaderboardPopup::OnEnable() {
    // Once filled, the popup reopens with its earlier rows while a newer board is on the way.
    if (!elementDataSet) {
        SetActive(loadingContainer, true);
        SetActive(contentContainer, false);
        SetActive(emptyContainer, false);
    }
    BackendManager* backend = BackendManager::instance();
    if (backend &&
        (!BackendManager::mostRecentLeaderboard || BackendManager::IsTimeToFetchLeaderboard()))
        backend->FetchLeaderboards(nullptr);
    StartCoroutine(ShowRoutine());
    StartCoroutine(TimerRoutine());
}

engine::Routine LeaderboardPopup::ShowRoutine() {
    // Offline, or a fetch that never started or never ends, shows what is
    // held (the empty panel when nothing is) instead of loading for ever.
    float waited = 0;
    while (CloudRestore::ServerConfigured() && waited < kAnswerWaitSeconds &&
           (BackendManager::fetchingLeaderboard || !BackendManager::mostRecentLeaderboard)) {
        co_await engine::NextFrame();
        // Unscaled time is counted, so the 10 second limit also holds while the game's time scale
        // is 0.
        waited += engine::Time::unscaledDeltaTime();
    }
    ShowLeaderboard();
}

engine::Routine LeaderboardPopup::TimerRoutine() {
    // Stays hidden until server time is known, since the countdown is worked out from it.
    SetShown(timerParams, false);
    if (!CloudRestore::ServerConfigured()) co_return;
    while (!BackendManager::serverTimeSynced) co_await engine::NextFrame();
    SetShown(timerParams, true);
    // Runs only inside the event window: the start counts, the end does not. Once outside, the
    // routine hides the timer and ends, and the next OnEnable starts it anew.
    while (BackendManager::eventStartTime <= BackendManager::serverSimulatedTime &&
           BackendManager::serverSimulatedTime < BackendManager::eventEndTime) {
        engine::TimeSpan left = BackendManager::eventEndTime - BackendManager::serverSimulatedTime;
        if (timerParams) {
            timerParams->SetParameter("TIME", Extensions::ToShortString(left));
            timerParams->OnLocalize();
        }
        if (BackendManager::IsTimeToFetchLeaderboard()) {
            // The popup may be gone when the answer arrives, so the callback tests `self`; a
            // failed fetch leaves the present rows standing.
            engine::Ref<LeaderboardPopup> self(this);
            if (BackendManager* backend = BackendManager::instance())
                backend->FetchLeaderboards([self](const FetchLeaderboardResponse& answer) {
                    if (self && answer.error == BackendError::Ok) self->ShowLeaderboard();
                });
        }
        co_await engine::WaitForSeconds(1);
    }
    SetShown(timerParams, false);
}

// Builds the player's row from local data when the server sent no entry for it: the challenge
// name, or the platform's user name if that is empty, with HighestWins from EventRun as the score.
void LeaderboardPopup::FillSelf(LeaderboardEntryElement& row, int rank) {
    std::string name = TankPrefs::GetString("challengeName", "");
    if (name.empty()) name = engine::Social::Platform().LocalUserName();
    row.SetValues(true, engine::Prefs::GetString("facebookId", ""),
                  PlayerDataManager::GetCountryCode(), rank, Shown(name), EventRun::HighestWins);
    if (row.nameText) MenuController::AnimateVipGradient(row.nameText.get(), &row);
}

void LeaderboardPopup::ShowLeaderboard() {
    SetActive(loadingContainer, false);
    // This path returns before elementDataSet is set, so a popup that was never filled shows its
    // loading view again at the next opening.
    if (!BackendManager::HaveLeaderboardData()) {
        SetActive(emptyContainer, true);
        SetActive(contentContainer, false);
        SetShown(shareButton, false);
        return;
    }
    SetActive(emptyContainer, false);
    SetActive(contentContainer, true);
    SetShown(shareButton, false);
    const FetchLeaderboardResponse& board = *BackendManager::mostRecentLeaderboard;
    const size_t rows = leaderboardElements.size();
    auto row = [&](size_t i) -> LeaderboardEntryElement* {
        return i < rows ? leaderboardElements[i].get() : nullptr;
    };
    auto fill = [](LeaderboardEntryElement* r, const LeaderboardEntry& e, bool self) {
        if (r)
            r->SetValues(self, e.facebookId, e.countryCode, e.position, Shown(e.name), e.winCount);
    };
    auto hide = [](LeaderboardEntryElement* r) {
        if (r) r->gameObject()->SetActive(false);
    };

    // A player placed below kRows gets the split layout: the first kCompactTopRows places, the
    // separator, then three rows for the places around the player.
    if (board.selfPosition > kRows) {
        SetActive(top8Separator, true);
        // Rows a short answer leaves without an entry are hidden, never left
        // showing an earlier fill.
        for (size_t i = 0; i < kCompactTopRows; ++i) {
            const LeaderboardEntry& e = EntryAt(board.topPlayers, i);
            if (e.IsNull())
                hide(row(i));
            else
                fill(row(i), e, false);
        }
        // aroundSelf holds the place above, the player and the place below, in that order. A
        // missing outer entry hides its row; a missing middle one is built by FillSelf.
        for (size_t k = 0; k < 3; ++k) {
            LeaderboardEntryElement* r = row(kCompactTopRows + k);
            const LeaderboardEntry& e = EntryAt(board.aroundSelf, k);
            const bool middle = k == 1;
            if (!e.IsNull()) {
                fill(r, e, middle);
            } else if (middle && r) {
                // If the entry above holds place 41, the player is shown at 42.
                const LeaderboardEntry& above = EntryAt(board.aroundSelf, 0);
                // Without the row above the server's own place is the best guess.
                FillSelf(*r, above.IsNull() ? board.selfPosition : above.position + 1);
            } else {
                hide(r);
            }
        }
        for (size_t i = kCompactTopRows + 3; i < rows; ++i) hide(row(i));
    } else {
        SetActive(top8Separator, false);
        // After the first empty entry the rest are hidden, even if later ones hold data, so the
        // list has no gaps: an empty entry at index 5 hides rows 5 and up.
        bool filling = true;
        for (size_t i = 0; i < rows; ++i) {
            const LeaderboardEntry& e = EntryAt(board.topPlayers, i);
            if (filling && e.IsNull()) filling = false;
            if (filling)
                fill(row(i), e, e.position == board.selfPosition);
            else
                hide(row(i));
        }
    }

    const bool daily = !board.topDaily.IsNull();
    SetActive(dailyTopContainer, daily);
    if (daily)
        fill(dailyTopPlayer.get(),
             LeaderboardEntry{board.topDaily.name, 0, board.topDaily.winCount,
                              board.topDaily.countryCode, board.topDaily.facebookId},
             false);
    const bool streak = !board.topStreak.IsNull();
    SetActive(topWinstreakContainer, streak);
    if (streak)
        fill(topWinstreakPlayer.get(),
             LeaderboardEntry{board.topStreak.name, 0, board.topStreak.winCount,
                              board.topStreak.countryCode, board.topStreak.facebookId},
             false);
    elementDataSet = true;
}

std::string LeaderboardPopup::ShareText(int position) {
    std::string text = engine::Localization::Get("ShareMessageLeaderboard");
    const std::string key = "{[POSITION]}";
    // Replaces each occurrence. The search resumes at the same spot, and as a number cannot
    // contain the key, it moves on and ends.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), std::to_string(position));
    text += "\n\nGoogle Play: " + engine::Settings::GetString("store.googlePlayUrl", "");
    text += "\nApp Store: " + engine::Settings::GetString("store.appStoreUrl", "");
    return text;
}

void LeaderboardPopup::Share() {
    // With no board held, the text carries position 0.
    const int position = BackendManager::mostRecentLeaderboard
                             ? BackendManager::mostRecentLeaderboard->selfPosition
                             : 0;
    if (shareTool) shareTool->ShareScreenshotWithText(ShareText(position), nullptr);
    TankAnalytics::ShareButtonClicked("Leaderboard");
}

}  // namespace game
