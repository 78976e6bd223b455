/*
 * Reads and writes the TimeState of the current engine, which is looked up afresh on every call,
 * so no reference outlives a change of engine. Times are kept as double and narrowed to float on
 * the way out.
 */
#include "engine/time.h"

#include "engine/engine.h"

namespace engine {
namespace {
TimeState& T() {
    return Engine::Current().time();
}
}  // namespace

float Time::time() {
    return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time);
}
float Time::deltaTime() {
    return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime);
}
// Unlike time() and deltaTime(), the unscaled pair reads the same fields inside a fixed step.
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(T().unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(T().realtime);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(T().fixedDeltaTime);
}
void Time::SetFixedDeltaTime(float seconds) {
    T().fixedDeltaTime = seconds < 0 ? 0 : seconds;
}
float Time::fixedTime() {
    return static_cast<float>(T().fixedTime);
}
float Time::timeScale() {
    return static_cast<float>(T().timeScale);
}
void Time::SetTimeScale(float scale) {
    // A negative scale such as -0.5 is stored as 0, which stands still rather than running
    // backwards.
    T().timeScale = scale < 0 ? 0 : scale;
}
float Time::maximumDeltaTime() {
    return static_cast<float>(T().maximumDeltaTime);
}
int Time::frameCount() {
    return T().frameCount;
}
bool Time::inFixedTimeStep() {
    return T().inFixedStep;
}

}  // namespace engine
