/*
 * Implements the save store's file layer on the real disk and reports failures as values instead
 * of exceptions. Read checks the path in steps, so that a missing file, a directory and an
 * oversized file each give their own reason before any bytes are loaded. One shared instance
 * serves the callers of Disk().
 */
#include "core/save_file_system.h"

#include <cerrno>
#include <chrono>

#include "engine/files.h"

namespace game {
namespace fs = std::filesystem;

namespace {

// Far beyond any profile (a 2,000-key one is under 100 KB); a bigger file is
// damage, and reading it whole could exhaust memory.
constexpr std::uintmax_t kMaxSaveFileBytes = 64u << 20;

class DiskFileSystem final : public SaveFileSystem {
  public:
    std::error_code WriteAtomic(const fs::path& path, std::string_view data) override {
        return engine::Files::WriteAtomic(path, data);
    }

    std::optional<std::string> Read(const fs::path& path, std::error_code& error) override {
        error.clear();
        std::error_code ec;
        auto status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            error = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        if (fs::is_directory(status)) {
            error = std::make_error_code(std::errc::is_a_directory);
            return std::nullopt;
        }
        // A size that cannot be told does not stop the read; only a known size above the limit
        // does.
        if (auto size = fs::file_size(path, ec); !ec && size > kMaxSaveFileBytes) {
            error = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
        auto data = engine::Files::Read(path);
        // The engine's reader gives no reason, so its failure is reported as an input/output
        // error.
        if (!data) error = std::make_error_code(std::errc::io_error);
        return data;
    }

    bool Exists(const fs::path& path) override { return engine::Files::Exists(path); }

    std::optional<engine::DateTime> LastWriteTimeUtc(const fs::path& path) override {
        std::error_code ec;
        auto stamp = fs::last_write_time(path, ec);
        if (ec) return std::nullopt;
        // The file clock may count from another epoch than Unix time, so the stamp is converted
        // first; below, 1,500 ns make 15 ticks of 100 ns.
        auto sys = std::chrono::file_clock::to_sys(stamp);
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch());
        return engine::DateTime(engine::DateTime::UnixEpochTicks + ns.count() / 100,
                                engine::DateTimeKind::Utc);
    }
};

}  // namespace

SaveFileSystem& SaveFileSystem::Disk() {
    static DiskFileSystem disk;
    return disk;
}

bool SaveFileSystem::IsDiskFull(std::error_code error) {
    if (!error) return false;
    // EDQUOT has no std::errc name, so the raw number is compared.
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return error.value() == ENOSPC || error.value() == EDQUOT;
    return error == std::errc::no_space_on_device;
}

}  // namespace game
