#include "app/command_line_match.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "screens/game_end_menu.h"
#include "screens/main_menu.h"
#include "ui/menu_controller.h"

namespace game {

namespace {

engine::Ref<CommandLineMatch> current;

// The modes a command line may start, by the names it takes; the first name
// of a mode is the one the outcome line prints and the lists show. The help
// text, the error message and the README all show this one list.
struct NamedMode {
    const char* name;
    GameMode mode;
    bool listed;
};
constexpr NamedMode kModes[] = {
    {"adventure", GameMode::Adventure, true}, {"classic", GameMode::Classic, true},
    {"bossrush", GameMode::BossRush, true},   {"boss-rush", GameMode::BossRush, false},
    {"arena", GameMode::Arena, true},         {"arena2v2", GameMode::Arena2v2, true}};

const char* ResultWord(MatchResult r) {
    switch (r) {
        case MatchResult::Win:
            return "win";
        case MatchResult::Loss:
            return "loss";
        case MatchResult::Tie:
            return "tie";
    }
    return "?";
}

std::string ModeName(GameMode mode) {
    for (const NamedMode& m : kModes)
        if (m.mode == mode) return m.name;
    return TankGame::GameModeToString(mode);
}

}  // namespace

std::string CommandLineMatch::ModeList(std::string_view lastSeparator) {
    std::vector<const char*> names;
    for (const NamedMode& m : kModes)
        if (m.listed) names.push_back(m.name);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? std::string(lastSeparator) : ", ";
        list += names[i];
    }
    return list;
}

std::optional<GameMode> CommandLineMatch::ParseMode(std::string_view given, std::string* error) {
    std::string name(given);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedMode& m : kModes)
        if (name == m.name) return m.mode;
    if (error) {
        if (name == "event" || name == "challenge")
            *error = "\"" + std::string(given) +
                     "\" is the weekly event, whose opponents come from the game service, "
                     "which this build does not reach";
        else
            *error = "unknown game mode \"" + std::string(given) + "\" (" + ModeList(" or ") + ")";
    }
    return std::nullopt;
}

CommandLineMatch* CommandLineMatch::Create(GameMode mode, bool quitWhenDone) {
    auto* obj = engine::GameObject::Create("CommandLineMatch", nullptr, false);
    engine::GameObject::DontDestroyOnLoad(obj);
    auto* self = obj->AddComponent<CommandLineMatch>();
    self->mode = mode;
    self->quitWhenDone = quitWhenDone;
    current = engine::Ref<CommandLineMatch>(self);
    lastOutcome.clear();

    // The results screen is the one place every PvE match ends: every battle
    // gets the watcher over the seam that the binder before it gave.
    TankGame::SetBinder([before = TankGame::CurrentBinder()](TankGame& battle) {
        if (before) before(battle);
        auto shown = std::move(battle.screens.showGameEndPvE);
        battle.screens.showGameEndPvE = [shown](int highscore, int oldXp, int score, int coins,
                                                bool bossDefeated) {
            if (shown) shown(highscore, oldXp, score, coins, bossDefeated);
            CommandLineMatch* watcher = current.get();
            if (!watcher || watcher->finished_) return;
            // The first run's own battle came before the match asked for:
            // back to the menu, and then that match.
            if (watcher->firstRun_ && watcher->mode != PlayerDataManager::SelectedGameMode) {
                watcher->firstRun_ = false;
                watcher->leaveResultsAfterFrames_ = 30;
                return;
            }
            watcher->finished_ = true;
            // Adventure plays the profile's stage; the other modes count their
            // stages from the first within the match.
            int stage = watcher->stage_;
            if (PlayerDataManager::SelectedGameMode != GameMode::Adventure)
                if (TankGame* game = TankGame::instance.get()) stage = game->stagesCleared;
            char line[256];
            std::snprintf(line, sizeof line,
                          "%s stage %d: %s, score %d (best %d), coins %d, experience %d",
                          ModeName(PlayerDataManager::SelectedGameMode).c_str(), stage + 1,
                          bossDefeated ? "boss defeated" : "tank destroyed", score,
                          std::max(highscore, score), coins, oldXp + score);
            lastOutcome = line;
            std::printf("%s\n", line);
            std::fflush(stdout);
            engine::Log::Info(lastOutcome);
            // A few frames let the results screen save before the quit.
            watcher->quitAfterFrames_ = 30;
        };
        auto arena = std::move(battle.screens.showGameEndArena);
        battle.screens.showGameEndArena = [arena](const TankGame::ArenaOutcome& o) {
            if (arena) arena(o);
            CommandLineMatch* watcher = current.get();
            if (!watcher || watcher->finished_) return;
            watcher->finished_ = true;
            char line[256];
            std::snprintf(line, sizeof line, "%s: %s, rating %d -> %d, win streak %d",
                          ModeName(o.mode).c_str(), ResultWord(o.result), o.ratingBefore,
                          o.ratingAfter, o.winStreak);
            lastOutcome = line;
            std::printf("%s\n", line);
            std::fflush(stdout);
            engine::Log::Info(lastOutcome);
            watcher->quitAfterFrames_ = 30;
        };
    });
    obj->SetActive(true);
    return self;
}

void CommandLineMatch::Update() {
    if (leaveResultsAfterFrames_ >= 0) {
        // Continue, as often as the results ask (the rolls, a promotion),
        // until the way back to the menu has begun.
        if (leaveResultsAfterFrames_-- > 0) return;
        leaveResultsAfterFrames_ = 30;
        if (LoadingScreen::IsLoading() || MenuController::IsShown<MainMenu>()) {
            leaveResultsAfterFrames_ = -1;
            started_ = false;
            return;
        }
        GameEndMenu* results = MenuController::GetMenu<GameEndMenu>();
        if (results && results->gameOverBackToMainButton)
            results->gameOverBackToMainButton->onClick.Invoke();
        return;
    }
    if (finished_) {
        if (quitWhenDone && quitAfterFrames_ >= 0 && quitAfterFrames_-- == 0)
            engine::Engine::Current().RequestQuit();
        return;
    }
    if (started_) return;
    // The first run goes into its own battle: the match when it is of the
    // mode asked for, else played first.
    if (TankGame::Running) {
        started_ = true;
        firstRun_ = true;
        stage_ = PlayerDataManager::GetCurrentStage();
        return;
    }
    if (!LoadingScreen::MenuLoaded() || LoadingScreen::IsLoading() ||
        !PlayerDataManager::IsInitialized || !MenuController::instance() ||
        !MenuController::IsShown<MainMenu>())
        return;
    started_ = true;
    stage_ = PlayerDataManager::GetCurrentStage();
    engine::Log::Infof("starting the {} match asked for on the command line", ModeName(mode));
    PlayerDataManager::SelectedGameMode = mode;
    // As the hub's arena buttons do: the number of other tanks to draw.
    PlayerDataManager::ArenaMultiplayerAICount = mode == GameMode::Arena2v2 ? 3 : 1;
    TankGame::Running = true;
    LoadingScreen::ReloadGame([] {
        MenuController::HideMenu<MainMenu>();
        TankGame::Running = true;
    });
}

}  // namespace game
