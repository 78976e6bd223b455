/*
 * Picks how requests leave by whether the base address is empty: one transport completes each
 * request on the spot with an error, the other hands it to the engine's HTTP client.
 */
#include "online/backend_transport.h"

namespace game {

engine::HttpOperation DroppingTransport::Send(engine::HttpRequest) {
    engine::HttpOperation operation;
    operation.state()->response.error = "no server configured";
    operation.state()->done = true;
    return operation;
}

engine::HttpOperation HttpBackendTransport::Send(engine::HttpRequest request) {
    return engine::HttpClient::Send(std::move(request));
}

std::unique_ptr<BackendTransport> MakeBackendTransport(std::string_view baseAddress) {
    if (baseAddress.empty()) return std::make_unique<DroppingTransport>();
    return std::make_unique<HttpBackendTransport>();
}

}  // namespace game
