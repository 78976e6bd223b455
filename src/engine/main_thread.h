#pragma once
// Hands work from any thread to the main thread. Posted actions run in the
// input phase of the next frame of the current engine, in the order posted.
// Nothing runs until an engine has made this system (Ensure, on the main
// thread); what is still queued when that engine ends is dropped.
#include <functional>

#include "engine/engine.h"

namespace engine {

class MainThread : public System {
  public:
    MainThread();
    ~MainThread() override;

    // Safe from any thread.
    static void Post(std::function<void()> action);
    // Makes the system on the current engine. Main thread only.
    static void Ensure();
    // Runs what is queued now. Main thread only.
    static void Drain();

    void OnInput() override { Drain(); }
};

}  // namespace engine
