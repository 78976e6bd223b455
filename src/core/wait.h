#pragma once
// Shared wait objects for routines, and the wait on an asynchronous socket
// operation used by the network time query.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/routine.h"

namespace game {

class Wait {
  public:
    static const engine::WaitForEndOfFrame& ForEndOfFrame() { return eof; }
    static const engine::WaitForFixedUpdate& ForFixedUpdate() { return fu; }
    static inline const engine::WaitForEndOfFrame eof{};
    static inline const engine::WaitForFixedUpdate fu{};
};

// The record of one asynchronous socket operation. The socket layer calls
// Complete() on its own thread when the operation ends.
struct SocketAsyncEventArgs {
    std::vector<unsigned char> buffer;
    int bytesTransferred = 0;
    int socketError = 0;  // errno of the failure, 0 on success

    // Handlers run on the socket's thread.
    void AddCompleted(std::function<void()> handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void Complete() {
        std::vector<std::function<void()>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (auto& h : snapshot) h();
    }

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> handlers_;
};

// Waits while the socket operation is pending. `operation` starts it on `e`
// and answers whether it is still pending.
class WaitForSocketAsync {
  public:
    WaitForSocketAsync(const std::function<bool(SocketAsyncEventArgs&)>& operation,
                       SocketAsyncEventArgs& e)
        : completed_(std::make_shared<std::atomic<bool>>(false)) {
        auto flag = completed_;
        e.AddCompleted([flag] { flag->store(true); });  // Completed
        if (!operation(e)) completed_->store(true);
    }

    bool keepWaiting() const { return !completed_->load(); }

    // Polled once per frame by the routine stepping.
    bool await_ready() const noexcept { return !keepWaiting(); }
    void await_suspend(std::coroutine_handle<engine::Routine::promise_type> h) const {
        // This awaiter, which owns the flag, outlives the wait.
        engine::WaitUntil until([flag = completed_.get()] { return flag->load(); });
        until.await_suspend(h);
    }
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<std::atomic<bool>> completed_;
};

}  // namespace game
