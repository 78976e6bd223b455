/*
 * Turns events into JSON lines and appends them to a file, keeping failures away from the caller.
 * Analytics::LogEvent finds the current engine's sink and passes the event on; the file sink
 * formats it with FormatLine and writes it with AppendLine. File errors come back as error codes
 * and are logged by the sink, while exceptions are caught in Analytics, each with its own
 * warn-once flag.
 */
#include "engine/platform/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/datetime.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {
namespace {

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(v)>;
            // The enumeration's number is dropped; the other types keep their JSON kind, so 3
            // stays a number and "3" a string.
            if constexpr (std::is_same_v<T, AnalyticsEnum>)
                return v.name;
            else
                return v;
        },
        value);
}

std::string UtcStamp() {
    DateTime now = DateTime::UtcNow();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", now.Year(), now.Month(), now.Day(),
                       now.Hour(), now.Minute(), now.Second());
}

// Appends the whole line with one write; answers the failure, if any.
std::error_code AppendLine(const std::filesystem::path& path, const std::string& line) {
    // O_APPEND puts each write at the current end of the file, even when another process has added
    // to it. The mode counts only when the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    std::error_code ec;
    size_t done = 0;
    // A write may take only part of the line: if 60 of 100 bytes go out, the next pass starts at
    // byte 60.
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = {errno, std::generic_category()};
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing can report a late write error, but an earlier error is kept as the cause.
    if (::close(fd) != 0 && !ec) ec = {errno, std::generic_category()};
    return ec;
}

}  // namespace

std::string JsonLinesAnalytics::FormatLine(std::string_view name, const AnalyticsParams& params) {
    nlohmann::ordered_json line;
    line["time"] = UtcStamp();
    line["event"] = std::string(name);
    if (!params.empty()) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        // A repeated key keeps its first place and takes the last value.
        for (const auto& [key, value] : params) p[key] = ToJson(value);
        line["params"] = std::move(p);
    }
    // Names come from the game, but never let a stray byte stop the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
    auto path = file_.empty() ? Paths::DataDir() / "analytics.jsonl" : file_;
    auto ec = AppendLine(path, FormatLine(name, params) + "\n");
    // Only the first failure is logged; later events still try the file.
    if (ec && !warned_) {
        warned_ = true;
        Log::Warningf("analytics: cannot write {}: {}; events are dropped", path.string(),
                      ec.message());
    }
}

void Analytics::LogEvent(std::string_view name, const AnalyticsParams& params) noexcept {
    Engine* eng = Engine::TryCurrent();
    if (!eng) return;
    // The function is noexcept, so an escaping exception would end the program. The outer try also
    // covers making the system and the logging inside the inner handlers.
    try {
        auto& self = eng->GetSystem<Analytics>();
        if (!self.sink_) return;
        try {
            self.sink_->LogEvent(name, params);
        } catch (const std::exception& e) {
            if (!self.warned_) Log::Warningf("analytics: the sink failed: {}", e.what());
            self.warned_ = true;
        } catch (...) {
            if (!self.warned_) Log::Warning("analytics: the sink failed");
            self.warned_ = true;
        }
    } catch (...) {
        // Out of memory while making the system: the event is lost, nothing more.
    }
}

void Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink) {
    Engine::Current().GetSystem<Analytics>().sink_ = std::move(sink);
}

}  // namespace engine
