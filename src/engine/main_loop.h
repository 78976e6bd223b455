#pragma once
// Runs frames until the game asks to quit or the frame budget is spent:
// headless on the fake clock (1/60 s a frame, as fast as possible), or in the
// window on the real clock.
#include "engine/command_line.h"
#include "engine/engine.h"

namespace engine {

// Answers the process exit code.
int RunMainLoop(Engine& engine, const CommandLine& cl);

}  // namespace engine
