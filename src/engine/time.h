#pragma once
// Game time (scaled, may stand still), real time, the fixed physics step and
// the frame count of the current engine.
#include <cstdint>

namespace engine {

class Time {
  public:
    // Game time since start, in seconds; during a physics step, the step's time.
    static float time();
    // Game seconds of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    // Frame deltas are capped to this, in real seconds.
    static float maximumDeltaTime();
    static int frameCount();
    static bool inFixedTimeStep();
};

// The state behind Time, one per engine.
struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;
    double realtime = 0;
    int frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace engine
