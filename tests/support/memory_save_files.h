/*
 * Stands in for the disk behind the save store: a write replaces the whole entry under the path's
 * text, and later reads, existence checks and time queries look it up by that same text. Tests may
 * also edit the map directly to plant or damage a save, which leaves the write count alone.
 */
#pragma once
// Save files kept in memory, for tests and benchmarks that run the save store
// without touching the disk. Counts its writes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/save_file_system.h"
#include "engine/datetime.h"

namespace testsupport {

class MemorySaveFiles final : public game::SaveFileSystem {
  public:
    std::map<std::string, std::string> files;
    int writes = 0;

    std::error_code WriteAtomic(const std::filesystem::path& path, std::string_view data) override {
        ++writes;
        files[path.string()] = std::string(data);
        return {};
    }
    std::optional<std::string> Read(const std::filesystem::path& path,
                                    std::error_code& error) override {
        auto it = files.find(path.string());
        if (it == files.end()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        // Clears a code left from an earlier call, which would make a good read look failed.
        error.clear();
        return it->second;
    }
    bool Exists(const std::filesystem::path& path) override { return files.count(path.string()); }
    std::optional<engine::DateTime> LastWriteTimeUtc(const std::filesystem::path& path) override {
        if (!files.count(path.string())) return std::nullopt;
        return engine::DateTime::UtcNow();
    }
};

}  // namespace testsupport
