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
    if (n >= 64) {
        // Eight independent lanes: one chain of multiplies is bound by their
        // latency, eight keep the multiplier busy.
        uint64_t lane[8];
        for (int i = 0; i < 8; ++i) lane[i] = h ^ (0x9E3779B97F4A7C15ull * (i + 1));
        for (; n >= 64; n -= 64, p += 64) {
            uint64_t w[8];
            std::memcpy(w, p, 64);
            for (int i = 0; i < 8; ++i) lane[i] = HashMix(lane[i], w[i]);
        }
        for (int i = 0; i < 8; ++i) h = HashMix(h, lane[i]);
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
