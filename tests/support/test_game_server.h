#pragma once
// A game server for tests, on 127.0.0.1 only: it speaks the backend protocol
// (one POST of a JSON object per route under "/api/krv/", answered by one
// JSON object) from a route table that the tests fill. Started by the tests
// that use it, for their lifetime; the game never starts one.
//
//   TestGameServer server;
//   server.On("fetchActiveRun", [](const Json& body) { return Json{{"winCount", 2}}; });
//   server.Use();  // points "backend.serverAddress" at it
//
// A handler's answer gets "error" 0 and "message" "" unless it names them.
// Handlers run one at a time on the server's thread; a route with no handler
// answers 404, which the client reads as an undelivered request.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/backend_records.h"
#include "core/globals.h"
#include "engine/settings.h"

namespace testsupport {

class TestGameServer {
  public:
    using Json = nlohmann::ordered_json;
    using Handler = std::function<Json(const Json& body)>;

    struct Received {
        std::string route;
        Json body;  // as sent, with the session token
    };

    static constexpr const char* kApiPath = "/api/krv/";

    TestGameServer() {
        server_.Post(R"(/api/krv/([A-Za-z]+))",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         Serve(req.matches[1].str(), req.body, res);
                     });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestGameServer() {
        if (used_) {
            engine::Settings::Set("backend.serverAddress", "");
            game::Globals::Load();
        }
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    // Answers `route` with `handler` from now on (replacing an earlier one).
    void On(const std::string& route, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[route] = std::move(handler);
    }
    // The route answers 404 again.
    void Off(const std::string& route) {
        std::lock_guard lock(mutex_);
        routes_.erase(route);
    }
    // Every request of `route` is refused with `error` (until On or Off).
    void Refuse(const std::string& route, game::BackendError error) {
        On(route, [error](const Json&) { return ErrorAnswer(error); });
    }

    static Json ErrorAnswer(game::BackendError error, std::string message = "") {
        return Json{{"error", static_cast<int>(error)}, {"message", std::move(message)}};
    }

    int port() const { return port_; }
    // The base address the client is given ("http://127.0.0.1:PORT/api/krv/").
    std::string BaseAddress() const {
        return "http://127.0.0.1:" + std::to_string(port_) + kApiPath;
    }
    // Points the game's setting at this server; a client made afterwards
    // talks to it. Undone when the server goes.
    void Use() {
        engine::Settings::Set("backend.serverAddress", BaseAddress());
        game::Globals::Load();
        used_ = true;
    }

    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // How many requests of `route` arrived.
    int Count(const std::string& route) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& r : received_) n += r.route == route;
        return n;
    }

  private:
    void Serve(const std::string& route, const std::string& text, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        Json body = Json::parse(text, nullptr, false);
        received_.push_back({route, body});
        res.set_header("Connection", "close");
        auto it = routes_.find(route);
        if (it == routes_.end() || body.is_discarded()) {
            res.status = it == routes_.end() ? 404 : 400;
            return;
        }
        Json answer = it->second(body);
        if (!answer.is_object()) answer = Json::object();
        Json full = {{"error", 0}, {"message", ""}};
        for (auto& [key, value] : answer.items()) full[key] = value;
        res.set_content(full.dump(), "application/json");
    }

    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<Received> received_;
    int port_ = 0;
    bool used_ = false;
};

}  // namespace testsupport
