// The main loop's end: the quit hooks run exactly once, whether the game
// asked to quit (a quit button) or nothing did (the frame budget ran out).
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/command_line.h"
#include "engine/main_loop.h"
#include "engine/object.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

class QuitProbe : public Component {
  public:
    int quitAtFrame = -1;
    int frames = 0;
    int quits = 0;
    void Update() override {
        if (++frames == quitAtFrame) Application::Quit();
    }
    void OnApplicationQuit() override { ++quits; }
};

using MainLoopTest = testsupport::EngineTest;

TEST_F(MainLoopTest, QuitHooksRunOnceHoweverTheLoopEnds) {
    struct Case {
        int quitAtFrame;
        int framesRun;
    } cases[] = {{3, 3}, {-1, 10}};
    for (const auto& c : cases) {
        auto* probe = GameObject::Create("Probe")->AddComponent<QuitProbe>();
        probe->quitAtFrame = c.quitAtFrame;
        CommandLine cl;
        cl.headless = true;
        cl.frames = 10;
        EXPECT_EQ(RunMainLoop(eng(), cl), 0);
        EXPECT_EQ(probe->frames, c.framesRun) << c.quitAtFrame;
        EXPECT_EQ(probe->quits, 1) << c.quitAtFrame;
        // A fresh engine for the next case.
        TearDown();
        SetUp();
    }
}

}  // namespace
