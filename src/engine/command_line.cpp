/*
 * Turns argv into a CommandLine value and keeps one process-wide copy that later code can read.
 * Parse fills only the object it is handed, so SetCurrent has to run before Current answers
 * anything but the defaults. The mode names shown by Usage live in a second shared string, which
 * stays empty until SetModeNames is called.
 */
#include "engine/command_line.h"

#include <charconv>
#include <string_view>

namespace engine {

namespace {
CommandLine& CurrentRef() {
    static CommandLine cl;
    return cl;
}
std::string& ModeNames() {
    static std::string names;
    return names;
}
}  // namespace

const CommandLine& CommandLine::Current() {
    return CurrentRef();
}
void CommandLine::SetCurrent(CommandLine cl) {
    CurrentRef() = std::move(cl);
}

void CommandLine::SetModeNames(std::string names) {
    ModeNames() = std::move(names);
}

const char* CommandLine::Usage() {
    static std::string text;
    // Built again on every call, so names set since the last call appear. The returned pointer
    // refers to this shared string and may dangle after the next call.
    text =
        "usage: treadfire [options]\n"
        "  --headless          run without a window or sound, frames as fast as possible\n"
        "  --frames N          run N frames, then exit\n"
        "  --data-dir DIR      keep saves and preferences in DIR\n"
        "  --mode MODE         start a match of MODE (" +
        ModeNames() +
        ")\n"
        "  --autoplay          a scripted driver plays the player's tank\n"
        "  --screenshot FILE   save the last frame drawn as a PNG file\n"
        "  --set KEY=VALUE     override a setting\n"
        "  --verbose           show every log line on the terminal (they always go to\n"
        "                      treadfire.log in the data folder)\n"
        "  --help              show this text\n";
    return text.c_str();
}

std::optional<std::string> CommandLine::Parse(int argc, char** argv, CommandLine& out) {
    // Moves i onto the value, so the loop does not read it as a flag. The value is taken whatever
    // it looks like: "--mode --headless" gives the mode "--headless".
    auto needValue = [&](int& i, std::string_view flag) -> std::optional<std::string> {
        if (i + 1 >= argc) return std::nullopt;
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--verbose" || a == "-v") {
            out.verbose = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--frames" || a == "--data-dir" || a == "--mode" || a == "--screenshot" ||
                   a == "--set") {
            auto v = needValue(i, a);
            if (!v) return std::string(a) + " needs a value";
            if (a == "--frames") {
                int n = 0;
                // from_chars stops at the first character that is no digit, so the end is compared
                // too: "12x" is refused. A negative number is refused as well, which leaves -1 to
                // mean that no count was given.
                auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
                if (ec != std::errc() || p != v->data() + v->size() || n < 0)
                    return "--frames needs a whole number, got \"" + *v + "\"";
                out.frames = n;
            } else if (a == "--data-dir") {
                out.dataDir = *v;
            } else if (a == "--mode") {
                out.mode = *v;
            } else if (a == "--screenshot") {
                out.screenshot = *v;
            } else {
                // Kept as raw text in the order given, duplicates included.
                out.settings.push_back(*v);
            }
        } else {
            return "unknown option \"" + std::string(a) + "\"";
        }
    }
    return std::nullopt;
}

}  // namespace engine
