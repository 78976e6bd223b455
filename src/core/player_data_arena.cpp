// Arena trophies for 1v1 and 2v2, win streaks, and the weekly event's two
// "seen" flags, keyed by the week of the event.
#include <algorithm>
#include <cstdint>

#include "core/game_mode_traits.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/utc.h"
#include "core/variables.h"

namespace game {

using engine::DateTime;

namespace {

const char* RatingKey(GameMode mode) {
    return TraitsOf(mode).ratingKey;
}

// The streak keys of Arena and Arena2v2; nullptr for every other mode.
const char* StreakKey(GameMode mode, bool best) {
    const GameModeTraits& t = TraitsOf(mode);
    return best ? t.bestWinStreakKey : t.winStreakKey;
}

// Keeps a rating within 0 and the configured maximum. The inner max stops a negative maximum from
// putting the upper bound below the lower one, which std::clamp does not allow.
void StoreRating(GameMode mode, int64_t rating) {
    const int max = PlayerDataManager::Config().GetMaxTrophies();
    TankPrefs::SetInt(RatingKey(mode),
                      static_cast<int>(std::clamp<int64_t>(rating, 0, std::max(0, max))));
}

}  // namespace

int PlayerDataManager::GetRating(GameMode mode) {
    return TankPrefs::GetInt(RatingKey(mode), 0);
}

// The rank is looked up at the rating before the win. Widening to 64 bits keeps the sum from
// overflowing before StoreRating clamps it.
void PlayerDataManager::AddWinRating(GameMode mode) {
    const int r = GetRating(mode);
    StoreRating(mode, int64_t{r} + Config().GetRankStats(r).winTrophies);
}

// A loss cannot go below zero: rating 10 with 25 trophies to lose gives -15, stored as 0.
void PlayerDataManager::AddLoseRating(GameMode mode) {
    const int r = GetRating(mode);
    StoreRating(mode, int64_t{r} - Config().GetRankStats(r).loseTrophies);
}

// Uses the stored streak, so AdvanceWinStreak must run first if the latest win is to count.
void PlayerDataManager::AddWinStreakRating(GameMode mode) {
    const int r = GetRating(mode);
    StoreRating(mode, int64_t{r} + Config().GetWinStreakBonus(GetWinStreak(mode)));
}

int PlayerDataManager::GetWinStreak(GameMode mode) {
    const char* key = StreakKey(mode, false);
    return key ? TankPrefs::GetInt(key, 0) : 0;
}

int PlayerDataManager::GetBestWinStreak(GameMode mode) {
    const char* key = StreakKey(mode, true);
    return key ? TankPrefs::GetInt(key, 0) : 0;
}

// Negative streaks are stored as 0; a mode without a streak key stores nothing.
void PlayerDataManager::SetWinStreak(GameMode mode, int streak) {
    if (const char* key = StreakKey(mode, false)) TankPrefs::SetInt(key, std::max(0, streak));
}

void PlayerDataManager::SetBestWinStreak(GameMode mode, int streak) {
    if (const char* key = StreakKey(mode, true)) TankPrefs::SetInt(key, std::max(0, streak));
}

void PlayerDataManager::ResetWinStreak(GameMode mode) {
    SetWinStreak(mode, 0);
}

// The best streak only rises: from 4 to 5 a best of 4 becomes 5, while a best of 9 stays. For a
// mode without keys both writes do nothing.
void PlayerDataManager::AdvanceWinStreak(GameMode mode) {
    const int streak = GetWinStreak(mode) + 1;
    SetWinStreak(mode, streak);
    if (GetBestWinStreak(mode) < streak) SetBestWinStreak(mode, streak);
}

int PlayerDataManager::GetEventWeek() {
    DateTime start = profileservices::EventStartTime();
    // Without a start time, yesterday in UTC decides the week, so on a Monday this still gives the
    // week that ended on Sunday.
    if (start == DateTime::MinValue()) start = DateTime::UtcNow().AddDays(-1);
    return Utc::GetWeekInvariant(start, engine::DayOfWeek::Monday);
}

// The flag holds a week number, not a yes or no, so it lapses by itself when the event's week
// changes.
bool PlayerDataManager::GetCurrentEventSeen() {
    return TankPrefs::GetInt("eventSeen", 0) == GetEventWeek();
}

void PlayerDataManager::SetCurrentEventSeen() {
    TankPrefs::SetInt("eventSeen", GetEventWeek());
}

bool PlayerDataManager::GetEventEndRewardOfferSeen() {
    return TankPrefs::GetInt("eventEndOfferSeen", 0) == GetEventWeek();
}

void PlayerDataManager::SetEventEndRewardOfferSeen(bool seen) {
    // Zero is also what a missing key reads as, so false puts the flag back to its initial state.
    TankPrefs::SetInt("eventEndOfferSeen", seen ? GetEventWeek() : 0);
}

}  // namespace game
