#pragma once
// HTTP requests on a worker thread (libcurl), answered on the main thread.
//
// Send() answers at once with an operation handle; the worker carries the
// request and the answer is handed over in the input phase of a later frame,
// where the operation becomes done and its completion actions run. Several
// requests can be in flight at once.
//
// Addresses: https only, with the server's certificate and name verified;
// plain http only to this machine (localhost, 127.0.0.0/8, [::1]). Any other
// address, an empty one or one without a host is refused: the operation is
// done at once, with an error text. Redirects are followed only to https.
// Plain http never goes through a proxy; https may take the user's proxy
// from the environment, with the real host's certificate still verified.
//
// Limits: the request's own time-out when given (1 s or more); a connection
// time-out ("net.httpConnectTimeoutSeconds"); a request that receives nothing
// for a minute is dropped; a response body larger than
// "net.httpMaxBodyBytes" fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;         // absolute address
    HttpHeaders headers;     // sent in this order
    std::string body;        // sent as it is; a content type comes only from `headers`
    int timeoutSeconds = 0;  // 1 or more: the whole request's limit; otherwise none of its own
};

struct HttpResponse {
    bool ok = false;  // false: refused address, network error or HTTP error status (400+)
    long status = 0;  // 0 when no response arrived
    std::string body;
    HttpHeaders headers;  // as received (the final response's, after redirects)
    std::string error;    // one text when !ok: the network error or the status line

    // The first header of that name, compared without regard to case.
    const std::string* FindHeader(std::string_view name) const;
};

// A shared handle on one request's answer. Main thread only.
class HttpOperation {
  public:
    struct State {
        bool done = false;
        HttpResponse response;
        std::vector<std::function<void(const HttpResponse&)>> completed;
    };
    HttpOperation() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->done; }
    // Valid once done.
    const HttpResponse& response() const { return state_->response; }
    // Runs `fn` when the answer arrives (at once when it already has).
    void OnCompleted(std::function<void(const HttpResponse&)> fn) const;
    const std::shared_ptr<State>& state() const { return state_; }

  private:
    std::shared_ptr<State> state_;
};

class HttpClient : public System {
  public:
    HttpClient();
    ~HttpClient() override;  // stops the worker; answers still in flight never arrive
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request through the current engine's client. Main thread only.
    static HttpOperation Send(HttpRequest request);

    // Nothing when `url` may be requested, else why not.
    static std::optional<std::string> CheckAddress(std::string_view url);
    // Percent-encodes everything but the unreserved characters (for query values).
    static std::string Escape(std::string_view text);
    // Seconds since 1970-01-01 UTC of an HTTP date ("Tue, 15 Nov 1994 08:12:31 GMT").
    static std::optional<int64_t> ParseDate(std::string_view text);

    // Requests started and not yet answered on the main thread.
    int inFlight() const { return inFlight_; }

    void OnInput() override;

    struct Worker;

  private:
    HttpOperation Start(HttpRequest request);

    std::unique_ptr<Worker> worker_;
    int inFlight_ = 0;
};

}  // namespace engine
