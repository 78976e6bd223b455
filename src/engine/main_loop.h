#pragma once
// Runs frames until the game asks to quit or the frame budget is spent:
// headless on the fake clock (1/60 s a frame, as fast as possible, nothing
// drawn), or in the window on the real clock, paced to render.refreshRate
// when the target has no vsync. With --screenshot FILE the last
// frame is written as PNG (headless runs draw just that frame offscreen).
#include "engine/command_line.h"
#include "engine/engine.h"

namespace engine {

// Answers the process exit code.
int RunMainLoop(Engine& engine, const CommandLine& cl);

}  // namespace engine
