/*
 * Keeps the preferences as one JSON object in memory, behind a mutex, and syncs it with a file.
 * The accessors go through Locked, which takes the mutex and loads the file before the lookup or
 * change runs. Setters only change memory and set the dirty flag; Save writes in any case,
 * FlushIfDirty only when something changed.
 */
#include "engine/prefs.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace engine {
namespace {

// The preferences are flat: one object of ints, floats and texts.
constexpr int kPrefsDepth = 1;

struct Store {
    std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
    std::filesystem::path path;
    bool loaded = false;
    bool dirty = false;
};

Store& S() {
    static Store s;
    return s;
}

// Callers hold the mutex.
void EnsureLoaded(Store& s) {
    // The path is worked out on every access, so a changed data folder makes the next access load
    // that folder's file. Changes not yet written for the old path are not carried over.
    auto path = Paths::DataDir() / "prefs.json";
    if (s.loaded && s.path == path) return;
    // Set before reading, so a missing or broken file leaves an empty object and is not tried
    // again on every access.
    s.loaded = true;
    s.path = path;
    s.dirty = false;
    s.values = nlohmann::json::object();
    auto text = Files::Read(path);
    if (!text) return;
    // Covers text that parses but is not an object, such as [1], where there is no parse error to
    // report.
    std::string why = "not one JSON object";
    auto parsed = ParseBoundedJson(*text, kPrefsDepth, &why);
    if (!parsed.is_object()) {
        // Keep the unreadable file for inspection rather than overwrite it.
        Log::Errorf("preferences: {} is unreadable ({}); starting with defaults; kept as {}.bad",
                    path.string(), why, path.filename().string());
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".bad", ec);
        if (ec) Log::Errorf("preferences: cannot set {} aside: {}", path.string(), ec.message());
        return;
    }
    s.values = std::move(parsed);
}

// The mutex is not recursive, so f must not call back into Prefs. The result is returned by value,
// so nothing points into the store after the unlock.
template <class F>
auto Locked(F&& f) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return f(s);
}

bool WriteLocked(Store& s) {
    auto ec = Files::WriteAtomic(s.path, s.values.dump(1));
    if (ec) {
        Log::Errorf("preferences: cannot write {}: {}", s.path.string(), ec.message());
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again at the next flush.
    s.dirty = false;
    return true;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int fallback) {
    return Locked([&](Store& s) {
        auto it = s.values.find(std::string(key));
        return it != s.values.end() && it->is_number_integer() ? it->get<int>() : fallback;
    });
}

void Prefs::SetInt(std::string_view key, int value) {
    Locked([&](Store& s) {
        s.values[std::string(key)] = value;
        s.dirty = true;
        return 0;
    });
}

float Prefs::GetFloat(std::string_view key, float fallback) {
    return Locked([&](Store& s) {
        auto it = s.values.find(std::string(key));
        // A number written without a fraction, such as 2, counts as an integer and gives the
        // fallback. SetFloat stores a double, so 2.0f is written as 2.0 and reads back as a float.
        return it != s.values.end() && it->is_number_float() ? it->get<float>() : fallback;
    });
}

void Prefs::SetFloat(std::string_view key, float value) {
    Locked([&](Store& s) {
        s.values[std::string(key)] = static_cast<double>(value);
        s.dirty = true;
        return 0;
    });
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Locked([&](Store& s) {
        auto it = s.values.find(std::string(key));
        return it != s.values.end() && it->is_string() ? it->get<std::string>()
                                                       : std::string(fallback);
    });
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Locked([&](Store& s) {
        s.values[std::string(key)] = std::string(value);
        s.dirty = true;
        return 0;
    });
}

bool Prefs::HasKey(std::string_view key) {
    return Locked([&](Store& s) { return s.values.contains(std::string(key)); });
}

void Prefs::DeleteKey(std::string_view key) {
    Locked([&](Store& s) {
        if (s.values.erase(std::string(key))) s.dirty = true;
        return 0;
    });
}

void Prefs::DeleteAll() {
    Locked([&](Store& s) {
        s.values = nlohmann::json::object();
        s.dirty = true;
        return 0;
    });
}

bool Prefs::Save() {
    return Locked([&](Store& s) { return WriteLocked(s); });
}

void Prefs::FlushIfDirty() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Does not load, so a flush with no changes touches no file.
    if (s.loaded && s.dirty) WriteLocked(s);
}

void Prefs::Reload() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    EnsureLoaded(s);
}

}  // namespace engine
