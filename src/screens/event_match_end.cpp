/*
 * Carries a finished event match from the battle to the server. The hook set on the battle gathers
 * the player cards from the HUD and calls EndEventMatch, which moves the run's counters on
 * locally, opens the results screen with the new figures and posts the result together with the
 * player's set-up. The answer arrives later in OnEventResultPosted, which passes the server's run
 * on to the event screen or, without one, straight to EventRun.
 */
#include "screens/event_match_end.h"

#include <string>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/player_name.h"
#include "core/tank.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "online/backend_manager.h"
#include "online/event_run.h"
#include "online/tank_analytics.h"
#include "screens/arena_player_hud.h"
#include "screens/event_menu.h"
#include "screens/game_menu.h"
#include "ui/menu_controller.h"

namespace game {
namespace {

constexpr size_t kLoggedMessageLimit = 200;

// A server's text as it may appear in the log: printable, one line, short.
std::string Printable(const std::string& text) {
    std::string out;
    // The cast matters where `char` is signed: bytes from 0x80 up would be negative there and
    // count as control characters. With it they pass unchanged, so accented letters survive while
    // line breaks turn into '?'.
    for (char c : text.substr(0, kLoggedMessageLimit))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

bool IsWinMilestone(int wins) {
    for (int m : {3, 6, 9, 12, 15, 25, 50, 100})
        if (wins == m) return true;
    return false;
}

}  // namespace

// A null tank is allowed: the tank and booster fields then keep their defaults, and the power
// level is computed from those.
ChallengeStripped PlayerEventRecord(const Tank* tank) {
    ChallengeStripped record;
    record.name = PlayerName::Get();
    if (tank) {
        record.tankId = tank->id;
        record.skin = PlayerDataManager::GetSelectedSkin(*tank);
        record.tankLevel = PlayerDataManager::GetTankUpgradeLevel(*tank);
        const Booster booster = PlayerDataManager::GetSelectedBooster(*tank);
        record.boosterId = booster.id;
        record.boosterLevel = booster.Level;
    }
    record.countryCode = PlayerDataManager::GetCountryCode();
    record.facebookId = TankPrefs::GetString("facebookId", "");
    record.isVip = true;
    // A tank level counts twice as much as a booster level: tank level 4 with booster level 3
    // gives 3 + 2 * 4 = 11.
    record.powerLevel = record.boosterLevel + 2 * record.tankLevel;
    return record;
}

void OnEventResultPosted(const PostEventResultResponse& response) {
    if (response.error == BackendError::Ok) {
        // The menu's version updates EventRun too and then redraws the slots, so just one of the
        // two calls is made.
        if (auto* menu = MenuController::GetMenu<EventMenu>())
            menu->HandleActiveRun(response);
        else
            EventRun::HandleActiveRun(response);
        if (auto* backend = BackendManager::instance()) backend->FetchLeaderboards(nullptr);
        return;
    }
    engine::Log::Errorf("{}: {}", BackendErrorName(response.error), Printable(response.message));
}

void EndEventMatch(const Tank* playerTank, MatchResult result,
                   const std::vector<GameEndMenu::ArenaGameOverStats>& stats) {
    // Has to come before the counters move: all three at zero means no earlier result was counted,
    // so this match opens the run. EventMenu passes true here for a run that was bought.
    if (EventRun::CurrentWins == 0 && EventRun::CurrentLosses == 0 && EventRun::HighestWins == 0)
        TankAnalytics::EventRunStarted(false);
    const int wins = EventRun::CurrentWins + (result == MatchResult::Win ? 1 : 0);
    const int losses = EventRun::CurrentLosses + (result == MatchResult::Loss ? 1 : 0);
    // Anything but a win ends the streak: from 4, a win gives 5 and another result 0. The value
    // goes to the results screen and is not stored in EventRun here.
    const int streak = result == MatchResult::Win ? EventRun::CurrentWinStreak + 1 : 0;
    EventRun::CurrentWins = wins;
    EventRun::CurrentLosses = losses;
    // These flags tell the event screen to play the win or defeat animation when it next shows; it
    // clears them afterwards.
    EventRun::AnimateWin = result == MatchResult::Win;
    EventRun::AnimateDefeat = result == MatchResult::Loss;

    if (auto* menu = MenuController::ShowMenu<GameEndMenu>())
        menu->Init(result, wins, losses, streak, stats);
    MenuController::HideMenu<GameMenu>();

    if (auto* backend = BackendManager::instance())
        backend->PostEventMatchResult(result, PlayerEventRecord(playerTank), OnEventResultPosted);
    TankAnalytics::EventMatchEnded(result);
    if (IsWinMilestone(wins)) TankAnalytics::EventWinCountReached(wins);
    if (wins == 15 || losses == 3) TankAnalytics::EventRunEnded(wins, losses);
}

void RegisterEventMatchSeams(TankGame& battle) {
    battle.screens.eventMatchEnded = [](MatchResult result) {
        TankGame* game = TankGame::instance.get();
        std::vector<GameEndMenu::ArenaGameOverStats> stats;
        if (GameMenu* gm = MenuController::GetMenu<GameMenu>()) {
            const size_t tanks = game ? game->arenaSlots.size() : 0;
            // Bounded by both lists, so HUD cards beyond the tanks of this match are left out:
            // with 8 cards and 5 tanks, at most 5 are copied.
            for (size_t i = 0; i < gm->arenaPlayerHUDs.size() && i < tanks; ++i) {
                const ArenaPlayerHUD* hud = gm->arenaPlayerHUDs[i].get();
                if (!hud) continue;
                GameEndMenu::ArenaGameOverStats s;
                if (hud->profilePicture) s.profileTexture = hud->profilePicture->texture();
                if (hud->flag) s.flagSprite = hud->flag->sprite();
                if (hud->rank) s.rankSprite = hud->rank->sprite();
                if (hud->nameText) s.name = hud->nameText->text();
                s.isVip = hud->IsVip;
                stats.push_back(std::move(s));
            }
        }
        EndEventMatch(game ? game->playerTank : nullptr, result, stats);
    };
}

}  // namespace game
