#pragma once
// The engine log. Every line goes to the log file once one is open (the data
// folder's treadfire.log, the last few runs kept); standard error shows only
// the lines at or above the terminal level (warnings and errors unless
// verbose). Tests may install a sink to read what was written. Credentials
// written as JSON fields are masked in every line (engine/credentials.h).
#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    // Replaces the sink (nullptr restores standard error). Returns the old one.
    static Sink SetSink(Sink sink);
    // Lines below this level are dropped (benchmarks keep Info out); a sink
    // still reads them.
    static void SetMinimumLevel(LogLevel level);
    // Standard error shows lines at or above this level (Warning by default).
    static void SetTerminalLevel(LogLevel level);

    // Starts a new log file at `path`: the one there becomes "<stem>.1<ext>",
    // and so on, keeping `keepRuns` files in all. False (with a warning) when
    // it cannot be written; the game goes on with the terminal only.
    static bool OpenFile(const std::filesystem::path& path, int keepRuns = 5);
    static void CloseFile();
};

// Collects log lines while alive; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace engine
