#include "online/backend_transport.h"

#include "online/curl_backend_transport.h"

namespace game {

std::shared_ptr<BackendExchange> DroppingTransport::Send(BackendHttpRequest) {
    auto exchange = std::make_shared<BackendExchange>();
    exchange->error = "no server configured";
    exchange->Finish();
    return exchange;
}

std::unique_ptr<BackendTransport> MakeBackendTransport(std::string_view baseAddress) {
    if (baseAddress.empty()) return std::make_unique<DroppingTransport>();
    return std::make_unique<CurlBackendTransport>();
}

}  // namespace game
