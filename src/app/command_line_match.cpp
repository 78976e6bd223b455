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
#include "screens/main_menu.h"
#include "ui/menu_controller.h"

namespace game {

namespace {

engine::Ref<CommandLineMatch> current;

// The modes a command line may start, by the names it takes; the first name
// of a mode is the one the outcome line prints.
struct NamedMode {
    const char* name;
    GameMode mode;
};
constexpr NamedMode kModes[] = {{"adventure", GameMode::Adventure},
                                {"classic", GameMode::Classic},
                                {"bossrush", GameMode::BossRush},
                                {"boss-rush", GameMode::BossRush}};

std::string ModeName(GameMode mode) {
    for (const NamedMode& m : kModes)
        if (m.mode == mode) return m.name;
    return TankGame::GameModeToString(mode);
}

}  // namespace

std::optional<GameMode> CommandLineMatch::ParseMode(std::string_view given, std::string* error) {
    std::string name(given);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedMode& m : kModes)
        if (name == m.name) return m.mode;
    if (error) {
        if (name == "arena" || name == "1v1" || name == "2v2" || name == "arena2v2" ||
            name == "event" || name == "challenge")
            *error = "\"" + std::string(given) +
                     "\" is an arena mode, and arena opponents come from the game service, "
                     "which this build does not reach";
        else
            *error =
                "unknown game mode \"" + std::string(given) + "\" (adventure, classic or bossrush)";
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
    });
    obj->SetActive(true);
    return self;
}

void CommandLineMatch::Update() {
    if (finished_) {
        if (quitWhenDone && quitAfterFrames_ >= 0 && quitAfterFrames_-- == 0)
            engine::Engine::Current().RequestQuit();
        return;
    }
    if (started_) return;
    // The first run's own battle is the match.
    if (TankGame::Running) {
        started_ = true;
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
    TankGame::Running = true;
    LoadingScreen::ReloadGame([] {
        MenuController::HideMenu<MainMenu>();
        TankGame::Running = true;
    });
}

}  // namespace game
