// The game mode named on the command line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_line_match.h"

namespace {

using game::CommandLineMatch;
using game::GameMode;

TEST(CommandLineMatch, NamesAModeInAnyCaseAndRefusesTheRestWithAReason) {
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
        {"arena", std::nullopt, "arena mode"},
        {"Arena2v2", std::nullopt, "arena mode"},
        {"event", std::nullopt, "arena mode"},
        {"", std::nullopt, "unknown game mode"},
        {"tetris", std::nullopt, "unknown game mode \"tetris\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CommandLineMatch::ParseMode(c.given, &error), c.mode) << c.given;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.given << ": " << error;
        if (c.mode) {
            EXPECT_TRUE(error.empty()) << c.given;
        }
    }
}

}  // namespace
