#pragma once
// The persistent data folder, the assets folder and safe file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace engine {

class Paths {
  public:
    // Where saves, preferences and logs live. Set once by the application
    // (from --data-dir, TREADFIRE_DATA_DIR or XDG); tests set a temporary folder.
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);
    // The default: $XDG_DATA_HOME/treadfire or ~/.local/share/treadfire.
    static std::filesystem::path DefaultDataDir();

    // The read-only game data. TREADFIRE_ASSETS overrides; otherwise the
    // folder beside the executable, then the source tree's.
    static const std::filesystem::path& AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir);

    // The source tree this build came from; tests and benchmarks read its
    // assets and fuzz corpus. Kept out of headers so that compile caches are
    // shared between checkouts.
    static const std::filesystem::path& SourceDir();
};

class Files {
  public:
    // Writes the whole file or nothing: a temporary file beside it is written,
    // flushed to disk and renamed over the target. Returns the failure, if any
    // (ENOSPC means the disk is full).
    static std::error_code WriteAtomic(const std::filesystem::path& path, std::string_view data);
    static std::optional<std::string> Read(const std::filesystem::path& path);
    static bool Exists(const std::filesystem::path& path);
};

}  // namespace engine
