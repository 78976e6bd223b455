#pragma once
// How the backend client's requests leave the process. The default transport
// drops every request; only when a server base address is configured do
// requests go out, through the engine's HTTP client (https only, certificate
// checked, time-outs and a size cap), and their answers come back.
#include <memory>
#include <string_view>

#include "engine/net/http_client.h"

namespace game {

class BackendTransport {
  public:
    virtual ~BackendTransport() = default;
    // Starts sending; never blocks. The operation is polled once per frame.
    virtual engine::HttpOperation Send(engine::HttpRequest request) = 0;
    // A server can answer: the client sends its requests and reads the
    // answers. Unconnected, the client only builds them.
    virtual bool Connected() const = 0;
};

// Sends nothing: every operation is done at once, without an answer.
class DroppingTransport final : public BackendTransport {
  public:
    engine::HttpOperation Send(engine::HttpRequest request) override;
    bool Connected() const override { return false; }
};

// Through the current engine's HTTP client.
class HttpBackendTransport final : public BackendTransport {
  public:
    engine::HttpOperation Send(engine::HttpRequest request) override;
    bool Connected() const override { return true; }
};

// The HTTP transport when `baseAddress` is set, else the dropping one.
std::unique_ptr<BackendTransport> MakeBackendTransport(std::string_view baseAddress);

}  // namespace game
