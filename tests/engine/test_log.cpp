// The log file and the terminal: every line reaches the file, the terminal
// shows only warnings and errors, and each run starts a new file while the
// last few are kept.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file at once. One that cannot be opened gives an empty string, so the find on it
// fails the test with no exception thrown.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log is shared by the whole process, so the fixture puts its file and terminal level back
// after each test.
class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder's name, so two tests of this fixture do not share
        // one.
        dir_ =
            fs::temp_directory_path() /
            ("treadfire-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run, which would upset the count of kept files. The
        // folder is not made here: OpenFile has to create it.
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // Closed before the folder is removed, since some systems refuse to delete a file that is
        // still open.
        engine::Log::CloseFile();
        engine::Log::SetTerminalLevel(engine::LogLevel::Warning);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// The terminal text is compared exactly: no Info line, and a level prefix on the other two. In the
// file the token keeps its first four characters and an ellipsis.
TEST_F(LogFile, EveryLineGoesToTheFileAndOnlyWarningsAndErrorsToTheTerminal) {
    ASSERT_TRUE(engine::Log::OpenFile(dir_ / "treadfire.log"));
    ::testing::internal::CaptureStderr();
    engine::Log::Info("zyq log Init000");
    engine::Log::Warning("the sound output did not open");
    engine::Log::Error("GameSettingis nothing");
    engine::Log::Info(R"(backend: {"sessionToken":"abcdefgh"})");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    // Closing first makes sure that buffered lines are on disk when the file is read.
    engine::Log::CloseFile();

    EXPECT_EQ(terminal, "warning: the sound output did not open\nerror: GameSettingis nothing\n");
    const std::string file = Read(dir_ / "treadfire.log");
    EXPECT_NE(file.find("zyq log Init000\n"), std::string::npos);
    EXPECT_NE(file.find("warning: the sound output did not open\n"), std::string::npos);
    EXPECT_NE(file.find("error: GameSettingis nothing\n"), std::string::npos);
    EXPECT_NE(file.find(R"("sessionToken":"abcd…")"), std::string::npos);
    EXPECT_EQ(file.find("abcdefgh"), std::string::npos) << "the file masks credentials too";
}

TEST_F(LogFile, VerboseShowsEveryLineOnTheTerminal) {
    engine::Log::SetTerminalLevel(engine::LogLevel::Info);
    ::testing::internal::CaptureStderr();
    engine::Log::Info("ZubSDKInterface:ZubSDKInterfaceAndroid");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZubSDKInterface:ZubSDKInterfaceAndroid\n");
}

// With a limit of 3 the current file counts as one of the three. After run 7 the plain name holds
// run 7, .1 holds 6 and .2 holds 5; run 4 and older are gone.
TEST_F(LogFile, EachRunStartsANewFileAndKeepsTheLastFew) {
    for (int run = 1; run <= 7; ++run) {
        ASSERT_TRUE(engine::Log::OpenFile(dir_ / "treadfire.log", 3));
        engine::Log::Info("run " + std::to_string(run));
    }
    engine::Log::CloseFile();
    EXPECT_NE(Read(dir_ / "treadfire.log").find("run 7"), std::string::npos);
    EXPECT_NE(Read(dir_ / "treadfire.1.log").find("run 6"), std::string::npos);
    EXPECT_NE(Read(dir_ / "treadfire.2.log").find("run 5"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "treadfire.3.log"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 3);
}

// A regular file stands where the folder would be, so no path below it can be created. OpenFile
// returns false and says so on the terminal, and later lines still appear there.
TEST_F(LogFile, AFolderThatCannotBeWrittenLeavesTheTerminalOnly) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "a file where the folder should be";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::Log::OpenFile(dir_ / "blocker" / "treadfire.log"));
    engine::Log::Error("still shown");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(terminal.find("cannot write the log file"), std::string::npos);
    EXPECT_NE(terminal.find("error: still shown"), std::string::npos);
}

}  // namespace
