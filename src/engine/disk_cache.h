#pragma once
// Work that is the same on every start (rendered sound clips, rasterised art)
// kept on disk between runs, in $XDG_CACHE_HOME/treadfire (by default
// ~/.cache/treadfire). Each entry is named by its kind and a key, a hash of
// everything that goes into making it plus the version of the code that
// makes it, so a changed recipe or new code never reads a stale entry. Files
// are written whole or not at all and carry a checksum: a missing, short or
// damaged file is simply made again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DiskCache {
  public:
    static std::filesystem::path Dir();
    // Another folder (tests); empty goes back to the default.
    static void SetDir(std::filesystem::path dir);

    // 64-bit hash of bytes, the same on every machine and run.
    static uint64_t Hash(std::string_view bytes, uint64_t seed = 0);

    // The payload stored under (kind, key), if present and intact.
    static std::optional<std::string> Load(std::string_view kind, uint64_t key);
    // Stores a payload; failures only cost the next start the work again.
    static bool Store(std::string_view kind, uint64_t key, std::string_view payload);
    // The file an entry lives in.
    static std::filesystem::path PathOf(std::string_view kind, uint64_t key);
};

}  // namespace engine
