#pragma once
// The backend transport on libcurl. Requests run one after another on a
// worker thread; the main thread only polls their exchanges.
//
// Only https addresses are sent, with the peer's certificate and host name
// verified; plain http is allowed to the loopback host alone (local test
// servers). No redirects are followed. Every request has a connect and a
// total time-out, and an answer larger than the size cap is cut off and
// reported as an error. Bodies and headers are never logged.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "online/backend_transport.h"

namespace game {

class CurlBackendTransport final : public BackendTransport {
  public:
    struct Limits {
        long connectTimeoutSeconds = 10;
        long totalTimeoutSeconds = 30;
        size_t maxResponseBytes = 4 * 1024 * 1024;
    };

    CurlBackendTransport() : CurlBackendTransport(Limits{}) {}
    explicit CurlBackendTransport(Limits limits);
    // Cancels what is in flight (its exchanges end with an error) and joins.
    ~CurlBackendTransport() override;
    CurlBackendTransport(const CurlBackendTransport&) = delete;
    CurlBackendTransport& operator=(const CurlBackendTransport&) = delete;

    std::shared_ptr<BackendExchange> Send(BackendHttpRequest request) override;

    // Whether an address may be sent to: https anywhere, http to loopback only.
    static bool IsAllowedAddress(const std::string& url);

  private:
    struct Job {
        BackendHttpRequest request;
        std::shared_ptr<BackendExchange> exchange;
    };
    void Run();
    void Perform(Job& job);

    Limits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace game
