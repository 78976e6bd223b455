/*
 * Packs a payload behind a 32-byte header and writes it to a file named by kind and key. Loading
 * walks the same layout and hands the payload back only when magic, key, length and checksum all
 * agree. Both directions share PathOf and Hash, so changing the file name, the header or the hash
 * turns existing entries into misses, not errors. The folder override is the state they share, and
 * a mutex guards it.
 */
#include "engine/disk_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "engine/files.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr char kMagic[8] = {'T', 'F', 'C', 'A', 'C', 'H', 'E', '1'};
// Load turns away anything shorter, which keeps its reads at offsets 8, 16 and 24 in range.
constexpr size_t kHeader = 8 + 8 + 8 + 8;  // magic, key, size, checksum

std::mutex& DirMutex() {
    static std::mutex m;
    return m;
}
// Touch this only with DirMutex held.
fs::path& Override() {
    static fs::path dir;
    return dir;
}

void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t Get64(const char* p) {
    uint64_t v = 0;
    // The cast through unsigned char matters: where char is signed, a byte of 0x80 or more would
    // otherwise spread ones over all the higher bits.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

}  // namespace

fs::path DiskCache::Dir() {
    {
        // The copy to return is made before the lock is released.
        std::lock_guard lock(DirMutex());
        if (!Override().empty()) return Override();
    }
    // A relative path is ignored and the search moves on to HOME.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        return fs::path(x) / "treadfire";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".cache" / "treadfire";
    return fs::temp_directory_path() / "treadfire-cache";
}

void DiskCache::SetDir(fs::path dir) {
    std::lock_guard lock(DirMutex());
    Override() = std::move(dir);
}

uint64_t DiskCache::Hash(std::string_view bytes, uint64_t seed) {
    // Eight bytes a step (clips run to megabytes), then a final mix so
    // close inputs spread. Little-endian reads keep it the same everywhere.
    uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9E3779B97F4A7C15ull) ^ bytes.size();
    const char* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        h ^= Get64(p);
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    }
    // The remaining 0 to 7 bytes: 19 bytes take two steps above and three here.
    for (; n > 0; --n, ++p) {
        h ^= static_cast<unsigned char>(*p);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

fs::path DiskCache::PathOf(std::string_view kind, uint64_t key) {
    return Dir() / fmt::format("{}-{:016x}.bin", kind, key);
}

std::optional<std::string> DiskCache::Load(std::string_view kind, uint64_t key) {
    auto text = Files::Read(PathOf(kind, key));
    if (!text || text->size() < kHeader || std::memcmp(text->data(), kMagic, 8) != 0)
        return std::nullopt;
    const char* p = text->data();
    uint64_t storedKey = Get64(p + 8), size = Get64(p + 16), sum = Get64(p + 24);
    // A 132-byte file must record a size of 100; a file cut short or grown fails here before any
    // hashing.
    if (storedKey != key || size != text->size() - kHeader) return std::nullopt;
    std::string payload = text->substr(kHeader);
    if (Hash(payload, key) != sum) return std::nullopt;
    return payload;
}

bool DiskCache::Store(std::string_view kind, uint64_t key, std::string_view payload) {
    fs::path path = PathOf(kind, key);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The length is explicit because kMagic has no terminating zero.
    std::string out(kMagic, 8);
    out.reserve(kHeader + payload.size());
    Put64(out, key);
    Put64(out, payload.size());
    Put64(out, Hash(payload, key));
    out.append(payload);
    // A temporary file of our own beside it, then a rename: readers (another
    // copy of the game starting) see the old file or the whole new one.
    fs::path tmp = path;
    tmp += fmt::format(".{}.tmp", ::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* p = out.data();
    size_t left = out.size();
    // write may take only part of the buffer, so p and left advance by what it took.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // A failed close skips the rename, so an existing entry stays as it was.
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
