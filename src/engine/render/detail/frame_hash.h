#pragma once
// A word-at-a-time hash of what a frame draws, fast enough to run over a
// frame's vertices. Both drawing paths hash with it to skip a frame that
// would look like the last; the values only ever meet within one run.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::detail {

inline uint64_t HashMix(uint64_t h, uint64_t w) {
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

inline uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    const uint64_t length = n;
    if (n >= 32) {
        // Four independent lanes: one chain of multiplies is bound by their
        // latency, four keep the multiplier busy.
        uint64_t lane[4] = {h, h ^ 0x2545F4914F6CDD1Dull, h ^ 0x9FB21C651E98DF25ull,
                            h ^ 0xC2B2AE3D27D4EB4Full};
        for (; n >= 32; n -= 32, p += 32) {
            uint64_t w[4];
            std::memcpy(w, p, 32);
            for (int i = 0; i < 4; ++i) lane[i] = HashMix(lane[i], w[i]);
        }
        h = HashMix(HashMix(HashMix(lane[0], lane[1]), lane[2]), lane[3]);
    }
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = HashMix(h, w);
    }
    uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);  // an empty range may have no address
    return HashMix(h, tail ^ (length << 56) ^ n);
}

}  // namespace engine::detail
