/*
 * Each line goes to as many as three places: the open log file, standard error and an installed
 * sink. One mutex guards the shared state (sink, levels, file), and every method that touches it
 * takes that lock for itself. An installed sink takes the place of the terminal, but the file
 * still gets its copy. Credentials are masked before the text reaches any of the three.
 */
#include "engine/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/credentials.h"

namespace engine {
namespace {
// Function-local statics are built on first use, so code that logs while other globals are still
// being initialised finds them ready.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
LogLevel& TerminalLevel() {
    static LogLevel level = LogLevel::Warning;
    return level;
}

// Closed at exit so that the last lines reach the disk even on a plain return
// from main().
struct LogFile {
    std::FILE* file = nullptr;
    ~LogFile() {
        if (file) std::fclose(file);
    }
};
LogFile& CurrentFile() {
    static LogFile f;
    return f;
}

const char* Tag(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}

// The caller holds LogMutex. Date and milliseconds derive from the same `now`, so they describe
// one instant; a count ending in 042 prints as ".042".
void WriteFileLine(std::FILE* f, LogLevel level, std::string_view text) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(f, "%s.%03d %s%.*s\n", stamp, ms, Tag(level), static_cast<int>(text.size()),
                 text.data());
    // Line by line, so that a crash leaves everything up to it in the file.
    std::fflush(f);
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::unique_lock lock(LogMutex());
    // Copied under the lock, so the call below stays valid even if another thread replaces the
    // sink meanwhile.
    Sink sink = CurrentSink();
    // A test's sink still reads every line.
    if (!sink && level < MinimumLevel()) return;
    std::FILE* file = CurrentFile().file;
    bool toTerminal = !sink && level >= TerminalLevel();
    if (!sink && !file && !toTerminal) return;
    // No credential leaves in full, whoever wrote the line.
    std::string masked;
    // `masked` is declared outside this block because `text` becomes a view into it.
    if (text.find('"') != std::string_view::npos) {
        masked = MaskCredentialsInText(text);
        text = masked;
    }
    if (file) WriteFileLine(file, level, text);
    if (toTerminal)
        std::fprintf(stderr, "%s%.*s\n", Tag(level), static_cast<int>(text.size()), text.data());
    if (sink) {
        // The mutex is not recursive: a sink that logs would deadlock if the lock were still held.
        // Sinks may therefore run on several threads at once and need their own locking.
        lock.unlock();
        sink(level, text);
    }
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    MinimumLevel() = level;
}

void Log::SetTerminalLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    TerminalLevel() = level;
}

bool Log::OpenFile(const std::filesystem::path& path, int keepRuns) {
    namespace fs = std::filesystem;
    // Comes before the lock below because CloseFile locks too, as does the Warningf on failure.
    CloseFile();
    // The error_code overloads do not throw on file system errors; only fopen decides success.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    auto numbered = [&](int n) {
        fs::path p = path;
        if (n > 0)
            p.replace_filename(path.stem().string() + "." + std::to_string(n) +
                               path.extension().string());
        return p;
    };
    // Oldest first, so that each file moves into a free name.
    if (keepRuns < 1) keepRuns = 1;
    // With keepRuns 5, ".4" is deleted, then .3 becomes .4, and so on down to the plain path
    // becoming .1. With 1, the plain path itself is deleted and nothing is renamed.
    fs::remove(numbered(keepRuns - 1), ec);
    for (int n = keepRuns - 2; n >= 0; --n)
        if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        Warningf("cannot write the log file {}; logging to the terminal only", path.string());
        return false;
    }
    std::lock_guard lock(LogMutex());
    CurrentFile().file = f;
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(LogMutex());
    if (CurrentFile().file) std::fclose(CurrentFile().file);
    // Null marks "no file", so neither Write nor the LogFile destructor touches a closed handle.
    CurrentFile().file = nullptr;
}

LogCapture::LogCapture() {
    // The lambda holds `this`, so the object must stay in place. The text is copied because the
    // view may not outlive the call.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
        static std::mutex m;
        std::lock_guard lock(m);
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order of creation, or an outdated sink is put back.
    Log::SetSink(std::move(previous_));
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts matching lines, not occurrences; an empty fragment matches every line.
int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
