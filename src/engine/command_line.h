#pragma once
// The executable's flags, parsed once by main() and read by whoever needs them.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    int frames = -1;  // run this many frames and exit; -1 runs until quit
    std::string dataDir;
    std::string mode;  // the game mode to start in, if any
    bool autoplay = false;
    std::string screenshot;             // write the last frame here as PNG
    std::vector<std::string> settings;  // key=value pairs of --set
    bool verbose = false;  // every log line on the terminal, not only warnings and errors
    bool help = false;

    // Parses argv; on a bad flag answers the message to print.
    static std::optional<std::string> Parse(int argc, char** argv, CommandLine& out);
    static const char* Usage();
    // The game modes --mode takes, as the help text lists them.
    static void SetModeNames(std::string names);

    static const CommandLine& Current();
    static void SetCurrent(CommandLine cl);
};

}  // namespace engine
