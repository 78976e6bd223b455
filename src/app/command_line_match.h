#pragma once
// `--mode NAME`: once the game has booted to the main menu it starts a match
// of that mode, as the garage's Play would, and prints the outcome when the
// results come up. Headless, the game then quits (the profile is saved on
// quit). The very first run goes into its Adventure battle on its own: that
// battle is the match when Adventure was asked for; otherwise the game goes
// back to the menu after it and plays the mode asked for.
#include <optional>
#include <string>
#include <string_view>

#include "core/game_types.h"
#include "engine/object.h"

namespace game {

class CommandLineMatch : public engine::Component {
  public:
    // The mode named on the command line, in any case: "adventure",
    // "classic", "bossrush", "arena", "arena2v2". The weekly event needs the
    // game service and is refused with the reason.
    static std::optional<GameMode> ParseMode(std::string_view given, std::string* error);
    // The names ParseMode takes, as one list: "a, b, c<lastSeparator>d".
    static std::string ModeList(std::string_view lastSeparator = ", ");

    // Makes the watcher (kept across scene loads) and hooks the results.
    static CommandLineMatch* Create(GameMode mode, bool quitWhenDone);

    // The last outcome line printed, for tests.
    static inline std::string lastOutcome;

    GameMode mode = GameMode::Adventure;
    bool quitWhenDone = true;

    void Update() override;

  private:
    bool started_ = false;
    bool finished_ = false;
    int quitAfterFrames_ = -1;
    int stage_ = 0;
    bool firstRun_ = false;
    int leaveResultsAfterFrames_ = -1;
};

}  // namespace game
