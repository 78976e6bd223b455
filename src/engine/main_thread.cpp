#include "engine/main_thread.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> actions;
};

Queue& Q() {
    static Queue q;
    return q;
}

}  // namespace

MainThread::MainThread() = default;

MainThread::~MainThread() {
    std::lock_guard lock(Q().mutex);
    Q().actions.clear();
}

void MainThread::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(Q().mutex);
    Q().actions.push_back(std::move(action));
}

void MainThread::Ensure() {
    Engine::Current().GetSystem<MainThread>();
}

void MainThread::Drain() {
    // Only what was queued before this pass runs; actions posted while it
    // runs wait for the next one.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        batch.swap(Q().actions);
    }
    for (auto& action : batch) action();
}

}  // namespace engine
