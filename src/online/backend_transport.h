#pragma once
// How the backend client's requests leave the process. The default transport
// drops every request: nothing is sent unless a server base address is
// configured, in which case the libcurl transport carries them.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

struct BackendHttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // in this order
    std::string body;                                          // raw upload
};

// One request in flight. The transport fills the outcome on its own thread
// and then sets `done`; read the rest only once `IsDone()`.
struct BackendExchange {
    bool IsDone() const { return done.load(std::memory_order_acquire); }

    long statusCode = 0;  // the HTTP status; 0 when no answer came
    std::string error;    // empty when an answer came
    std::string body;     // the answer, at most the transport's size cap
    std::atomic<bool> done{false};

    void Finish() { done.store(true, std::memory_order_release); }
};

class BackendTransport {
  public:
    virtual ~BackendTransport() = default;
    // Starts sending; never blocks. The exchange is polled once per frame.
    virtual std::shared_ptr<BackendExchange> Send(BackendHttpRequest request) = 0;
};

// Sends nothing: every exchange ends at once without an answer.
class DroppingTransport final : public BackendTransport {
  public:
    std::shared_ptr<BackendExchange> Send(BackendHttpRequest request) override;
};

// The libcurl transport when `baseAddress` is set, else the dropping one.
std::unique_ptr<BackendTransport> MakeBackendTransport(std::string_view baseAddress);

}  // namespace game
