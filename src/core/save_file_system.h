#pragma once
// The file layer the save store writes and reads through. The game uses the
// disk; tests put a layer in its place that fails on purpose (a full disk, a
// torn write), to show that no saved profile is lost.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/datetime.h"

namespace game {

class SaveFileSystem {
  public:
    virtual ~SaveFileSystem() = default;

    // Replaces the file with `data` as a whole: on failure the file keeps its
    // old contents and the error is returned (ENOSPC or EDQUOT when full).
    virtual std::error_code WriteAtomic(const std::filesystem::path& path,
                                        std::string_view data) = 0;
    // The whole file, or nothing with the reason in `error`.
    virtual std::optional<std::string> Read(const std::filesystem::path& path,
                                            std::error_code& error) = 0;
    virtual bool Exists(const std::filesystem::path& path) = 0;
    // The last write time as a UTC date, or nothing when there is no such file.
    virtual std::optional<engine::DateTime> LastWriteTimeUtc(const std::filesystem::path& path) = 0;

    // The real disk (engine::Files).
    static SaveFileSystem& Disk();

    // The file system reports the disk or the user's quota as full.
    static bool IsDiskFull(std::error_code error);
};

}  // namespace game
