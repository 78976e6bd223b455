// Progress in the profile: adventure level and stage, the level chosen for
// the other modes, unlocked levels, best scores, experience, played days, PvP
// match count and the country code.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/backend_protocol.h"
#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"

namespace game {

using engine::DateTime;
using engine::Log;
namespace services = profileservices;

namespace {

// Keeps an index inside the configured level list: with 5 levels, 9 becomes 4 and -2 becomes 0. An
// empty list gives last = -1, and the inner max raises that to 0 because std::clamp is undefined
// when its upper bound is below its lower one.
int ClampLevel(int level) {
    int last = static_cast<int>(PlayerDataManager::Config().levels.size()) - 1;
    return std::clamp(level, 0, std::max(0, last));
}

}  // namespace

// Adventure has its own key, while the other modes share "selectedLevel". Clamping on reading as
// well as on writing keeps a stored index usable after the level list shrinks.
int PlayerDataManager::GetSelectedLevel(GameMode mode) {
    if (mode == GameMode::Adventure) return GetCurrentAdventureLevel();
    return ClampLevel(TankPrefs::GetInt("selectedLevel", 0));
}

void PlayerDataManager::SetSelectedLevel(int level, GameMode mode) {
    if (mode == GameMode::Adventure)
        SetCurrentAdventureLevel(level);
    else
        TankPrefs::SetInt("selectedLevel", ClampLevel(level));
}

int PlayerDataManager::GetCurrentAdventureLevel() {
    return ClampLevel(TankPrefs::GetInt("currentLevel", 0));
}

void PlayerDataManager::SetCurrentAdventureLevel(int level) {
    TankPrefs::SetInt("currentLevel", ClampLevel(level));
}

int PlayerDataManager::GetCurrentStage() {
    return TankPrefs::GetInt("currentStage", 0);
}

void PlayerDataManager::SetCurrentStage(int stage) {
    TankPrefs::SetInt("currentStage", stage);
}

// A level whose key was never written reads as 0 and so counts as locked, the first level
// included.
bool PlayerDataManager::LevelLocked(int level) {
    return TankPrefs::GetInt("level" + std::to_string(level) + "Unlocked", 0) == 0;
}

void PlayerDataManager::UnlockLevel(int level) {
    TankPrefs::SetInt("level" + std::to_string(level) + "Unlocked", 1);
}

int PlayerDataManager::GetLeaderboardScore(LeaderboardID lid) {
    std::string_view key = EnumName(lid);
    return key.empty() ? 0 : TankPrefs::GetInt(key, 0);
}

// Stores a score only when it beats the kept one, but reports the better of the two either way.
// With 120 kept, a new 90 writes nothing and 120 is reported again along with its achievements,
// which gives a report that was lost earlier another chance.
void PlayerDataManager::SetLeaderboardScore(LeaderboardID lid, int highscore) {
    std::string_view key = EnumName(lid);
    if (key.empty()) {
        Log::Warningf("profile: no leaderboard {}; score {} not kept", static_cast<int>(lid),
                      highscore);
        return;
    }
    const int old = TankPrefs::GetInt(key, 0);
    if (old < highscore) TankPrefs::SetInt(key, highscore);
    const int best = std::max(highscore, old);
    for (const ScoreAchievement& a : Config().GetScoreAchievements(best))
        services::ReportAchievement(a.achievement);
    services::ReportHighscore(best, std::string(key));
}

int PlayerDataManager::GetXP() {
    return TankPrefs::GetInt("xp", 0);
}

void PlayerDataManager::AddXP(int add) {
    // The sum is made in 64 bits so that a large gain stops at the int limit instead of
    // overflowing.
    int64_t total = std::clamp<int64_t>(int64_t{GetXP()} + add, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
    TankPrefs::SetInt("xp", static_cast<int>(total));
    TankPrefs::SaveAtEndOfFrame();
    // Reports the ranks for the new total and not just those this gain crossed, so the same
    // achievement can be reported repeatedly.
    for (const Rank& rank : Config().GetRanksUntil(static_cast<int>(total)))
        services::ReportAchievement(rank.achievement);
}

void PlayerDataManager::CheckAndSetPlayedDays() {
    const DateTime today = DateTime::Today();
    // Yesterday is the default for a profile with no stored day, so the first run differs from
    // today and takes playedDays from 0 to 1. A second call on the same day finds today stored and
    // adds nothing.
    const std::string yesterday = Extensions::DateTimeToString(today.AddDays(-1));
    // A text that does not parse counts as a day other than today.
    DateTime last = Extensions::DateTimeParse(TankPrefs::GetString("lastDayPlayed", yesterday),
                                              DateTime::MaxValue());
    if (last != today) TankPrefs::SetInt("playedDays", TankPrefs::GetInt("playedDays", 0) + 1);
    TankPrefs::SetString("lastDayPlayed", Extensions::DateTimeToString(today));
}

int PlayerDataManager::GetPvpGamesPlayedCount() {
    return TankPrefs::GetInt("pvpGameCount", 0);
}

void PlayerDataManager::PvpGamePlayed() {
    // The count includes the match just played, so the forced refresh of the country code comes at
    // matches 20, 40, 60 and so on.
    const int count = GetPvpGamesPlayedCount() + 1;
    if (count % 20 == 0) FetchCountryCode(true);
    TankPrefs::SetInt("pvpGameCount", count);
}

std::string PlayerDataManager::GetCountryCode() {
    return TankPrefs::GetString("countryCode", "");
}

void PlayerDataManager::SetCountryCode(const std::string& code) {
    TankPrefs::SetString("countryCode", code);
}

// Without force, a code already stored ends the call. The answer handler captures nothing and
// writes through static members, so it depends on no object staying alive until the backend
// replies.
void PlayerDataManager::FetchCountryCode(bool forced) {
    if (!forced && !GetCountryCode().empty()) return;
    const bool asked = services::FetchCountryCode([](const FetchCountryCodeResponse& response) {
        // A failed request leaves the previously stored code in place.
        if (response.error != BackendError::Ok) return;
        SetCountryCode(response.countryCode);
        TankPrefs::SaveAtEndOfFrame();
    });
    if (!asked) Log::Warning("profile: no backend client to ask for the country code");
}

}  // namespace game
