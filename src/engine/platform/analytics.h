#pragma once
// Analytics: named events with ordered parameters, handed to a sink. On the
// desktop the sink appends one JSON line per event to analytics.jsonl in the
// data folder. Reporting is fire-and-forget: whatever the sink does (a full
// disk, an exception), the caller of Analytics::LogEvent never sees it.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine.h"

namespace engine {

// A member of an enumeration: its number and its member name.
struct AnalyticsEnum {
    int value = 0;
    std::string name;
    bool operator==(const AnalyticsEnum&) const = default;
};

using AnalyticsValue = std::variant<int, float, bool, std::string, AnalyticsEnum>;
// Parameters in the order they were added.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    // May throw or fail; the Analytics front swallows it.
    virtual void LogEvent(std::string_view name, const AnalyticsParams& params) = 0;
};

// The desktop sink: {"time":"2024-05-01T10:00:00Z","event":NAME,"params":{...}}
// per line (no "params" for an event without any); an enumeration value is
// written as its member name. The file is created private to the user.
class JsonLinesAnalytics final : public AnalyticsSink {
  public:
    // An empty path means analytics.jsonl in the data folder at the time of
    // each event.
    explicit JsonLinesAnalytics(std::filesystem::path file = {}) : file_(std::move(file)) {}
    void LogEvent(std::string_view name, const AnalyticsParams& params) override;
    // The line written for an event (without the newline), for tests and tools.
    static std::string FormatLine(std::string_view name, const AnalyticsParams& params);

  private:
    std::filesystem::path file_;
    bool warned_ = false;
};

// The current engine's analytics, made on first use with the desktop sink.
class Analytics final : public System {
  public:
    Analytics() : sink_(std::make_unique<JsonLinesAnalytics>()) {}

    // Never throws; does nothing without an engine.
    static void LogEvent(std::string_view name, const AnalyticsParams& params = {}) noexcept;
    // Replaces the sink of the current engine (nullptr drops every event).
    static void SetSink(std::unique_ptr<AnalyticsSink> sink);

  private:
    std::unique_ptr<AnalyticsSink> sink_;
    bool warned_ = false;
};

}  // namespace engine
