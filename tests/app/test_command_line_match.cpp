// The game mode named on the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/command_line_match.h"
#include "engine/command_line.h"
#include "engine/files.h"

namespace {

using game::CommandLineMatch;
using game::GameMode;

TEST(CommandLineMatch, NamesAModeInAnyCaseAndRefusesTheRestWithAReason) {
    // Each row checks one fragment of the error text, which is why the same unknown name stands in
    // two rows: once for the quoted name and once for the list of choices.
    struct Case {
        const char* given;
        std::optional<GameMode> mode;
        const char* reasonHas;
    } cases[] = {
        {"adventure", GameMode::Adventure, ""},
        {"Adventure", GameMode::Adventure, ""},
        {"CLASSIC", GameMode::Classic, ""},
        {"bossrush", GameMode::BossRush, ""},
        {"boss-rush", GameMode::BossRush, ""},
        {"arena", GameMode::Arena, ""},
        {"ARENA", GameMode::Arena, ""},
        {"Arena2v2", GameMode::Arena2v2, ""},
        {"event", std::nullopt, "weekly event"},
        {"", std::nullopt, "unknown game mode"},
        {"tetris", std::nullopt, "unknown game mode \"tetris\""},
        {"tetris", std::nullopt, "(adventure, classic, bossrush, arena or arena2v2)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CommandLineMatch::ParseMode(c.given, &error), c.mode) << c.given;
        // An empty fragment is found in any text, so for the accepted names this line proves
        // nothing; the check for an empty error below does that work.
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.given << ": " << error;
        if (c.mode) {
            EXPECT_TRUE(error.empty()) << c.given;
        }
    }
}

// The help text, the error message and the README show the one list of names.
TEST(CommandLineMatch, HelpErrorAndReadmeListTheSameModes) {
    const std::string list = CommandLineMatch::ModeList();
    EXPECT_EQ(list, "adventure, classic, bossrush, arena, arena2v2");
    // The names are accepted with a null error pointer too, so ParseMode has to allow callers that
    // do not want the reason.
    for (const std::string name : {"adventure", "classic", "bossrush", "arena", "arena2v2"})
        EXPECT_TRUE(CommandLineMatch::ParseMode(name, nullptr)) << name;
    // The names must be handed over before Usage is read, since the test looks for exactly this
    // list in its text.
    engine::CommandLine::SetModeNames(list);
    EXPECT_NE(std::string(engine::CommandLine::Usage()).find("(" + list + ")"), std::string::npos);
    std::ifstream readme(engine::Paths::SourceDir() / "README.md");
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(readme)),
                           std::istreambuf_iterator<char>());
    // A README that cannot be opened gives an empty text and fails here as well. The brackets are
    // part of the search, so the list has to stand there whole, in this order and with nothing
    // added.
    EXPECT_NE(text.find("(" + list + ")"), std::string::npos) << "README.md";
}

}  // namespace
