/*
 * Works out where the game's data and assets live, and reads and writes whole files. Each folder
 * is resolved when first asked for and then kept in a function-local static until a setter
 * replaces it. Writes fill a temporary file, sync it and rename it over the target, so a failure
 * before the rename leaves the previous contents in place.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
fs::path& DataDirRef() {
    static fs::path dir;
    return dir;
}
fs::path& AssetsDirRef() {
    static fs::path dir;
    return dir;
}
}  // namespace

fs::path Paths::DefaultDataDir() {
    // The first variable that is set and not empty wins; this one is used as given, the others get
    // a subfolder.
    if (const char* env = std::getenv("TREADFIRE_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "treadfire";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "treadfire";
    return fs::temp_directory_path() / "treadfire";
}

const fs::path& Paths::DataDir() {
    auto& dir = DataDirRef();
    // SetDataDir assigns the same static that dir refers to, so the return below sees the new
    // value.
    if (dir.empty()) SetDataDir(DefaultDataDir());
    return dir;
}

void Paths::SetDataDir(fs::path dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder is adopted even when it could not be made, so DataDir does not try again.
    if (ec) Log::Errorf("cannot create the data folder {}: {}", dir.string(), ec.message());
    DataDirRef() = std::move(dir);
}

const fs::path& Paths::AssetsDir() {
    auto& dir = AssetsDirRef();
    if (dir.empty()) {
        if (const char* env = std::getenv("TREADFIRE_ASSETS"); env && *env) {
            dir = env;
        } else {
            std::error_code ec;
            fs::path exe = fs::read_symlink("/proc/self/exe", ec);
            // Assets beside the program count only if settings.json is there: /opt/game/run looks
            // for /opt/game/assets/settings.json. A failed link read also falls through to the
            // source tree.
            if (!ec && fs::exists(exe.parent_path() / "assets" / "settings.json"))
                dir = exe.parent_path() / "assets";
            else
                dir = SourceDir() / "assets";
        }
    }
    return dir;
}

const fs::path& Paths::SourceDir() {
    static const fs::path dir = TREADFIRE_SOURCE_DIR;
    return dir;
}

// An empty path makes the next AssetsDir call search again.
void Paths::SetAssetsDir(fs::path dir) {
    AssetsDirRef() = std::move(dir);
}

std::error_code Files::WriteAtomic(const fs::path& path, std::string_view data) {
    std::error_code ec;
    // The result is not checked here: if the folder is missing, the open below fails and reports
    // it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    // Private to the player: the data folder holds saves and session tokens.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close and unlink, which may overwrite errno.
            std::error_code err{errno, std::generic_category()};
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Syncing has to come before the rename; otherwise a crash could leave the final name pointing
    // at data that never reached the disk.
    if (::fsync(fd) != 0) {
        std::error_code err{errno, std::generic_category()};
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::close(fd) != 0) {
        std::error_code err{errno, std::generic_category()};
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::error_code err{errno, std::generic_category()};
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

std::optional<std::string> Files::Read(const fs::path& path) {
    // In one go, sized by the file's length: a stream copy moved every byte
    // through a growing buffer. What cannot be read past an error is left out.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    struct stat st {};
    // The length is only a first guess. Files that report 0, as many under /proc do, are read
    // entirely through the small buffer.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    char more[4096];
    for (;;) {
        // Into the sized string while it has room, then past the expected end.
        const bool room = used < out.size();
        const ssize_t n =
            room ? ::read(fd, out.data() + used, out.size() - used) : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!room) out.append(more, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // Trims the unused tail when the file turned out shorter than its reported length. An empty
    // file gives an empty string, not nullopt.
    out.resize(used);
    return out;
}

bool Files::Exists(const fs::path& path) {
    // With an error code passed in, a failed lookup answers false instead of throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace engine
