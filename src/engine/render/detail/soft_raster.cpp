#include "engine/render/detail/soft_raster.h"

#include "engine/render/detail/damage.h"
#include "engine/render/detail/frame_hash.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine::detail {
namespace {

// A few worker threads kept for the run; the caller works too.
class BandPool {
  public:
    static BandPool& Get() {
        static BandPool pool;
        return pool;
    }
    int threads() const {
        int all = static_cast<int>(workers_.size()) + 1;
        return limit_ > 0 ? std::min(limit_, all) : all;
    }
    void SetLimit(int n) { limit_ = n; }

    // Runs fn(0..count-1), spread over `use` threads (at most threads());
    // returns when all are done.
    void Run(int count, const std::function<void(int)>& fn, int use = 0) {
        use = use > 0 ? std::min(use, threads()) : threads();
        if (workers_.empty() || count <= 1 || use == 1) {
            for (int i = 0; i < count; ++i) fn(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &fn;
            count_ = count;
            next_.store(0);
            helpers_ = use - 1;
            busy_ = helpers_;
            ++generation_;
        }
        cv_.notify_all();
        Work(fn, count);
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [&] { return busy_ == 0; });
        job_ = nullptr;
    }

  private:
    BandPool() {
        unsigned hw = std::thread::hardware_concurrency();
        int n = std::clamp(static_cast<int>(hw) - 1, 0, 7);
        for (int i = 0; i < n; ++i) workers_.emplace_back([this, i] { Loop(i); });
    }
    ~BandPool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : workers_) t.join();
    }
    void Work(const std::function<void(int)>& fn, int count) {
        for (int i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) fn(i);
    }
    void Loop(int index) {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            int count;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                // Not wanted for this job.
                if (index >= helpers_) continue;
                job = job_;
                count = count_;
            }
            Work(*job, count);
            {
                std::lock_guard<std::mutex> lock(m_);
                if (--busy_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> workers_;
    std::mutex m_;
    std::condition_variable cv_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    int busy_ = 0;
    int helpers_ = 0;  // workers taking part in the current job
    uint64_t generation_ = 0;
    bool stop_ = false;
    int limit_ = 0;
};

// A short wait in a spin.
inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

std::atomic<bool> vectorPaths{true};
std::atomic<bool> partialRedraw{true};
// Bumped when how pictures are drawn changes: the next frame is drawn whole,
// so a picture drawn one way is never kept as if drawn the other.
std::atomic<uint64_t> drawingGeneration{1};

// The share of a frame's time the rasteriser may take before it calls in
// another thread (0: always all of them).
std::atomic<double> frameBudget{0};
std::atomic<int> lastThreads{0};

// Batches of at least this many triangles are drawn as one mesh.
constexpr int kMeshTriangles = 8;
// Frames under budget before the rasteriser lets a thread go.
constexpr int kCalmFrames = 30;
// Triangles of at least this many pixels look up where their texture is clear.
constexpr float kLargeTriangle = 4096;

inline uint32_t Div255(uint32_t x) {
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Source-over of a packed colour whose alpha is `a` (its own alpha byte is ignored).
inline void BlendPacked(uint32_t& d, uint32_t s, uint32_t a) {
    if (a >= 255) {
        d = 0xFF000000u | s;
        return;
    }
    if (a == 0) return;
    uint32_t inv = 255 - a;
    uint32_t dv = d;
    // Red and blue share one multiply, green and alpha another.
    uint32_t rb = (s & 0xFF00FFu) * a + (dv & 0xFF00FFu) * inv + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t ga = ((s >> 8) & 0xFFu) * a + ((dv >> 8) & 0xFF00FFu) * inv + 0x800080u;
    ga = ((ga + ((ga >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    // The alpha byte: a + da * inv / 255, which the second lane computed as da * inv.
    uint32_t da = (ga >> 16) + a;
    d = (std::min(da, 255u) << 24) | rb | ((ga & 0xFFu) << 8);
}

inline void Blend(uint32_t& d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    BlendPacked(d, (r << 16) | (g << 8) | b, a);
}

// A texel multiplied by a tint, every channel rounded as Div255 does.
inline uint32_t TintPacked(uint32_t t, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    return (Div255((t >> 24) * ma) << 24) | (Div255(((t >> 16) & 0xFF) * mr) << 16) |
           (Div255(((t >> 8) & 0xFF) * mg) << 8) | Div255((t & 0xFF) * mb);
}

#if defined(__SSE2__)
// Four pixels at once, with exactly the arithmetic of BlendPacked: each source
// pixel carries its own alpha in its top byte.
struct Vec {
    static __m128i Div255(__m128i x) {
        x = _mm_add_epi16(x, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }
    // Each pixel's alpha word spread over its four words.
    static __m128i Alphas(__m128i px16) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
    }
    static __m128i BlendHalf(__m128i s16, __m128i d16) {
        const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        __m128i a = Alphas(s16);
        __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
        __m128i x =
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s16, rgb), a), _mm_mullo_epi16(d16, inv));
        return Div255(x);
    }
    // d over s for four pixels.
    [[gnu::always_inline]] static __m128i Blend(__m128i s, __m128i d) {
        const __m128i zero = _mm_setzero_si128();
        __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        // The alpha byte so far is da * inv / 255; add a, saturating at 255.
        return _mm_adds_epu8(out, _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
    }
    // Four texels times one tint (`tint16` holds a, r, g, b words twice).
    static __m128i Tint(__m128i t, __m128i tint16) {
        const __m128i zero = _mm_setzero_si128();
        __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), tint16));
        __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), tint16));
        return _mm_packus_epi16(lo, hi);
    }
    // Whether all four pixels are clear (a tint keeps them so).
    static bool AllClear(__m128i s) {
        const __m128i alpha = _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF;
    }
    // Stores four blended pixels, with the shortcuts for all-opaque and
    // all-clear sources.
    [[gnu::always_inline]] static void Put(uint32_t* d, __m128i s) {
        __m128i alpha = _mm_srli_epi32(s, 24);
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
            return;
        }
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
        if (clear == 0xFFFF) return;
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Blend(s, dv));
    }
};
#endif

struct Gradients {
    float a0, dx, dy;  // value at the origin vertex, and per pixel
};

Gradients Plane(float x0, float y0, float x1, float y1, float x2, float y2, float v0, float v1,
                float v2, float invArea) {
    float dx = ((v1 - v0) * (y2 - y0) - (v2 - v0) * (y1 - y0)) * invArea;
    float dy = ((v2 - v0) * (x1 - x0) - (v1 - v0) * (x2 - x0)) * invArea;
    return {v0 - dx * x0 - dy * y0, dx, dy};
}

inline uint32_t C8(float f) {
    return static_cast<uint32_t>(f < 0 ? 0 : (f > 255 ? 255 : f + 0.5f));
}

#if defined(__SSE2__)
// Four texels at a time, walking 16.16 texel coordinates along a row exactly
// as TexturedSpan::Fetch does one at a time. The texture's sides and pitch
// must be below 32768 (Fits): the row offset is one 16-bit multiply-add.
struct Texels4 {
    __m128i u, v, du4, dv4, maxX, maxY, mul;
    const uint32_t* tex;

    static bool Fits(int tw, int th, int pitch) {
        return tw < 32768 && th < 32768 && pitch < 32768;
    }
    Texels4(int32_t u0, int32_t v0, int32_t du, int32_t dv, const uint32_t* texels, int tw, int th,
            int pitch)
        : tex(texels) {
        const uint32_t uu = static_cast<uint32_t>(u0), ud = static_cast<uint32_t>(du);
        const uint32_t vv = static_cast<uint32_t>(v0), vd = static_cast<uint32_t>(dv);
        u = _mm_set_epi32(static_cast<int>(uu + 3 * ud), static_cast<int>(uu + 2 * ud),
                          static_cast<int>(uu + ud), static_cast<int>(uu));
        v = _mm_set_epi32(static_cast<int>(vv + 3 * vd), static_cast<int>(vv + 2 * vd),
                          static_cast<int>(vv + vd), static_cast<int>(vv));
        du4 = _mm_set1_epi32(static_cast<int>(4 * ud));
        dv4 = _mm_set1_epi32(static_cast<int>(4 * vd));
        maxX = _mm_set1_epi32(tw - 1);
        maxY = _mm_set1_epi32(th - 1);
        mul = _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(pitch) << 16) | 1u));
    }
    static __m128i Clamp(__m128i x, __m128i hi) {
        x = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
        __m128i over = _mm_cmpgt_epi32(x, hi);
        return _mm_or_si128(_mm_and_si128(over, hi), _mm_andnot_si128(over, x));
    }
    template <bool ClampIt>
    __m128i Next() {
        __m128i tx = _mm_srai_epi32(u, 16), ty = _mm_srai_epi32(v, 16);
        if constexpr (ClampIt) {
            tx = Clamp(tx, maxX);
            ty = Clamp(ty, maxY);
        }
        __m128i at = _mm_madd_epi16(_mm_or_si128(tx, _mm_slli_epi32(ty, 16)), mul);
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), at);
        u = _mm_add_epi32(u, du4);
        v = _mm_add_epi32(v, dv4);
        return _mm_set_epi32(static_cast<int>(tex[i[3]]), static_cast<int>(tex[i[2]]),
                             static_cast<int>(tex[i[1]]), static_cast<int>(tex[i[0]]));
    }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TREADFIRE_AVX2_PATHS 1
#define TREADFIRE_AVX2 __attribute__((target("avx2")))

// Whether the processor can take the eight-lane paths; asked once.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight pixels at once, to the bit as Vec does four: the byte unpacks and
// packs keep to each 128-bit half, so pixel order is kept.
struct Vec8 {
    // (y + (y >> 8)) >> 8 with y = x + 128 is (y * 257) >> 16: the part
    // y & 255 that the shift drops cannot carry past a multiple of 65536.
    TREADFIRE_AVX2 static __m256i Div255(__m256i x) {
        return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)),
                                  _mm256_set1_epi16(257));
    }
    TREADFIRE_AVX2 static __m256i BlendHalf(__m256i s16, __m256i d16) {
        const __m256i rgb = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
        __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
        __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s16, rgb), a),
                                     _mm256_mullo_epi16(d16, inv));
        return Div255(x);
    }
    [[gnu::always_inline]] TREADFIRE_AVX2 static __m256i Blend(__m256i s, __m256i d) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i lo = BlendHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        __m256i hi = BlendHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        __m256i out = _mm256_packus_epi16(lo, hi);
        return _mm256_adds_epu8(out, _mm256_and_si256(s, Alpha()));
    }
    TREADFIRE_AVX2 static __m256i Tint(__m256i t, __m256i tint16) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), tint16));
        __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), tint16));
        return _mm256_packus_epi16(lo, hi);
    }
    TREADFIRE_AVX2 static __m256i Alpha() {
        return _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    }
    TREADFIRE_AVX2 static bool AllClear(__m256i s) { return _mm256_testz_si256(s, Alpha()); }
    // The lanes below n (0..8) all ones.
    TREADFIRE_AVX2 static __m256i Lanes(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    [[gnu::always_inline]] TREADFIRE_AVX2 static void Put(uint32_t* d, __m256i s) {
        // Every alpha byte 255, or every one 0.
        if (_mm256_testc_si256(s, Alpha())) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), s);
            return;
        }
        if (_mm256_testz_si256(s, Alpha())) return;
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Blend(s, dv));
    }
};
#endif

}  // namespace

// The cells between four neighbouring texel centres where the texels differ
// sharply: there a magnified texture is filtered, elsewhere it keeps the
// nearest texel. Cell (cx, cy) lies between texels cx..cx+1 and cy..cy+1
// (cx from -1 to w-1, the texture's sides repeated); a summed table answers
// "any edge in this box of cells" at once.
struct SoftRaster::EdgeMap {
    int w = 0, h = 0;            // cells: texture width + 1 by height + 1
    std::vector<uint8_t> edge;   // per cell
    std::vector<uint32_t> sums;  // (w + 1) x (h + 1), edges above and left

    static std::shared_ptr<const EdgeMap> Make(const SDL_Surface* s) {
        const int tw = s->w, th = s->h, pitch = s->pitch / 4;
        if (tw <= 0 || th <= 0) return nullptr;
        const auto* px = static_cast<const uint32_t*>(s->pixels);
        auto m = std::make_shared<EdgeMap>();
        m->w = tw + 1;
        m->h = th + 1;
        m->edge.assign(static_cast<size_t>(m->w) * m->h, 0);
        // Premultiplied channels: clear texels of any colour count as alike.
        std::vector<uint32_t> pm(static_cast<size_t>(tw) * th);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                uint32_t t = px[static_cast<size_t>(y) * pitch + x], a = t >> 24;
                pm[static_cast<size_t>(y) * tw + x] =
                    (a << 24) | (Div255(((t >> 16) & 0xFF) * a) << 16) |
                    (Div255(((t >> 8) & 0xFF) * a) << 8) | Div255((t & 0xFF) * a);
            }
        bool any = false;
        for (int cy = -1; cy < th; ++cy) {
            const uint32_t* r0 = pm.data() + static_cast<size_t>(std::max(cy, 0)) * tw;
            const uint32_t* r1 = pm.data() + static_cast<size_t>(std::min(cy + 1, th - 1)) * tw;
            uint8_t* out = m->edge.data() + static_cast<size_t>(cy + 1) * m->w;
            for (int cx = -1; cx < tw; ++cx) {
                const int x0 = std::max(cx, 0), x1 = std::min(cx + 1, tw - 1);
                const uint32_t q[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                bool sharp = false;
                for (int shift = 0; shift < 32 && !sharp; shift += 8) {
                    uint32_t lo = 255, hi = 0;
                    for (uint32_t t : q) {
                        uint32_t c = (t >> shift) & 0xFF;
                        lo = std::min(lo, c);
                        hi = std::max(hi, c);
                    }
                    sharp = hi - lo > kSharp;
                }
                out[cx + 1] = sharp;
                any |= sharp;
            }
        }
        if (!any) return nullptr;
        m->sums.assign(static_cast<size_t>(m->w + 1) * (m->h + 1), 0);
        for (int y = 0; y < m->h; ++y)
            for (int x = 0; x < m->w; ++x)
                m->sums[static_cast<size_t>(y + 1) * (m->w + 1) + x + 1] =
                    m->edge[static_cast<size_t>(y) * m->w + x] +
                    m->sums[static_cast<size_t>(y) * (m->w + 1) + x + 1] +
                    m->sums[static_cast<size_t>(y + 1) * (m->w + 1) + x] -
                    m->sums[static_cast<size_t>(y) * (m->w + 1) + x];
        return m;
    }
    bool At(int cx, int cy) const { return edge[static_cast<size_t>(cy + 1) * w + (cx + 1)]; }
    // Whether any cell of [cx0, cx1] x [cy0, cy1] (inclusive, in range) is an edge.
    bool Any(int cx0, int cy0, int cx1, int cy1) const {
        const int W = w + 1;
        auto at = [&](int x, int y) { return sums[static_cast<size_t>(y) * W + x]; };
        return at(cx1 + 2, cy1 + 2) - at(cx0 + 1, cy1 + 2) - at(cx1 + 2, cy0 + 1) +
                   at(cx0 + 1, cy0 + 1) !=
               0;
    }

    // A channel difference (out of 255) above this is an edge; the steps of a
    // smooth gradient stay below it.
    static constexpr uint32_t kSharp = 20;
};

// For each texel row, the runs [a, b) of texels that are not clear; and, for
// filtered drawing, the runs of the texels a filtered pixel of that row can
// reach (the rows above and below too, each run one texel wider). A pixel
// whose texels all lie outside them stays as it was, so a row of a large
// sprite skips its clear stretches without fetching them.
struct SoftRaster::RowBounds {
    struct Span {
        int a, b;
    };
    int w = 0, h = 0;
    std::vector<int> first, firstNear;  // h + 1 offsets into the runs
    std::vector<Span> runs, near;
    // Each row's longest run of opaque texels, and what of it stays opaque
    // for a filtered pixel (its neighbours each way opaque too); a >= b for none.
    std::vector<Span> opaque, opaqueNear;

    static std::shared_ptr<const RowBounds> Make(const SDL_Surface* s) {
        const int tw = s->w, th = s->h, pitch = s->pitch / 4;
        if (tw <= 0 || th <= 0) return nullptr;
        const auto* px = static_cast<const uint32_t*>(s->pixels);
        auto m = std::make_shared<RowBounds>();
        m->w = tw;
        m->h = th;
        m->first.push_back(0);
        for (int y = 0; y < th; ++y) {
            const uint32_t* row = px + static_cast<size_t>(y) * pitch;
            for (int x = 0; x < tw;) {
                while (x < tw && !(row[x] >> 24)) ++x;
                if (x == tw) break;
                const int a = x;
                while (x < tw && (row[x] >> 24)) ++x;
                m->runs.push_back({a, x});
            }
            m->first.push_back(static_cast<int>(m->runs.size()));
        }
        // Rows y - 1 .. y + 1 widened by one texel, merged.
        m->firstNear.push_back(0);
        std::vector<Span> all;
        for (int y = 0; y < th; ++y) {
            all.clear();
            for (int r = std::max(0, y - 1); r <= std::min(th - 1, y + 1); ++r)
                for (int k = m->first[r]; k < m->first[r + 1]; ++k)
                    all.push_back({std::max(0, m->runs[k].a - 1), std::min(tw, m->runs[k].b + 1)});
            std::sort(all.begin(), all.end(), [](Span p, Span q) { return p.a < q.a; });
            const size_t from = m->near.size();
            for (Span sp : all) {
                if (m->near.size() > from && sp.a <= m->near.back().b)
                    m->near.back().b = std::max(m->near.back().b, sp.b);
                else
                    m->near.push_back(sp);
            }
            m->firstNear.push_back(static_cast<int>(m->near.size()));
        }
        m->opaque.assign(th, Span{0, 0});
        for (int y = 0; y < th; ++y) {
            const uint32_t* row = px + static_cast<size_t>(y) * pitch;
            for (int x = 0; x < tw;) {
                while (x < tw && (row[x] >> 24) != 255) ++x;
                const int a = x;
                while (x < tw && (row[x] >> 24) == 255) ++x;
                if (x - a > m->opaque[y].b - m->opaque[y].a) m->opaque[y] = {a, x};
            }
        }
        m->opaqueNear.assign(th, Span{0, 0});
        for (int y = 0; y < th; ++y) {
            Span n{0, tw};
            for (int r = std::max(0, y - 1); r <= std::min(th - 1, y + 1); ++r)
                n = {std::max(n.a, m->opaque[r].a), std::min(n.b, m->opaque[r].b)};
            if (n.b - n.a > 2) m->opaqueNear[y] = {n.a + 1, n.b - 1};
        }
        return m;
    }
    Span Opaque(int y, bool filtered) const { return filtered ? opaqueNear[y] : opaque[y]; }
    // Row y's runs [begin, end); `filtered`: those a filtered pixel can reach.
    const Span* Begin(int y, bool filtered) const {
        return filtered ? near.data() + firstNear[y] : runs.data() + first[y];
    }
    const Span* End(int y, bool filtered) const {
        return filtered ? near.data() + firstNear[y + 1] : runs.data() + first[y + 1];
    }
};

namespace {

// The texel a 16.16 coordinate's cell starts at, -1 to size - 1.
inline int CellOf(int32_t c, int size) {
    int cell = static_cast<int32_t>(static_cast<uint32_t>(c) - 32768u) >> 16;
    return cell < -1 ? -1 : (cell >= size ? size - 1 : cell);
}

// The four texels around a 16.16 coordinate, weighted by their nearness and
// their alpha (so clear texels lend no colour).
uint32_t Filtered(const uint32_t* tex, int pitch, int tw, int th, int32_t u, int32_t v) {
    const uint32_t cu = static_cast<uint32_t>(u) - 32768u, cv = static_cast<uint32_t>(v) - 32768u;
    int cx = static_cast<int32_t>(cu) >> 16, cy = static_cast<int32_t>(cv) >> 16;
    uint32_t fx = (cu >> 8) & 0xFF, fy = (cv >> 8) & 0xFF;
    if (cx < -1 || cx >= tw) fx = 0;
    if (cy < -1 || cy >= th) fy = 0;
    const int x0 = std::clamp(cx, 0, tw - 1), x1 = std::clamp(cx + 1, 0, tw - 1);
    const int y0 = std::clamp(cy, 0, th - 1), y1 = std::clamp(cy + 1, 0, th - 1);
    const uint32_t t[4] = {
        tex[static_cast<size_t>(y0) * pitch + x0], tex[static_cast<size_t>(y0) * pitch + x1],
        tex[static_cast<size_t>(y1) * pitch + x0], tex[static_cast<size_t>(y1) * pitch + x1]};
    const uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    uint64_t A = 0, R = 0, G = 0, B = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t wa = static_cast<uint64_t>(w[i]) * (t[i] >> 24);
        A += wa;
        R += wa * ((t[i] >> 16) & 0xFF);
        G += wa * ((t[i] >> 8) & 0xFF);
        B += wa * (t[i] & 0xFF);
    }
    if (A == 0) return 0;
    const uint32_t a = static_cast<uint32_t>((A + 32768) >> 16);
    const double inv = 1.0 / static_cast<double>(A);
    auto channel = [&](uint64_t c) {
        return std::min(255u, static_cast<uint32_t>(static_cast<double>(c) * inv + 0.5));
    };
    const uint32_t r = channel(R), g = channel(G), b = channel(B);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

#if defined(TREADFIRE_AVX2_PATHS)
// Filtered for four coordinates at once, to the bit: the weighted sums are
// whole numbers far below 2^53, so doubles hold them exactly, and the one
// division and the rounding are the same operations as the scalar ones, four
// at a time (the division is most of a filtered pixel's cost).
TREADFIRE_AVX2 void Filtered4(const uint32_t* tex, int pitch, int tw, int th, const int32_t* us,
                              const int32_t* vs, uint32_t* out) {
    // The cells and fractions of the four at once; the offsets through
    // memory once, so the loads below need no lane moves.
    const __m128i half = _mm_set1_epi32(32768), byte = _mm_set1_epi32(0xFF);
    const __m128i cu = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(us)), half);
    const __m128i cv = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vs)), half);
    const __m128i cx = _mm_srai_epi32(cu, 16), cy = _mm_srai_epi32(cv, 16);
    const __m128i minus1 = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
    const __m128i wMax = _mm_set1_epi32(tw - 1), hMax = _mm_set1_epi32(th - 1);
    // Past the texture (cell below -1 or at the size or beyond): no fraction.
    auto within = [&](__m128i c, __m128i last) TREADFIRE_AVX2 {
        return _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi32(c, minus1), _mm_cmpgt_epi32(c, last)),
                                minus1);
    };
    const __m128i fx = _mm_and_si128(_mm_and_si128(_mm_srli_epi32(cu, 8), byte), within(cx, wMax));
    const __m128i fy = _mm_and_si128(_mm_and_si128(_mm_srli_epi32(cv, 8), byte), within(cy, hMax));
    auto clampTo = [&](__m128i c, __m128i last)
                       TREADFIRE_AVX2 { return _mm_min_epi32(_mm_max_epi32(c, zero), last); };
    const __m128i one = _mm_set1_epi32(1), P = _mm_set1_epi32(pitch);
    const __m128i x0 = clampTo(cx, wMax), x1 = clampTo(_mm_add_epi32(cx, one), wMax);
    const __m128i r0 = _mm_mullo_epi32(clampTo(cy, hMax), P),
                  r1 = _mm_mullo_epi32(clampTo(_mm_add_epi32(cy, one), hMax), P);
    alignas(16) int32_t o[4][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(o[0]), _mm_add_epi32(r0, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[1]), _mm_add_epi32(r0, x1));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[2]), _mm_add_epi32(r1, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[3]), _mm_add_epi32(r1, x1));
    const auto* t32 = reinterpret_cast<const int32_t*>(tex);
    __m128i T[4];
    for (int i = 0; i < 4; ++i)
        T[i] = _mm_setr_epi32(t32[o[i][0]], t32[o[i][1]], t32[o[i][2]], t32[o[i][3]]);
    const __m128i full = _mm_set1_epi32(256);
    const __m128i gx = _mm_sub_epi32(full, fx), gy = _mm_sub_epi32(full, fy);
    const __m128i w[4] = {_mm_mullo_epi32(gx, gy), _mm_mullo_epi32(fx, gy), _mm_mullo_epi32(gx, fy),
                          _mm_mullo_epi32(fx, fy)};
    __m128i Ai = _mm_setzero_si128();
    __m256d R = _mm256_setzero_pd(), G = R, B = R;
    for (int i = 0; i < 4; ++i) {
        const __m128i t = T[i];
        const __m128i wa = _mm_mullo_epi32(w[i], _mm_srli_epi32(t, 24));  // below 2^24
        Ai = _mm_add_epi32(Ai, wa);
        const __m256d waD = _mm256_cvtepi32_pd(wa);
        auto ch = [&](int shift) TREADFIRE_AVX2 {
            return _mm256_mul_pd(waD,
                                 _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(t, shift), byte)));
        };
        R = _mm256_add_pd(R, ch(16));
        G = _mm256_add_pd(G, ch(8));
        B = _mm256_add_pd(B, ch(0));
    }
    const __m256d inv = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_cvtepi32_pd(Ai));
    const __m256d halfD = _mm256_set1_pd(0.5);
    const __m128i top = _mm_set1_epi32(255);
    auto channel = [&](__m256d c) TREADFIRE_AVX2 {
        return _mm_min_epi32(top, _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(c, inv), halfD)));
    };
    const __m128i a = _mm_srli_epi32(_mm_add_epi32(Ai, half), 16);
    __m128i px = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(channel(R), 16)),
                              _mm_or_si128(_mm_slli_epi32(channel(G), 8), channel(B)));
    // No weight at all: clear, as the scalar filter gives.
    px = _mm_andnot_si128(_mm_cmpeq_epi32(Ai, _mm_setzero_si128()), px);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), px);
}
#endif

// Filtered for n coordinates, into out.
void FilteredMany(const uint32_t* tex, int pitch, int tw, int th, const int32_t* us,
                  const int32_t* vs, int n, uint32_t* out) {
    int i = 0;
#if defined(TREADFIRE_AVX2_PATHS)
    if (vectorPaths.load(std::memory_order_relaxed) && HasAvx2()) {
        for (; i + 4 <= n; i += 4) Filtered4(tex, pitch, tw, th, us + i, vs + i, out + i);
        if (i < n) {
            // The last one to three with the last coordinate repeated.
            int32_t u4[4], v4[4];
            uint32_t o4[4];
            for (int j = 0; j < 4; ++j) {
                u4[j] = us[std::min(i + j, n - 1)];
                v4[j] = vs[std::min(i + j, n - 1)];
            }
            Filtered4(tex, pitch, tw, th, u4, v4, o4);
            for (int j = 0; i + j < n; ++j) out[i + j] = o4[j];
            i = n;
        }
    }
#endif
    for (; i < n; ++i) out[i] = Filtered(tex, pitch, tw, th, us[i], vs[i]);
}

#if defined(TREADFIRE_AVX2_PATHS)
// BlendTexels eight pixels at a time; returns where it stopped (short of xb
// only when a last group would pass rowEnd).
template <int Mode>
TREADFIRE_AVX2 int BlendTexels8(uint32_t* d, const uint32_t* t, int x, int xb, int rowEnd,
                                uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    const __m256i tint = _mm256_set1_epi64x(static_cast<long long>(
        (uint64_t{ma} << 48) | (uint64_t{mr} << 32) | (uint64_t{mg} << 16) | mb));
    for (; x + 8 <= xb; x += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x));
        if constexpr (Mode == 1) {
            if (Vec8::AllClear(s)) continue;
            s = Vec8::Tint(s, tint);
        }
        Vec8::Put(d + x, s);
    }
    // The last one to seven as one more group: the texels past the end are
    // not read (the buffer may end there) and count as clear.
    if (x < xb && x + 8 <= rowEnd) {
        __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(t + x), Vec8::Lanes(xb - x));
        if constexpr (Mode == 1) s = Vec8::Tint(s, tint);
        Vec8::Put(d + x, s);
        x = xb;
    }
    return x;
}
#endif

// Rows of texels already fetched, blended over a row: as TexturedSpan::Run
// does for an untinted (Mode 0) or uniformly tinted (Mode 1) triangle.
template <int Mode>
void BlendTexels(uint32_t* d, const uint32_t* t, int xa, int xb, int rowEnd, uint32_t mr,
                 uint32_t mg, uint32_t mb, uint32_t ma) {
    int x = xa;
#if defined(TREADFIRE_AVX2_PATHS)
    if (HasAvx2()) x = BlendTexels8<Mode>(d, t, x, xb, rowEnd, mr, mg, mb, ma);
#endif
#if defined(__SSE2__)
    const __m128i tint =
        _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg),
                      static_cast<short>(mb), static_cast<short>(ma), static_cast<short>(mr),
                      static_cast<short>(mg), static_cast<short>(mb));
    for (; x + 4 <= xb; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
        if constexpr (Mode == 1) {
            if (Vec::AllClear(s)) continue;
            s = Vec::Tint(s, tint);
        }
        Vec::Put(d + x, s);
    }
    if (x < xb && x + 4 <= rowEnd) {
        static const int kKeep[4][4] = {
            {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};
        const int* keep = kKeep[xb - x];
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
        s = _mm_and_si128(s, _mm_set_epi32(keep[3], keep[2], keep[1], keep[0]));
        if constexpr (Mode == 1) s = Vec::Tint(s, tint);
        Vec::Put(d + x, s);
        x = xb;
    }
#endif
    for (; x < xb; ++x) {
        uint32_t tx = t[x];
        if (!(tx >> 24)) continue;
        if constexpr (Mode == 0) {
            BlendPacked(d[x], tx & 0xFFFFFFu, tx >> 24);
        } else {
            uint32_t s = TintPacked(tx, mr, mg, mb, ma);
            BlendPacked(d[x], s & 0xFFFFFFu, s >> 24);
        }
    }
}

// A row of pixels [xa, xb) whose texel coordinate steps from `from` (16.16,
// u0 there, du a pixel), worked out exactly in 64 bits.
struct TexelSteps {
    int64_t U0, D;
    int from, xa, xb, tw;
    double inv;

    TexelSteps(int32_t u0, int32_t du, int from, int xa, int xb, int tw)
        : U0(u0),
          D(du),
          from(from),
          xa(xa),
          xb(xb),
          tw(tw),
          inv(du != 0 ? 1.0 / static_cast<double>(du) : 0.0) {}

    // The first pixel at or after `from` whose coordinate reaches (du > 0)
    // or falls below (du < 0) the texel edge e (in 16.16).
    // Found by a multiply and set right by exact steps: a division
    // for each stretch cost more than drawing a short one.
    int64_t Reach(int64_t e) const {
        auto k = static_cast<int64_t>(std::ceil(static_cast<double>(e - U0) * inv));
        if (D > 0) {
            while (U0 + D * k < e) ++k;
            while (U0 + D * (k - 1) >= e) --k;
        } else {
            while (U0 + D * k >= e) ++k;
            while (U0 + D * (k - 1) < e) --k;
        }
        return from + k;
    }
    // Pixels of [xa, xb) whose texel (clamped as a fetch clamps) lies in [a, b).
    void Pixels(int a, int b, int& pa, int& pb) const {
        if (D == 0) {
            const int t = std::clamp(static_cast<int>(U0 >> 16), 0, tw - 1);
            pa = t >= a && t < b ? xa : xb;
            pb = xb;
            return;
        }
        const int64_t lo = a > 0 ? Reach(int64_t{a} << 16) : INT64_MIN;
        const int64_t hi = b < tw ? Reach(int64_t{b} << 16) : INT64_MAX;
        // Rising coordinates enter at a's edge and leave at b's; falling ones the other way.
        const int64_t s = D > 0 ? lo : (b < tw ? hi : INT64_MIN);
        const int64_t e = D > 0 ? hi : (a > 0 ? lo : INT64_MAX);
        pa = static_cast<int>(std::clamp<int64_t>(s, xa, xb));
        pb = static_cast<int>(std::clamp<int64_t>(e, xa, xb));
    }
};

// One row of a textured triangle.
struct TexturedSpan {
    uint32_t* d;
    int xa, xb;
    const uint32_t* tex;
    int pitch, tw, th;
    int rowEnd;  // pixels in the canvas row; a last short group may touch up to here
    int32_t u = 0, v = 0, du = 0, dv = 0;
    uint32_t mr = 255, mg = 255, mb = 255, ma = 255;                   // uniform tint
    float r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;  // per-pixel tint
    const SoftRaster::EdgeMap* edges = nullptr;  // filter the texels along these edges

    template <bool Clamp>
    uint32_t Fetch() {
        int tx = u >> 16, ty = v >> 16;
        if constexpr (Clamp) {
            tx = tx < 0 ? 0 : (tx >= tw ? tw - 1 : tx);
            ty = ty < 0 ? 0 : (ty >= th ? th - 1 : ty);
        }
        uint32_t t = tex[static_cast<size_t>(ty) * pitch + tx];
        u += du;
        v += dv;
        return t;
    }

#if defined(TREADFIRE_AVX2_PATHS)
    // Run's groups eight pixels at a time from x, u and v stepped on; stops
    // short of xb only where a last group would pass rowEnd. The texture
    // must fit Texels4. The eight offsets are worked out at once, the texels
    // loaded one by one (a gather was slower here).
    template <bool Clamp, int Mode>
    TREADFIRE_AVX2 int Run8(int x) {
        const __m256i tint = _mm256_set1_epi64x(static_cast<long long>(
            (uint64_t{ma} << 48) | (uint64_t{mr} << 32) | (uint64_t{mg} << 16) | mb));
        const uint32_t uu = static_cast<uint32_t>(u), ud = static_cast<uint32_t>(du);
        const uint32_t vv = static_cast<uint32_t>(v), vd = static_cast<uint32_t>(dv);
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i U =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(uu)),
                             _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(ud))));
        __m256i V =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(vv)),
                             _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(vd))));
        const __m256i du8 = _mm256_set1_epi32(static_cast<int>(8 * ud));
        const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(8 * vd));
        const __m256i maxX = _mm256_set1_epi32(tw - 1), maxY = _mm256_set1_epi32(th - 1);
        const __m256i mul =
            _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(pitch) << 16) | 1u));
        const __m256i zero = _mm256_setzero_si256();
        const int* texels = reinterpret_cast<const int*>(tex);
        // The texel offsets of the group's pixels, clamped as Fetch clamps.
        auto offsets = [&]() TREADFIRE_AVX2 {
            __m256i tx = _mm256_srai_epi32(U, 16), ty = _mm256_srai_epi32(V, 16);
            if constexpr (Clamp) {
                tx = _mm256_min_epi32(_mm256_max_epi32(tx, zero), maxX);
                ty = _mm256_min_epi32(_mm256_max_epi32(ty, zero), maxY);
            }
            return _mm256_madd_epi16(_mm256_or_si256(tx, _mm256_slli_epi32(ty, 16)), mul);
        };
        auto load = [texels](__m256i at) TREADFIRE_AVX2 {
            alignas(32) int32_t i[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(i), at);
            return _mm256_setr_epi32(texels[i[0]], texels[i[1]], texels[i[2]], texels[i[3]],
                                     texels[i[4]], texels[i[5]], texels[i[6]], texels[i[7]]);
        };
        uint32_t* const row = d;
        const int start = x, end = xb;
        for (; x + 8 <= end; x += 8) {
            __m256i t = load(offsets());
            U = _mm256_add_epi32(U, du8);
            V = _mm256_add_epi32(V, dv8);
            if constexpr (Mode == 1) {
                if (Vec8::AllClear(t)) continue;
                t = Vec8::Tint(t, tint);
            }
            Vec8::Put(row + x, t);
        }
        // The last one to seven as one more group; the lanes past the end
        // read the first texel and are cleared.
        if (x < end && x + 8 <= rowEnd) {
            const __m256i keep = Vec8::Lanes(end - x);
            __m256i t = _mm256_and_si256(load(_mm256_and_si256(offsets(), keep)), keep);
            if constexpr (Mode == 1) t = Vec8::Tint(t, tint);
            Vec8::Put(row + x, t);
            x = end;
        }
        u = static_cast<int32_t>(uu + ud * static_cast<uint32_t>(x - start));
        v = static_cast<int32_t>(vv + vd * static_cast<uint32_t>(x - start));
        return x;
    }
#endif

    // Mode 0: untinted; 1: one tint; 2: a tint varying over the triangle.
    template <bool Clamp, int Mode>
    void Run() {
        int x = xa;
#if defined(__SSE2__)
        if constexpr (Mode != 2) {
            if (vectorPaths.load(std::memory_order_relaxed)) {
#if defined(TREADFIRE_AVX2_PATHS)
                if (HasAvx2() && Texels4::Fits(tw, th, pitch)) x = Run8<Clamp, Mode>(x);
#endif
                const __m128i tint = _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr),
                                                   static_cast<short>(mg), static_cast<short>(mb),
                                                   static_cast<short>(ma), static_cast<short>(mr),
                                                   static_cast<short>(mg), static_cast<short>(mb));
                if (x + 4 <= xb && Texels4::Fits(tw, th, pitch)) {
                    Texels4 group(u, v, du, dv, tex, tw, th, pitch);
                    const int start = x;
                    for (; x + 4 <= xb; x += 4) {
                        __m128i t = group.Next<Clamp>();
                        if constexpr (Mode == 1) {
                            if (Vec::AllClear(t)) continue;
                            t = Vec::Tint(t, tint);
                        }
                        Vec::Put(d + x, t);
                    }
                    u = static_cast<int32_t>(static_cast<uint32_t>(u) +
                                             static_cast<uint32_t>(du) * (x - start));
                    v = static_cast<int32_t>(static_cast<uint32_t>(v) +
                                             static_cast<uint32_t>(dv) * (x - start));
                }
                for (; x + 4 <= xb; x += 4) {
                    uint32_t t0 = Fetch<Clamp>(), t1 = Fetch<Clamp>(), t2 = Fetch<Clamp>(),
                             t3 = Fetch<Clamp>();
                    __m128i t = _mm_set_epi32(static_cast<int>(t3), static_cast<int>(t2),
                                              static_cast<int>(t1), static_cast<int>(t0));
                    if constexpr (Mode == 1) t = Vec::Tint(t, tint);
                    Vec::Put(d + x, t);
                }
                // The last one to three pixels as one more group, the lanes past
                // the end cleared (a clear texel leaves its pixel as it was), so
                // short rows take no scalar loop. Only within this row: the
                // next row may belong to another thread.
                if (x < xb && x + 4 <= rowEnd) {
                    static const int kKeep[4][4] = {
                        {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};
                    const int* keep = kKeep[xb - x];
                    uint32_t t0 = Fetch<true>(), t1 = Fetch<true>(), t2 = Fetch<true>(),
                             t3 = Fetch<true>();
                    __m128i t = _mm_set_epi32(static_cast<int>(t3), static_cast<int>(t2),
                                              static_cast<int>(t1), static_cast<int>(t0));
                    t = _mm_and_si128(t, _mm_set_epi32(keep[3], keep[2], keep[1], keep[0]));
                    if constexpr (Mode == 1) t = Vec::Tint(t, tint);
                    Vec::Put(d + x, t);
                    x = xb;
                }
            }
        }
#endif
        for (; x < xb; ++x) Put1<Mode>(x, Fetch<Clamp>());
    }

    // Whether [xa, xb) samples only texels inside the texture, from u, v.
    bool Inside() const {
        const int n = xb - xa - 1;
        const int64_t uEnd = u + static_cast<int64_t>(du) * n;
        const int64_t vEnd = v + static_cast<int64_t>(dv) * n;
        return std::min<int64_t>(u, uEnd) >= 0 && (std::max<int64_t>(u, uEnd) >> 16) < tw &&
               std::min<int64_t>(v, vEnd) >= 0 && (std::max<int64_t>(v, vEnd) >> 16) < th;
    }

    // One texel blended at x, the tint stepped on.
    template <int Mode>
    void Put1(int x, uint32_t t) {
        uint32_t ta = t >> 24;
        if (ta) {
            if constexpr (Mode == 0) {
                BlendPacked(d[x], t & 0xFFFFFFu, ta);
            } else if constexpr (Mode == 1) {
                uint32_t s = TintPacked(t, mr, mg, mb, ma);
                BlendPacked(d[x], s & 0xFFFFFFu, s >> 24);
            } else {
                uint32_t tr = (t >> 16) & 0xFF, tg = (t >> 8) & 0xFF, tb = t & 0xFF;
                Blend(d[x], Div255(tr * C8(r)), Div255(tg * C8(g)), Div255(tb * C8(b)),
                      Div255(ta * C8(a)));
            }
        }
        if constexpr (Mode == 2) {
            r += dr;
            g += dg;
            b += db;
            a += da;
        }
    }

    // A magnified smooth texture: the row in short pieces; a piece whose
    // texels hold no edge is drawn as Run draws it, the others texel by
    // texel, filtered on the edges. What a pixel shows depends only on its
    // own place, not on how the row was cut.
    // RunSmooth's short pieces; a member, as arrays in its lambdas need it.
    static constexpr int kPiece = 8;

    template <int Mode>
    void RunSmooth() {
        constexpr int kLong = 64;
        const int from = xa, to = xb;
        const int32_t u0 = u, v0 = v;
        const float r0 = r, g0 = g, b0 = b, a0 = a;
        // Texel coordinates (and tint) at pixel x, as stepping from `from` gives them.
        auto at = [&](int x) {
            const uint32_t off = static_cast<uint32_t>(x - from);
            u = static_cast<int32_t>(static_cast<uint32_t>(u0) + static_cast<uint32_t>(du) * off);
            v = static_cast<int32_t>(static_cast<uint32_t>(v0) + static_cast<uint32_t>(dv) * off);
            if constexpr (Mode == 2) {
                r = r0 + dr * static_cast<float>(off);
                g = g0 + dg * static_cast<float>(off);
                b = b0 + db * static_cast<float>(off);
                a = a0 + da * static_cast<float>(off);
            }
        };
        // Whether pixels [ps, pe) sample any edge cell.
        auto edgy = [&](int ps, int pe) {
            const uint32_t first = static_cast<uint32_t>(ps - from), last = pe - 1 - from;
            const int32_t ua =
                static_cast<int32_t>(static_cast<uint32_t>(u0) + static_cast<uint32_t>(du) * first);
            const int32_t va =
                static_cast<int32_t>(static_cast<uint32_t>(v0) + static_cast<uint32_t>(dv) * first);
            const int32_t ub =
                static_cast<int32_t>(static_cast<uint32_t>(u0) + static_cast<uint32_t>(du) * last);
            const int32_t vb =
                static_cast<int32_t>(static_cast<uint32_t>(v0) + static_cast<uint32_t>(dv) * last);
            return edges->Any(CellOf(std::min(ua, ub), tw), CellOf(std::min(va, vb), th),
                              CellOf(std::max(ua, ub), tw), CellOf(std::max(va, vb), th));
        };
        // Pixels [ps, pe), at most kPiece of them, texel by texel; the
        // filtered ones four at a time.
        auto fine = [&](int ps, int pe, bool allEdges) {
            at(ps);
            uint32_t texels[kPiece + 4] = {};
            int32_t fu[kPiece], fv[kPiece];
            int slot[kPiece], n = 0;
            for (int x = ps; x < pe; ++x) {
                if (allEdges || edges->At(CellOf(u, tw), CellOf(v, th))) {
                    fu[n] = u;
                    fv[n] = v;
                    slot[n++] = x - ps;
                    u = static_cast<int32_t>(static_cast<uint32_t>(u) + static_cast<uint32_t>(du));
                    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(dv));
                } else {
                    texels[x - ps] = this->template Fetch<true>();
                }
            }
            if (n > 0) {
                uint32_t filtered[kPiece];
                FilteredMany(tex, pitch, tw, th, fu, fv, n, filtered);
                for (int i = 0; i < n; ++i) texels[slot[i]] = filtered[i];
            }
            if constexpr (Mode == 2) {
                at(ps);
                for (int x = ps; x < pe; ++x) this->template Put1<Mode>(x, texels[x - ps]);
            } else {
                BlendTexels<Mode>(d + ps, texels, 0, pe - ps, rowEnd - ps, mr, mg, mb, ma);
            }
        };
        auto plain = [&](int ps, int pe) {
            at(ps);
            xa = ps;
            xb = pe;
            Inside() ? this->template Run<false, Mode>() : this->template Run<true, Mode>();
        };
        const int64_t uFirst = u0, uLast = u0 + static_cast<int64_t>(du) * (to - 1 - from);
        if (vectorPaths.load(std::memory_order_relaxed) && dv == 0 && du != 0 &&
            std::min(uFirst, uLast) >= int64_t{INT32_MIN} + 32768 &&
            std::max(uFirst, uLast) <= INT32_MAX) {
            // v stays on one row of cells: the row is cut where its pixels
            // pass from clean cells to edge cells, found exactly.
            const uint8_t* cells = edges->edge.data() + static_cast<size_t>(CellOf(v0, th) + 1) *
                                                            edges->w;  // by cell + 1
            const TexelSteps steps(u0, du, from, from, to, tw);
            const int lastCell = CellOf(static_cast<int32_t>(uLast), tw);
            for (int ps = from; ps < to;) {
                at(ps);
                const int c = CellOf(u, tw);
                const uint8_t edge = cells[c + 1];
                // The next cell of the other kind this row reaches, if any
                // (cells hold 0 or 1).
                int pe = to;
                if (du > 0) {
                    const auto* next = static_cast<const uint8_t*>(
                        std::memchr(cells + c + 2, edge ^ 1, static_cast<size_t>(lastCell - c)));
                    if (next) {
                        const int n = static_cast<int>(next - cells) - 1;
                        pe = static_cast<int>(std::clamp<int64_t>(
                            steps.Reach((int64_t{n} << 16) + 32768), ps + 1, to));
                    }
                } else {
                    const auto* next = static_cast<const uint8_t*>(
                        memrchr(cells + lastCell + 1, edge ^ 1, static_cast<size_t>(c - lastCell)));
                    if (next) {
                        const int n = static_cast<int>(next - cells) - 1;
                        pe = static_cast<int>(std::clamp<int64_t>(
                            steps.Reach((int64_t{n + 1} << 16) + 32768), ps + 1, to));
                    }
                }
                if (!edge) {
                    plain(ps, pe);
                } else {
                    for (int x = ps; x < pe; x += kPiece) fine(x, std::min(pe, x + kPiece), true);
                }
                ps = pe;
            }
            xa = from;
            xb = to;
            return;
        }
        for (int ps = from; ps < to;) {
            // Clean stretches found by long pieces first, then short ones.
            int pe = ps;
            while (pe < to && !edgy(pe, std::min(to, pe + kLong))) pe = std::min(to, pe + kLong);
            while (pe < to && !edgy(pe, std::min(to, pe + kPiece))) pe = std::min(to, pe + kPiece);
            if (pe > ps) {
                plain(ps, pe);
                ps = pe;
                continue;
            }
            pe = std::min(to, ps + kPiece);
            fine(ps, pe, false);
            ps = pe;
        }
        xa = from;
        xb = to;
    }
};

// One colour over a row.
void FlatSpan(uint32_t* d, int xa, int xb, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a >= 255) {
        std::fill(d + xa, d + xb, 0xFF000000u | (r << 16) | (g << 8) | b);
        return;
    }
    if (a == 0) return;
    int x = xa;
#if defined(__SSE2__)
    if (vectorPaths.load(std::memory_order_relaxed)) {
        __m128i s = _mm_set1_epi32(static_cast<int>((a << 24) | (r << 16) | (g << 8) | b));
        for (; x + 4 <= xb; x += 4) {
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), Vec::Blend(s, dv));
        }
    }
#endif
    for (; x < xb; ++x) Blend(d[x], r, g, b, a);
}

// ceil for pixel coordinates, without the library call SSE2 lacks an instruction for.
inline int CeilInt(float f) {
    int i = static_cast<int>(f);
    return i + (f > static_cast<float>(i));
}

// A triangle's rows inside a clip: for each row, the pixel centres covered
// [xa, xb). Drawing and the coverage of opaque layers walk the same rows, so
// they agree to the pixel.
struct RowWalker {
    SDL_FPoint top, mid, bot;
    float slopeLong, slopeUpper, slopeLower;
    int cx0, cx1;
    int ya, yb;  // the rows to ask about

    // False when no row has a pixel.
    bool Make(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, int clipX0, int clipY0,
              int clipX1, int clipY1) {
        float minY = std::min({A.position.y, B.position.y, C.position.y});
        float maxY = std::max({A.position.y, B.position.y, C.position.y});
        ya = std::max(clipY0, CeilInt(minY - 0.5f));
        yb = std::min(clipY1, CeilInt(maxY - 0.5f));
        if (ya >= yb) return false;
        // Wholly left or right of the clip: no row would have a pixel.
        float minX = std::min({A.position.x, B.position.x, C.position.x});
        float maxX = std::max({A.position.x, B.position.x, C.position.x});
        if (CeilInt(maxX - 0.5f) <= clipX0 || CeilInt(minX - 0.5f) >= clipX1) return false;
        cx0 = clipX0;
        cx1 = clipX1;
        // x on the long edge and on whichever short edge spans the row, by
        // one multiply each.
        const SDL_FPoint* P[3] = {&A.position, &B.position, &C.position};
        std::sort(P, P + 3, [](const SDL_FPoint* p, const SDL_FPoint* q) { return p->y < q->y; });
        top = *P[0];
        mid = *P[1];
        bot = *P[2];
        slopeLong = (bot.x - top.x) / (bot.y - top.y);
        slopeUpper = mid.y > top.y ? (mid.x - top.x) / (mid.y - top.y) : 0.0f;
        slopeLower = bot.y > mid.y ? (bot.x - mid.x) / (bot.y - mid.y) : 0.0f;
        return true;
    }
    // Row y's pixels; false when it has none.
    bool Row(int y, int& xa, int& xb) const {
        float yc = y + 0.5f;
        if (yc < top.y || yc >= bot.y) return false;
        float xa0 = top.x + (yc - top.y) * slopeLong;
        float xb0 =
            yc < mid.y ? top.x + (yc - top.y) * slopeUpper : mid.x + (yc - mid.y) * slopeLower;
        float xl = std::min(xa0, xb0), xr = std::max(xa0, xb0);
        if (xl > xr) return false;
#if defined(__SSE2__)
        // Both ends rounded at once, exactly as CeilInt rounds each.
        const __m128 f = _mm_setr_ps(xl - 0.5f, xr - 0.5f, 0, 0);
        const __m128i i = _mm_cvttps_epi32(f);
        const __m128i up = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_cvtepi32_ps(i)));
        const __m128i c = _mm_sub_epi32(i, up);
        xa = std::max(cx0, _mm_cvtsi128_si32(c));
        xb = std::min(cx1, _mm_cvtsi128_si32(_mm_shuffle_epi32(c, 0x55)));
#else
        xa = std::max(cx0, CeilInt(xl - 0.5f));
        xb = std::min(cx1, CeilInt(xr - 0.5f));
#endif
        return xa < xb;
    }
};

// Calls row(y, xa, xb) for each row of a triangle inside the clip.
template <class Row>
void WalkRows(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, int cx0, int cy0,
              int cx1, int cy1, Row&& row) {
    RowWalker w;
    if (!w.Make(A, B, C, cx0, cy0, cx1, cy1)) return;
    int xa, xb;
    for (int y = w.ya; y < w.yb; ++y)
        if (w.Row(y, xa, xb)) row(y, xa, xb);
}

// Whether the triangle's bounds reach a pixel centre of the clip.
inline bool Touches(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, int cx0, int cy0,
                    int cx1, int cy1) {
    float minY = std::min({A.position.y, B.position.y, C.position.y});
    float maxY = std::max({A.position.y, B.position.y, C.position.y});
    float minX = std::min({A.position.x, B.position.x, C.position.x});
    float maxX = std::max({A.position.x, B.position.x, C.position.x});
    return CeilInt(maxY - 0.5f) > cy0 && CeilInt(minY - 0.5f) < cy1 && CeilInt(maxX - 0.5f) > cx0 &&
           CeilInt(minX - 0.5f) < cx1;
}

inline bool Degenerate(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C) {
    float area = (B.position.x - A.position.x) * (C.position.y - A.position.y) -
                 (C.position.x - A.position.x) * (B.position.y - A.position.y);
    return !(std::fabs(area) > 1e-6f);
}

// Calls fn(xa, xb) for the parts of [xa, xb) outside the covered run [c0, c1).
template <class Fn>
inline void Uncovered(int xa, int xb, int c0, int c1, Fn&& fn) {
    if (c0 >= c1 || c1 <= xa || c0 >= xb) {
        fn(xa, xb);
        return;
    }
    if (xa < c0) fn(xa, c0);
    if (c1 < xb) fn(c1, xb);
}

// What a triangle's rows need, worked out once per triangle.
struct TriSetup {
    const SDL_Surface* tex = nullptr;
    Gradients gr{}, gg{}, gb{}, ga{}, gu{}, gv{};
    int tw = 0, th = 0, tpitch = 0;
    const uint32_t* tpx = nullptr;
    bool uniform = false, white = false;
    uint32_t ur = 0, ug = 0, ub = 0, ua = 0;
    const SoftRaster::EdgeMap* edges = nullptr;  // set where the texture is magnified
    const SoftRaster::RowBounds* bounds = nullptr;
    bool alongRow = false;  // textured, one tint, and its rows keep to one texel row

    // False when the triangle draws nothing at all.
    bool Make(const SDL_Surface* texture, const SoftRaster::EdgeMap* smoothEdges,
              const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C) {
        float x0 = A.position.x, y0 = A.position.y, x1 = B.position.x, y1 = B.position.y,
              x2 = C.position.x, y2 = C.position.y;
        float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        if (!(std::fabs(area) > 1e-6f)) return false;
        float inv = 1.0f / area;
        // Set afresh: a set-up may be made again in place, for another triangle.
        edges = nullptr;
        alongRow = false;
        const SDL_Color &ca = A.color, &cb = B.color, &cc = C.color;
        uniform = ca.r == cb.r && ca.r == cc.r && ca.g == cb.g && ca.g == cc.g && ca.b == cb.b &&
                  ca.b == cc.b && ca.a == cb.a && ca.a == cc.a;
        if (uniform && ca.a == 0) return false;
        if (!uniform) {
            gr = Plane(x0, y0, x1, y1, x2, y2, ca.r, cb.r, cc.r, inv);
            gg = Plane(x0, y0, x1, y1, x2, y2, ca.g, cb.g, cc.g, inv);
            gb = Plane(x0, y0, x1, y1, x2, y2, ca.b, cb.b, cc.b, inv);
            ga = Plane(x0, y0, x1, y1, x2, y2, ca.a, cb.a, cc.a, inv);
        }
        tex = texture;
        if (tex) {
            tw = tex->w;
            th = tex->h;
            tpitch = tex->pitch / 4;
            tpx = static_cast<const uint32_t*>(tex->pixels);
            gu = Plane(x0, y0, x1, y1, x2, y2, A.tex_coord.x * tw, B.tex_coord.x * tw,
                       C.tex_coord.x * tw, inv);
            gv = Plane(x0, y0, x1, y1, x2, y2, A.tex_coord.y * th, B.tex_coord.y * th,
                       C.tex_coord.y * th, inv);
            // Filtered only where a texel covers two pixels or more each way
            // (distant scenery drawn from coarse art): a texture drawn about
            // its own size keeps its crisp texels, and the filter's cost stays
            // with the few large layers that need it.
            constexpr float kMagnified = 0.5f * 0.5f;
            if (smoothEdges && gu.dx * gu.dx + gv.dx * gv.dx <= kMagnified &&
                gu.dy * gu.dy + gv.dy * gv.dy <= kMagnified)
                edges = smoothEdges;
            // The row step of v, as TexelStart gives it.
            alongRow = uniform && static_cast<int32_t>(gv.dx * 65536.0f) == 0;
        }
        white = uniform && ca.r == 255 && ca.g == 255 && ca.b == 255 && ca.a == 255;
        ur = ca.r;
        ug = ca.g;
        ub = ca.b;
        ua = ca.a;
        return true;
    }

    // Rows whose pixels depend only on the texel (and one tint for the whole
    // triangle) can be joined with a neighbour's that has the same key; 0
    // for rows that cannot.
    uint64_t JoinKey() const {
        if (!uniform || edges) return 0;
        return (uint64_t{1} << 40) | (uint64_t{tex != nullptr} << 32) | (ua << 24) | (ur << 16) |
               (ug << 8) | ub;
    }

    // The texel coordinates of pixel x on row y, 16.16 fixed point, and their
    // step along the row.
    void TexelStart(int y, int x, int32_t& u, int32_t& v, int32_t& du, int32_t& dv) const {
        float yc = y + 0.5f, px = x + 0.5f;
        float fu = gu.a0 + gu.dx * px + gu.dy * yc, fv = gv.a0 + gv.dx * px + gv.dy * yc;
        u = static_cast<int32_t>(fu * 65536.0f);
        v = static_cast<int32_t>(fv * 65536.0f);
        du = static_cast<int32_t>(gu.dx * 65536.0f);
        dv = static_cast<int32_t>(gv.dx * 65536.0f);
    }

    // Pixels [xa, xb) of row y, whose first pixel inside the triangle is
    // `from`: the texel coordinates step from there, so a row cut by an
    // opaque layer above samples as the whole row would.
    void Span(SDL_Surface* dst, int y, int xa, int xb, int from) const {
        // A row along one texel row (an upright sprite) with one tint: its
        // clear stretches are left out and, where a texel spans many
        // pixels, each texel is drawn as one colour. Both give the pixels
        // that drawing every pixel gives.
        if (alongRow && xb - xa >= 16 && vectorPaths.load(std::memory_order_relaxed)) {
            int32_t u, v, du, dv;
            TexelStart(y, from, u, v, du, dv);
            if (dv == 0 && AlongRow(dst, y, xa, xb, from, u, v, du)) return;
        }
        Piece(dst, y, xa, xb, from);
    }

    // Row y along texel row v >> 16; false to draw it the ordinary way.
    bool AlongRow(SDL_Surface* dst, int y, int xa, int xb, int from, int32_t u0, int32_t v,
                  int32_t du) const {
        const int64_t U0 = u0, D = du;
        const int64_t uFirst = U0 + D * (xa - from), uLast = U0 + D * (xb - 1 - from);
        // Stepping in 32 bits must not wrap for the pixels below to match.
        if (std::min(uFirst, uLast) < INT32_MIN || std::max(uFirst, uLast) > INT32_MAX)
            return false;
        const bool magnified = !edges && std::abs(du) <= 8192;  // a texel over 8 pixels or more
        if (!bounds && !magnified) return false;
        const int ty = std::clamp(v >> 16, 0, th - 1);
        const TexelSteps steps(u0, du, from, xa, xb, tw);
        auto reach = [&](int64_t e) { return steps.Reach(e); };
        auto pixels = [&](int a, int b, int& pa, int& pb) { steps.Pixels(a, b, pa, pb); };
        auto draw = [&](int pa, int pb) {
            if (pa >= pb) return;
            if (!magnified) {
                Piece(dst, y, pa, pb, from);
                return;
            }
            // One colour a texel.
            uint32_t* d =
                static_cast<uint32_t*>(dst->pixels) + static_cast<size_t>(y) * (dst->pitch / 4);
            const uint32_t* row = tpx + static_cast<size_t>(ty) * tpitch;
            for (int x = pa; x < pb;) {
                const int64_t U = U0 + D * (x - from);
                const int64_t t = U >> 16;
                int next = pb;
                if (du > 0 && t < tw - 1)
                    next = static_cast<int>(std::min<int64_t>(pb, reach((t + 1) << 16)));
                else if (du < 0 && t > 0)
                    next = static_cast<int>(std::min<int64_t>(pb, reach(t << 16)));
                uint32_t c = row[std::clamp<int64_t>(t, 0, tw - 1)];
                if (!white) c = TintPacked(c, ur, ug, ub, ua);
                FlatSpan(d, x, next, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24);
                x = next;
            }
        };
        if (!bounds) {
            draw(xa, xb);
            return true;
        }
        const bool filtered = edges != nullptr;
        for (const auto *r = bounds->Begin(ty, filtered), *e = bounds->End(ty, filtered); r != e;
             ++r) {
            int pa, pb;
            pixels(r->a, r->b, pa, pb);
            draw(pa, pb);
        }
        return true;
    }

    void Piece(SDL_Surface* dst, int y, int xa, int xb, int from) const {
        uint32_t* d =
            static_cast<uint32_t*>(dst->pixels) + static_cast<size_t>(y) * (dst->pitch / 4);
        float yc = y + 0.5f;
        float px = xa + 0.5f;
        if (tex) {
            TexturedSpan span{d, xa, xb, tpx, tpitch, tw, th, dst->w};
            // 16.16 fixed point; spans that stay inside the texture skip the clamps.
            TexelStart(y, from, span.u, span.v, span.du, span.dv);
            span.u = static_cast<int32_t>(static_cast<uint32_t>(span.u) +
                                          static_cast<uint32_t>(span.du) * (xa - from));
            span.v = static_cast<int32_t>(static_cast<uint32_t>(span.v) +
                                          static_cast<uint32_t>(span.dv) * (xa - from));
            span.edges = edges;
            int n = xb - xa - 1;
            int64_t uEnd = span.u + static_cast<int64_t>(span.du) * n;
            int64_t vEnd = span.v + static_cast<int64_t>(span.dv) * n;
            bool inside = std::min<int64_t>(span.u, uEnd) >= 0 &&
                          (std::max<int64_t>(span.u, uEnd) >> 16) < tw &&
                          std::min<int64_t>(span.v, vEnd) >= 0 &&
                          (std::max<int64_t>(span.v, vEnd) >> 16) < th;
            if (white) {
                edges ? span.RunSmooth<0>() : inside ? span.Run<false, 0>() : span.Run<true, 0>();
            } else if (uniform) {
                span.mr = ur;
                span.mg = ug;
                span.mb = ub;
                span.ma = ua;
                edges ? span.RunSmooth<1>() : inside ? span.Run<false, 1>() : span.Run<true, 1>();
            } else {
                span.r = gr.a0 + gr.dx * px + gr.dy * yc;
                span.g = gg.a0 + gg.dx * px + gg.dy * yc;
                span.b = gb.a0 + gb.dx * px + gb.dy * yc;
                span.a = ga.a0 + ga.dx * px + ga.dy * yc;
                span.dr = gr.dx;
                span.dg = gg.dx;
                span.db = gb.dx;
                span.da = ga.dx;
                edges ? span.RunSmooth<2>() : inside ? span.Run<false, 2>() : span.Run<true, 2>();
            }
        } else if (uniform) {
            FlatSpan(d, xa, xb, ur, ug, ub, ua);
        } else {
            float r = gr.a0 + gr.dx * px + gr.dy * yc, g = gg.a0 + gg.dx * px + gg.dy * yc,
                  b = gb.a0 + gb.dx * px + gb.dy * yc, a = ga.a0 + ga.dx * px + ga.dy * yc;
            for (int x = xa; x < xb; ++x) {
                Blend(d[x], C8(r), C8(g), C8(b), C8(a));
                r += gr.dx;
                g += gg.dx;
                b += gb.dx;
                a += ga.dx;
            }
        }
    }
};

void Triangle(SDL_Surface* dst, const SDL_Surface* tex, const SoftRaster::EdgeMap* edges,
              const SoftRaster::RowBounds* bounds, const SDL_Vertex& A, const SDL_Vertex& B,
              const SDL_Vertex& C, int cx0, int cy0, int cx1, int cy1, const SoftRaster::Run* cover,
              int coverY0) {
    if (!Touches(A, B, C, cx0, cy0, cx1, cy1)) return;
    TriSetup t;
    if (!t.Make(tex, edges, A, B, C)) return;
    t.bounds = bounds;
    WalkRows(A, B, C, cx0, cy0, cx1, cy1, [&](int y, int xa, int xb) {
        if (!cover) {
            t.Span(dst, y, xa, xb, xa);
            return;
        }
        const SoftRaster::Run& c = cover[y - coverY0];
        Uncovered(xa, xb, c.x0, c.x1, [&](int a, int b) { t.Span(dst, y, a, b, xa); });
    });
}

// A triangle's row, [xa, xb) on row y; where the row's pieces are worked out
// eight at once, also the texel coordinates at xa and their step, as
// TriSetup::TexelStart gives them.
struct Segment {
    int y, xa, xb, tri;
    int32_t u, v, du, dv;
};

#if defined(TREADFIRE_AVX2_PATHS)
// The triangles over a mesh's row side by side: eight of them worked out at
// once, each to the bit as RowWalker::Row works it out.
struct ActiveRows {
    std::vector<float> topX, topY, midX, midY, botY, slopeLong, slopeUpper, slopeLower;
    std::vector<float> uA0, uDx, uDy, vA0, vDx, vDy;  // texel planes, for textured meshes
    std::vector<int32_t> du, dv;
    std::vector<int32_t> firstRow, endRow;      // each triangle's rows, [ya, yb)
    std::vector<int32_t> groupFirst, groupEnd;  // and each eight's together
    std::vector<int> tri;
    int count = 0;
    bool textured = false;

    // Room for n triangles (the lanes rounded up to eights), each then set by Lane.
    void Size(int n, bool withTexels) {
        count = n;
        textured = withTexels;
        const size_t lanes = Lanes();
        for (auto* v : {&topX, &topY, &midX, &midY, &botY, &slopeLong, &slopeUpper, &slopeLower})
            v->resize(lanes);
        tri.resize(lanes);
        firstRow.resize(lanes);
        endRow.resize(lanes);
        if (textured) {
            for (auto* v : {&uA0, &uDx, &uDy, &vA0, &vDx, &vDy}) v->resize(lanes);
            du.resize(lanes);
            dv.resize(lanes);
        }
        groupFirst.resize(lanes / 8);
        groupEnd.resize(lanes / 8);
    }
    size_t Lanes() const { return static_cast<size_t>(count + 7) / 8 * 8; }

    // Lane k: triangle `index`, or with no walker a lane that has no rows.
    void Lane(size_t k, const RowWalker* w, const TriSetup* t, int index) {
        if (!w) {
            topX[k] = midX[k] = midY[k] = botY[k] = 0;
            slopeLong[k] = slopeUpper[k] = slopeLower[k] = 0;
            topY[k] = INFINITY;
            firstRow[k] = INT32_MAX;
            endRow[k] = INT32_MIN;
            tri[k] = 0;
            if (textured) {
                uA0[k] = uDx[k] = uDy[k] = vA0[k] = vDx[k] = vDy[k] = 0;
                du[k] = dv[k] = 0;
            }
            return;
        }
        topX[k] = w->top.x;
        topY[k] = w->top.y;
        midX[k] = w->mid.x;
        midY[k] = w->mid.y;
        botY[k] = w->bot.y;
        slopeLong[k] = w->slopeLong;
        slopeUpper[k] = w->slopeUpper;
        slopeLower[k] = w->slopeLower;
        firstRow[k] = w->ya;
        endRow[k] = w->yb;
        tri[k] = index;
        if (textured) {
            uA0[k] = t->gu.a0;
            uDx[k] = t->gu.dx;
            uDy[k] = t->gu.dy;
            vA0[k] = t->gv.a0;
            vDx[k] = t->gv.dx;
            vDy[k] = t->gv.dy;
            du[k] = static_cast<int32_t>(t->gu.dx * 65536.0f);
            dv[k] = static_cast<int32_t>(t->gv.dx * 65536.0f);
        }
    }

    // The rows of eights [g0, g1), once their lanes are set.
    void Groups(size_t g0, size_t g1) {
        for (size_t g = g0; g < g1; ++g) {
            int32_t first = INT32_MAX, end = INT32_MIN;
            for (size_t k = 8 * g; k < 8 * g + 8; ++k) {
                first = std::min(first, firstRow[k]);
                end = std::max(end, endRow[k]);
            }
            groupFirst[g] = first;
            groupEnd[g] = end;
        }
    }

    void Set(const std::vector<int>& active, const std::vector<RowWalker>& walkers,
             const std::vector<TriSetup>& tris, bool withTexels) {
        Size(static_cast<int>(active.size()), withTexels);
        for (int k = 0; k < count; ++k) Lane(k, &walkers[active[k]], &tris[active[k]], active[k]);
        // Lanes past the end start below every row.
        for (size_t k = count; k < Lanes(); ++k) Lane(k, nullptr, nullptr, 0);
        Groups(0, Lanes() / 8);
    }

    // The eights (in drawing order) over row y, and the first row after y
    // where that changes.
    int GroupsOver(int y, std::vector<int>& groups) const {
        groups.clear();
        int next = INT32_MAX;
        for (int g = 0; g < static_cast<int>(groupFirst.size()); ++g) {
            if (groupFirst[g] > y) {
                next = std::min(next, groupFirst[g]);
            } else if (groupEnd[g] > y) {
                groups.push_back(g);
                next = std::min(next, groupEnd[g]);
            }
        }
        return next;
    }

    // Row y's pieces, in drawing order, within [cx0, cx1), from the eights
    // listed or from all: how many were put in `out`, which only grows (a
    // resize down and up again would clear it every row).
    TREADFIRE_AVX2 int Row(int y, int cx0, int cx1, std::vector<Segment>& out,
                           const std::vector<int>* groups = nullptr) const {
        const __m256 yc = _mm256_set1_ps(y + 0.5f);
        const __m256 half = _mm256_set1_ps(0.5f);
        const __m256i lo = _mm256_set1_epi32(cx0), hi = _mm256_set1_epi32(cx1);
        if (out.size() < static_cast<size_t>(count) + 8) out.resize(static_cast<size_t>(count) + 8);
        Segment* seg = out.data();
        int n = 0;
        alignas(32) int32_t xa[8], xb[8], us[8], vs[8];
        const __m256i yi = _mm256_set1_epi32(y);
        const int listed = groups ? static_cast<int>(groups->size()) : (count + 7) / 8;
        for (int gi = 0; gi < listed; ++gi) {
            const int k = 8 * (groups ? (*groups)[gi] : gi);
            auto ld = [k](const std::vector<float>& v)
                          TREADFIRE_AVX2 { return _mm256_loadu_ps(v.data() + k); };
            auto ldi = [k](const std::vector<int32_t>& v) TREADFIRE_AVX2 {
                return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.data() + k));
            };
            const __m256 ty = ld(topY), tx = ld(topX), my = ld(midY);
            // Only over the triangle's rows, as a list of the active ones would have it.
            const __m256i rows = _mm256_andnot_si256(_mm256_cmpgt_epi32(ldi(firstRow), yi),
                                                     _mm256_cmpgt_epi32(ldi(endRow), yi));
            __m256 in = _mm256_and_ps(_mm256_cmp_ps(yc, ty, _CMP_NLT_UQ),
                                      _mm256_cmp_ps(yc, ld(botY), _CMP_NGE_UQ));
            in = _mm256_and_ps(in, _mm256_castsi256_ps(rows));
            const __m256 fromTop = _mm256_sub_ps(yc, ty);
            const __m256 xa0 = _mm256_add_ps(tx, _mm256_mul_ps(fromTop, ld(slopeLong)));
            const __m256 upper = _mm256_add_ps(tx, _mm256_mul_ps(fromTop, ld(slopeUpper)));
            const __m256 lower =
                _mm256_add_ps(ld(midX), _mm256_mul_ps(_mm256_sub_ps(yc, my), ld(slopeLower)));
            const __m256 xb0 = _mm256_blendv_ps(lower, upper, _mm256_cmp_ps(yc, my, _CMP_LT_OQ));
            // std::min and std::max, NaN and all.
            const __m256 xl = _mm256_min_ps(xb0, xa0), xr = _mm256_max_ps(xb0, xa0);
            in = _mm256_andnot_ps(_mm256_cmp_ps(xl, xr, _CMP_GT_OQ), in);
            auto ceil = [&](__m256 f) TREADFIRE_AVX2 {
                const __m256i i = _mm256_cvttps_epi32(f);
                const __m256i up =
                    _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_cvtepi32_ps(i), _CMP_GT_OQ));
                return _mm256_sub_epi32(i, up);
            };
            const __m256i a = _mm256_max_epi32(lo, ceil(_mm256_sub_ps(xl, half)));
            const __m256i b = _mm256_min_epi32(hi, ceil(_mm256_sub_ps(xr, half)));
            const __m256i live =
                _mm256_and_si256(_mm256_castps_si256(in), _mm256_cmpgt_epi32(b, a));
            unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(live)));
            if (!mask) continue;
            _mm256_store_si256(reinterpret_cast<__m256i*>(xa), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(xb), b);
            if (textured) {
                // TexelStart at each piece's first pixel, term by term in its order.
                const __m256 px = _mm256_add_ps(_mm256_cvtepi32_ps(a), half);
                const __m256 scale = _mm256_set1_ps(65536.0f);
                auto at = [&](const std::vector<float>& a0, const std::vector<float>& dx,
                              const std::vector<float>& dy) TREADFIRE_AVX2 {
                    const __m256 f = _mm256_add_ps(_mm256_add_ps(ld(a0), _mm256_mul_ps(ld(dx), px)),
                                                   _mm256_mul_ps(ld(dy), yc));
                    return _mm256_cvttps_epi32(_mm256_mul_ps(f, scale));
                };
                _mm256_store_si256(reinterpret_cast<__m256i*>(us), at(uA0, uDx, uDy));
                _mm256_store_si256(reinterpret_cast<__m256i*>(vs), at(vA0, vDx, vDy));
                for (; mask; mask &= mask - 1) {
                    const int l = __builtin_ctz(mask);
                    seg[n++] = {y, xa[l], xb[l], tri[k + l], us[l], vs[l], du[k + l], dv[k + l]};
                }
                continue;
            }
            for (; mask; mask &= mask - 1) {
                const int l = __builtin_ctz(mask);
                seg[n++] = {y, xa[l], xb[l], tri[k + l], 0, 0, 0, 0};
            }
        }
        return n;
    }

    // Texels of pieces [first, last], laid side by side from left to right,
    // for the pixels they have in [a, b): each stepped from its piece's first
    // pixel and clamped to the texture, as TexturedSpan::Fetch walks them.
    // Up to seven texels past a piece's end are written too; the next piece
    // (or nothing that is read) takes their place.
    TREADFIRE_AVX2 static void Fetch(const Segment* first, const Segment* last, int step, int a,
                                     int b, uint32_t* texels, const uint32_t* tex, int tw, int th,
                                     int pitch) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i maxX = _mm256_set1_epi32(tw - 1), maxY = _mm256_set1_epi32(th - 1);
        const __m256i mul =
            _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(pitch) << 16) | 1u));
        const int* t32 = reinterpret_cast<const int*>(tex);
        for (const Segment* s = first;; s += step) {
            const int xa = std::max(a, s->xa), xb = std::min(b, s->xb);
            if (xa < xb) {
                const uint32_t off = static_cast<uint32_t>(xa - s->xa);
                const __m256i du = _mm256_set1_epi32(s->du), dv = _mm256_set1_epi32(s->dv);
                __m256i u = _mm256_add_epi32(
                    _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(s->u) +
                                                       static_cast<uint32_t>(s->du) * off)),
                    _mm256_mullo_epi32(lanes, du));
                __m256i v = _mm256_add_epi32(
                    _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(s->v) +
                                                       static_cast<uint32_t>(s->dv) * off)),
                    _mm256_mullo_epi32(lanes, dv));
                const __m256i du8 = _mm256_slli_epi32(du, 3), dv8 = _mm256_slli_epi32(dv, 3);
                for (int x = xa; x < xb; x += 8) {
                    const __m256i tu =
                        _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), zero), maxX);
                    const __m256i tv =
                        _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), zero), maxY);
                    const __m256i at =
                        _mm256_madd_epi16(_mm256_or_si256(tu, _mm256_slli_epi32(tv, 16)), mul);
                    alignas(32) int32_t i[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(i), at);
                    uint32_t* o = texels + x;
                    for (int l = 0; l < 8; ++l) o[l] = static_cast<uint32_t>(t32[i[l]]);
                    u = _mm256_add_epi32(u, du8);
                    v = _mm256_add_epi32(v, dv8);
                }
            }
            if (s == last) break;
        }
    }
};
#endif

// Scratch a band keeps from mesh to mesh.
struct MeshScratch {
    std::vector<TriSetup> tris;
    std::vector<uint64_t> keys;  // JoinKey of each
    std::vector<RowWalker> walkers;
    std::vector<int> rowCount, starting, active, groups;
    std::vector<Segment> row;
    std::vector<uint32_t> texels;
#if defined(TREADFIRE_AVX2_PATHS)
    ActiveRows activeRows;
#endif
};

// A mesh's triangles with a pixel inside the clip, in drawing order.
void MeshTriangles(const SDL_Surface* tex, const SoftRaster::EdgeMap* edges,
                   const SDL_Vertex* vertices, const int* indices, int indexCount, int cx0, int cy0,
                   int cx1, int cy1, std::vector<TriSetup>& tris, std::vector<uint64_t>& keys,
                   std::vector<RowWalker>& walkers) {
    tris.clear();
    keys.clear();
    walkers.clear();
    for (int k = 0; k + 2 < indexCount; k += 3) {
        const SDL_Vertex &A = vertices[indices[k]], &B = vertices[indices[k + 1]],
                         &C = vertices[indices[k + 2]];
        RowWalker w;
        if (!w.Make(A, B, C, cx0, cy0, cx1, cy1)) continue;
        TriSetup t;
        if (!t.Make(tex, edges, A, B, C)) continue;
        tris.push_back(t);
        keys.push_back(t.JoinKey());
        walkers.push_back(w);
    }
}

#if defined(TREADFIRE_AVX2_PATHS)
// Whether a mesh's texels are fetched eight at once, from the texel starts
// its rows work out.
bool WideFetch(const SDL_Surface* tex) {
    return HasAvx2() && tex && Texels4::Fits(tex->w, tex->h, tex->pitch / 4);
}
#endif

}  // namespace

// A mesh worked out once a frame for all the bands that draw it (over its
// whole clip: each band walks only its own rows).
struct SoftRaster::MeshPlan {
#if defined(TREADFIRE_AVX2_PATHS)
    // Triangle k of the command at k: one with no pixel in the clip has no rows.
    std::vector<TriSetup> tris;
    std::vector<uint64_t> keys;
    std::vector<RowWalker> walkers;
    ActiveRows rows;
    bool shared = false;  // each eight share most of their rows: walk them as `rows` has them
    // What the command draws, for the chunks that work it out.
    const SDL_Surface* tex = nullptr;
    const EdgeMap* edges = nullptr;
    const SDL_Vertex* vertices = nullptr;
    const int* indices = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::atomic<int> chunksLeft{0};
    std::atomic<int64_t> ownRows{0}, groupRows{0};

    // Triangles [k0, k0 + kChunk) (lanes to the next eight at the end).
    void Chunk(int k0) {
        const int n = static_cast<int>(tris.size());
        const int k1 = std::min(n, k0 + kChunk);
        for (int k = k0; k < k1; ++k) {
            const SDL_Vertex &A = vertices[indices[3 * k]], &B = vertices[indices[3 * k + 1]],
                             &C = vertices[indices[3 * k + 2]];
            RowWalker& w = walkers[k];
            TriSetup& t = tris[k];
            if (w.Make(A, B, C, x0, y0, x1, y1) && t.Make(tex, edges, A, B, C)) {
                keys[k] = t.JoinKey();
                rows.Lane(k, &w, &t, k);
            } else {
                w.ya = INT32_MAX;
                w.yb = INT32_MIN;
                keys[k] = 0;
                rows.Lane(k, nullptr, nullptr, 0);
            }
        }
        const size_t end = k1 == n ? rows.Lanes() : static_cast<size_t>(k1);
        for (size_t k = k1; k < end; ++k) rows.Lane(k, nullptr, nullptr, 0);
        rows.Groups(k0 / 8, end / 8);
        int64_t own = 0, grouped = 0;
        for (size_t g = k0 / 8; g < end / 8; ++g) {
            for (size_t k = 8 * g; k < 8 * g + 8; ++k)
                if (rows.firstRow[k] < rows.endRow[k]) own += rows.endRow[k] - rows.firstRow[k];
            if (rows.groupFirst[g] < rows.groupEnd[g])
                grouped += rows.groupEnd[g] - rows.groupFirst[g];
        }
        ownRows.fetch_add(own, std::memory_order_relaxed);
        groupRows.fetch_add(grouped, std::memory_order_relaxed);
        // The last chunk decides how the bands walk the mesh.
        if (chunksLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
            shared = groupRows.load(std::memory_order_relaxed) * 8 <=
                     ownRows.load(std::memory_order_relaxed) * 2;
    }
    static constexpr int kChunk = 64;  // a multiple of eight
#endif
};

namespace {

// Draws many triangles of one command row by row. Where a row's pieces of
// neighbouring triangles meet end to end and blend alike (the columns of a
// ground mesh), they are drawn as one run: the texels are fetched piece by
// piece, each from its own triangle exactly as that triangle alone would,
// then blended in one pass. With a plan, its triangles are drawn as it has
// them.
void Mesh(SDL_Surface* dst, const SDL_Surface* tex, const SoftRaster::EdgeMap* edges,
          const SDL_Vertex* vertices, const int* indices, int indexCount, int cx0, int cy0, int cx1,
          int cy1, const SoftRaster::Run* cover, int coverY0, const SoftRaster::MeshPlan* plan) {
    thread_local MeshScratch m;
    const std::vector<TriSetup>* tris = &m.tris;
    const std::vector<uint64_t>* keys = &m.keys;
    const std::vector<RowWalker>* walkers = &m.walkers;
#if defined(TREADFIRE_AVX2_PATHS)
    const bool rowsAtOnce = HasAvx2();
    const ActiveRows* all = nullptr;  // every triangle, eight at once
    if (plan) {
        tris = &plan->tris;
        keys = &plan->keys;
        walkers = &plan->walkers;
        if (plan->shared) all = &plan->rows;
    } else
#else
    (void)plan;
#endif
    {
        MeshTriangles(tex, edges, vertices, indices, indexCount, cx0, cy0, cx1, cy1, m.tris, m.keys,
                      m.walkers);
    }
    if (tris->empty()) return;
    // A triangle's rows in this band, [rowFrom, yb): a plan's triangles are
    // worked out over the whole clip.
    auto rowFrom = [&](const RowWalker& w) { return std::max(w.ya, cy0); };
#if defined(TREADFIRE_AVX2_PATHS)
    if (!all)
#endif
    {
        // The triangles with rows in the band by their first one, each
        // row's in drawing order.
        const int rows = cy1 - cy0;
        m.rowCount.assign(static_cast<size_t>(rows) + 1, 0);
        for (const RowWalker& w : *walkers)
            if (w.ya < cy1 && w.yb > cy0) ++m.rowCount[rowFrom(w) - cy0 + 1];
        for (int r = 0; r < rows; ++r) m.rowCount[r + 1] += m.rowCount[r];
        m.starting.resize(static_cast<size_t>(m.rowCount[rows]));
        for (int i = 0; i < static_cast<int>(walkers->size()); ++i) {
            const RowWalker& w = (*walkers)[i];
            if (w.ya < cy1 && w.yb > cy0) m.starting[m.rowCount[rowFrom(w) - cy0]++] = i;
        }
    }
    m.active.clear();
    m.texels.resize(static_cast<size_t>(dst->w) + 8);
    uint32_t* texels = m.texels.data();
    uint32_t* pixels = static_cast<uint32_t*>(dst->pixels);
    const int pitch = dst->pitch / 4;

    auto one = [&](const Segment& s) {
        const TriSetup& t = (*tris)[s.tri];
        if (!cover) {
            t.Span(dst, s.y, s.xa, s.xb, s.xa);
            return;
        }
        const SoftRaster::Run& c = cover[s.y - coverY0];
        Uncovered(s.xa, s.xb, c.x0, c.x1, [&](int a, int b) { t.Span(dst, s.y, a, b, s.xa); });
    };
    // Texels of pieces [first, last] that fall in [a, b).
#if defined(__SSE2__)
    const bool groups = tex && Texels4::Fits(tex->w, tex->h, tex->pitch / 4);
#endif
#if defined(TREADFIRE_AVX2_PATHS)
    // Texels fetched eight at once, from the texel starts the rows worked out.
    const bool wideFetch = WideFetch(tex);
#endif
    auto fetch = [&](const Segment* first, const Segment* last, int a, int b) {
        for (const Segment* s = first; s <= last; ++s) {
            int xa = std::max(a, s->xa), xb = std::min(b, s->xb);
            if (xa >= xb) continue;
            const TriSetup& t = (*tris)[s->tri];
            int32_t u, v, du, dv;
            t.TexelStart(s->y, s->xa, u, v, du, dv);
            // Stepped from the piece's first pixel, as the triangle alone steps.
            uint32_t uu = static_cast<uint32_t>(u) + static_cast<uint32_t>(du) * (xa - s->xa);
            uint32_t vv = static_cast<uint32_t>(v) + static_cast<uint32_t>(dv) * (xa - s->xa);
            TexturedSpan span{nullptr, xa, xb, t.tpx, t.tpitch, t.tw, t.th, 0};
            span.u = static_cast<int32_t>(uu);
            span.v = static_cast<int32_t>(vv);
            span.du = du;
            span.dv = dv;
            int n = xb - xa - 1;
            int64_t uEnd = span.u + static_cast<int64_t>(du) * n;
            int64_t vEnd = span.v + static_cast<int64_t>(dv) * n;
            bool inside = std::min<int64_t>(span.u, uEnd) >= 0 &&
                          (std::max<int64_t>(span.u, uEnd) >> 16) < t.tw &&
                          std::min<int64_t>(span.v, vEnd) >= 0 &&
                          (std::max<int64_t>(span.v, vEnd) >> 16) < t.th;
            int x = xa;
#if defined(__SSE2__)
            if (groups && xb - xa >= 4) {
                Texels4 group(span.u, span.v, du, dv, t.tpx, t.tw, t.th, t.tpitch);
                if (inside)
                    for (; x + 4 <= xb; x += 4)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + x),
                                         group.Next<false>());
                else
                    for (; x + 4 <= xb; x += 4)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + x),
                                         group.Next<true>());
                if (x == xb) continue;
                span.u = static_cast<int32_t>(static_cast<uint32_t>(span.u) +
                                              static_cast<uint32_t>(du) * (x - xa));
                span.v = static_cast<int32_t>(static_cast<uint32_t>(span.v) +
                                              static_cast<uint32_t>(dv) * (x - xa));
            }
#endif
            if (inside)
                for (; x < xb; ++x) texels[x] = span.Fetch<false>();
            else
                for (; x < xb; ++x) texels[x] = span.Fetch<true>();
        }
    };
#if defined(TREADFIRE_AVX2_PATHS)
    // Pieces that joined the run on both sides (a mesh cut where its texture
    // repeats), fetched left to right: those that came on the left, last
    // first, then the others in their order.
    auto FetchBothWays = [&](const Segment* first, const Segment* last, int a, int b,
                             const TriSetup& t) {
        thread_local std::vector<const Segment*> left;
        left.clear();
        int hi = first->xb;
        for (const Segment* q = first + 1; q <= last; ++q)
            if (q->xa == hi)
                hi = q->xb;
            else
                left.push_back(q);
        auto one = [&](const Segment* q) {
            ActiveRows::Fetch(q, q, 1, a, b, texels, t.tpx, t.tw, t.th, t.tpitch);
        };
        for (auto q = left.rbegin(); q != left.rend(); ++q) one(*q);
        hi = first->xb;
        one(first);
        for (const Segment* q = first + 1; q <= last; ++q)
            if (q->xa == hi) {
                hi = q->xb;
                one(q);
            }
    };
#endif
    // `order`: 1 when each piece lies right of the one before, -1 when left,
    // 0 when they came both ways.
    auto joined = [&](const Segment* first, const Segment* last, int lo, int hi, int order) {
        const TriSetup& t = (*tris)[first->tri];
        const int y = first->y;
        uint32_t* d = pixels + static_cast<size_t>(y) * pitch;
        auto draw = [&](int a, int b) {
            if (!tex) {
                FlatSpan(d, a, b, t.ur, t.ug, t.ub, t.ua);
                return;
            }
#if defined(TREADFIRE_AVX2_PATHS)
            if (wideFetch && order > 0)
                ActiveRows::Fetch(first, last, 1, a, b, texels, t.tpx, t.tw, t.th, t.tpitch);
            else if (wideFetch && order < 0)
                ActiveRows::Fetch(last, first, -1, a, b, texels, t.tpx, t.tw, t.th, t.tpitch);
            else if (wideFetch)
                FetchBothWays(first, last, a, b, t);
            else
#endif
                fetch(first, last, a, b);
            if (t.white)
                BlendTexels<0>(d, texels, a, b, dst->w, 255, 255, 255, 255);
            else
                BlendTexels<1>(d, texels, a, b, dst->w, t.ur, t.ug, t.ub, t.ua);
        };
        if (!cover) {
            draw(lo, hi);
            return;
        }
        const SoftRaster::Run& c = cover[y - coverY0];
        Uncovered(lo, hi, c.x0, c.x1, draw);
    };

    size_t next = 0;
    int firstEnd = INT32_MAX;  // the first row past the end of an active triangle
#if defined(TREADFIRE_AVX2_PATHS)
    bool changed = true;  // the active triangles since activeRows was set
#endif
    int groupsChange = cy0;  // the next row where the eights over the row change
    for (int y = cy0; y < cy1; ++y) {
        int rowPieces = 0;
#if defined(TREADFIRE_AVX2_PATHS)
        if (all) {
            if (y >= groupsChange) groupsChange = all->GroupsOver(y, m.groups);
            rowPieces = all->Row(y, cx0, cx1, m.row, &m.groups);
        } else
#endif
        {
            // The triangles over this row, kept in drawing order: those that
            // end leave (looked for only on a row where one does), those that
            // begin join.
            if (y >= firstEnd) {
                size_t keep = 0;
                firstEnd = INT32_MAX;
                for (int i : m.active)
                    if ((*walkers)[i].yb > y) {
                        m.active[keep++] = i;
                        firstEnd = std::min(firstEnd, (*walkers)[i].yb);
                    }
#if defined(TREADFIRE_AVX2_PATHS)
                changed |= keep != m.active.size();
#endif
                m.active.resize(keep);
            }
            const size_t joinFrom = m.active.size();
            while (next < m.starting.size() && rowFrom((*walkers)[m.starting[next]]) == y) {
                firstEnd = std::min(firstEnd, (*walkers)[m.starting[next]].yb);
                m.active.push_back(m.starting[next++]);
            }
            if (joinFrom > 0 && joinFrom < m.active.size())
                std::inplace_merge(m.active.begin(), m.active.begin() + joinFrom, m.active.end());
#if defined(TREADFIRE_AVX2_PATHS)
            if (rowsAtOnce) {
                if (changed || joinFrom != m.active.size())
                    m.activeRows.Set(m.active, *walkers, *tris, wideFetch);
                changed = false;
                rowPieces = m.activeRows.Row(y, cx0, cx1, m.row);
            } else
#endif
            {
                m.row.clear();
                for (int i : m.active) {
                    int xa, xb;
                    if ((*walkers)[i].Row(y, xa, xb)) m.row.push_back({y, xa, xb, i, 0, 0, 0, 0});
                }
                rowPieces = static_cast<int>(m.row.size());
            }
        }
        const Segment* s = m.row.data();
        const int n = rowPieces;
        // Pieces next in drawing order that meet end to end (the two halves
        // of a quad, a mesh's columns) cannot overlap: they are drawn as one
        // run, the order of what overlaps them unchanged.
        for (int i = 0; i < n;) {
            const uint64_t key = (*keys)[s[i].tri];
            int j = i, lo = s[i].xa, hi = s[i].xb;
            bool right = false, left = false;
            if (key)
                for (; j + 1 < n; ++j) {
                    const Segment& q = s[j + 1];
                    if ((*keys)[q.tri] != key) break;
                    if (q.xa == hi) {
                        hi = q.xb;
                        right = true;
                    } else if (q.xb == lo) {
                        lo = q.xa;
                        left = true;
                    } else {
                        break;
                    }
                }
            if (j == i)
                one(s[i]);
            else
                joined(s + i, s + j, lo, hi, right && left ? 0 : (right ? 1 : -1));
            i = j + 1;
        }
    }
}

// Adds [xa, xb) to a row's covered run: joined when they touch, else the
// wider of the two is kept (one run a row is cheap and covers the common
// case of a wide opaque layer).
inline void Cover(SoftRaster::Run& c, int xa, int xb) {
    if (c.x0 >= c.x1) {
        c = {xa, xb};
    } else if (xa <= c.x1 && xb >= c.x0) {
        c.x0 = std::min(c.x0, xa);
        c.x1 = std::max(c.x1, xb);
    } else if (xb - xa > c.x1 - c.x0) {
        c = {xa, xb};
    }
}

#if defined(TREADFIRE_AVX2_PATHS)
// Up to eight triangles' rows added to the covered runs side by side, each
// row's pieces in the order the triangles come; the ends worked out to the
// bit as RowWalker::Row works them out, and only on each triangle's own rows.
TREADFIRE_AVX2 void CoverEight(const RowWalker* walkers, const int* w, int lanes, int cy0, int cy1,
                               SoftRaster::Run* cover) {
    alignas(32) float topX[8], topY[8], midX[8], midY[8], botY[8], slopeLong[8], slopeUpper[8],
        slopeLower[8];
    alignas(32) int32_t rowA[8], rowB[8];
    int ya = INT32_MAX, yb = INT32_MIN;
    for (int l = 0; l < 8; ++l) {
        const RowWalker& t = walkers[w[std::min(l, lanes - 1)]];
        topX[l] = t.top.x;
        topY[l] = t.top.y;
        midX[l] = t.mid.x;
        midY[l] = t.mid.y;
        botY[l] = t.bot.y;
        slopeLong[l] = t.slopeLong;
        slopeUpper[l] = t.slopeUpper;
        slopeLower[l] = t.slopeLower;
        // Lanes past the end have no rows; the others only those in [cy0, cy1).
        rowA[l] = l < lanes ? std::max(t.ya, cy0) : 0;
        rowB[l] = l < lanes ? std::min(t.yb, cy1) : 0;
        if (l < lanes) {
            ya = std::min(ya, rowA[l]);
            yb = std::max(yb, rowB[l]);
        }
    }
    const __m256 tx = _mm256_load_ps(topX), ty = _mm256_load_ps(topY), mx = _mm256_load_ps(midX),
                 my = _mm256_load_ps(midY), by = _mm256_load_ps(botY),
                 sl = _mm256_load_ps(slopeLong), su = _mm256_load_ps(slopeUpper),
                 sw = _mm256_load_ps(slopeLower);
    const __m256i ra = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowA));
    const __m256i rb = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowB));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i lo = _mm256_set1_epi32(walkers[w[0]].cx0),
                  hi = _mm256_set1_epi32(walkers[w[0]].cx1);
    auto ceil = [&](__m256 f) TREADFIRE_AVX2 {
        const __m256i i = _mm256_cvttps_epi32(f);
        const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_cvtepi32_ps(i), _CMP_GT_OQ));
        return _mm256_sub_epi32(i, up);
    };
    alignas(32) int32_t xa[8], xb[8];
    for (int y = ya; y < yb; ++y) {
        const __m256i yi = _mm256_set1_epi32(y);
        // y in [ya, yb) of the lane.
        const __m256i rows =
            _mm256_andnot_si256(_mm256_cmpgt_epi32(ra, yi), _mm256_cmpgt_epi32(rb, yi));
        const __m256 yc = _mm256_set1_ps(y + 0.5f);
        __m256 in =
            _mm256_and_ps(_mm256_cmp_ps(yc, ty, _CMP_NLT_UQ), _mm256_cmp_ps(yc, by, _CMP_NGE_UQ));
        const __m256 fromTop = _mm256_sub_ps(yc, ty);
        const __m256 xa0 = _mm256_add_ps(tx, _mm256_mul_ps(fromTop, sl));
        const __m256 upper = _mm256_add_ps(tx, _mm256_mul_ps(fromTop, su));
        const __m256 lower = _mm256_add_ps(mx, _mm256_mul_ps(_mm256_sub_ps(yc, my), sw));
        const __m256 xb0 = _mm256_blendv_ps(lower, upper, _mm256_cmp_ps(yc, my, _CMP_LT_OQ));
        // std::min and std::max, NaN and all.
        const __m256 xl = _mm256_min_ps(xb0, xa0), xr = _mm256_max_ps(xb0, xa0);
        in = _mm256_andnot_ps(_mm256_cmp_ps(xl, xr, _CMP_GT_OQ), in);
        const __m256i a = _mm256_max_epi32(lo, ceil(_mm256_sub_ps(xl, half)));
        const __m256i b = _mm256_min_epi32(hi, ceil(_mm256_sub_ps(xr, half)));
        const __m256i live = _mm256_and_si256(_mm256_and_si256(_mm256_castps_si256(in), rows),
                                              _mm256_cmpgt_epi32(b, a));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(live)));
        if (!mask) continue;
        SoftRaster::Run& c = cover[y - cy0];
        if (mask == 0xFF) {
            // Pieces that each touch the one before (a mesh's columns):
            // when the first joins the row's run, or there is none yet,
            // adding them one by one widens the run over all of them.
            const __m256i next = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
            const __m256i an = _mm256_permutevar8x32_epi32(a, next);
            const __m256i bn = _mm256_permutevar8x32_epi32(b, next);
            const __m256i apart =
                _mm256_or_si256(_mm256_cmpgt_epi32(an, b), _mm256_cmpgt_epi32(a, bn));
            const int a0 = _mm256_cvtsi256_si32(a), b0 = _mm256_cvtsi256_si32(b);
            if (_mm256_testz_si256(apart, apart) && (c.x0 >= c.x1 || (a0 <= c.x1 && b0 >= c.x0))) {
                __m256i l = _mm256_min_epi32(a, _mm256_permute2x128_si256(a, a, 1));
                __m256i h = _mm256_max_epi32(b, _mm256_permute2x128_si256(b, b, 1));
                l = _mm256_min_epi32(l, _mm256_shuffle_epi32(l, 0x4E));
                h = _mm256_max_epi32(h, _mm256_shuffle_epi32(h, 0x4E));
                l = _mm256_min_epi32(l, _mm256_shuffle_epi32(l, 0xB1));
                h = _mm256_max_epi32(h, _mm256_shuffle_epi32(h, 0xB1));
                Cover(c, _mm256_cvtsi256_si32(l), _mm256_cvtsi256_si32(h));
                continue;
            }
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(xa), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(xb), b);
        for (; mask; mask &= mask - 1) {
            const int l = __builtin_ctz(mask);
            Cover(c, xa[l], xb[l]);
        }
    }
}
#endif

// Adds the rows of an opaque command's triangles to the covered runs of rows
// [cy0, cy1) (cover[0] is row cy0).
void CoverTriangles(const SDL_Vertex* vertices, const int* indices, int indexCount, int cx0,
                    int cy0, int cx1, int cy1, SoftRaster::Run* cover) {
    for (int k = 0; k + 2 < indexCount; k += 3) {
        const SDL_Vertex &A = vertices[indices[k]], &B = vertices[indices[k + 1]],
                         &C = vertices[indices[k + 2]];
        if (Degenerate(A, B, C)) continue;
        WalkRows(A, B, C, cx0, cy0, cx1, cy1,
                 [&](int y, int xa, int xb) { Cover(cover[y - cy0], xa, xb); });
    }
}

#if defined(TREADFIRE_AVX2_PATHS)
// The same for a mesh worked out for the frame: its walkers, made once, have
// the same triangles (a triangle with no area has no rows there either).
void CoverPlanned(const SoftRaster::MeshPlan& plan, int cy0, int cy1, SoftRaster::Run* cover) {
    thread_local std::vector<int> live;
    live.clear();
    for (int k = 0; k < static_cast<int>(plan.walkers.size()); ++k)
        if (plan.walkers[k].ya < cy1 && plan.walkers[k].yb > cy0) live.push_back(k);
    const int count = static_cast<int>(live.size());
    for (int first = 0; first < count; first += 8)
        CoverEight(plan.walkers.data(), live.data() + first, std::min(8, count - first), cy0, cy1,
                   cover);
}
#endif

// Adds to the covered runs of rows [cy0, cy1) (cover[0] is row cy0) the
// pixels that a batch's upright triangles draw from opaque texels with an
// opaque tint: those pixels end opaque, whatever lay under them. A filtered
// pixel counts only where every texel it can reach is opaque.
void CoverOpaqueTexels(const SDL_Surface* tex, const SoftRaster::EdgeMap* edges,
                       const SoftRaster::RowBounds* bounds, const SDL_Vertex* vertices,
                       const int* indices, int indexCount, int cx0, int cy0, int cx1, int cy1,
                       SoftRaster::Run* cover) {
    for (int k = 0; k + 2 < indexCount; k += 3) {
        const SDL_Vertex &A = vertices[indices[k]], &B = vertices[indices[k + 1]],
                         &C = vertices[indices[k + 2]];
        TriSetup t;
        if (!t.Make(tex, edges, A, B, C) || !t.alongRow || t.ua != 255) continue;
        WalkRows(A, B, C, cx0, cy0, cx1, cy1, [&](int y, int xa, int xb) {
            int32_t u, v, du, dv;
            t.TexelStart(y, xa, u, v, du, dv);
            if (dv != 0) return;
            const int64_t uFirst = u, uLast = u + int64_t{du} * (xb - 1 - xa);
            // Stepping in 32 bits must not wrap for the texels drawn to be these.
            if (std::min(uFirst, uLast) < INT32_MIN || std::max(uFirst, uLast) > INT32_MAX) return;
            const SoftRaster::RowBounds::Span run =
                bounds->Opaque(std::clamp(v >> 16, 0, t.th - 1), t.edges != nullptr);
            if (run.a >= run.b) return;
            int pa, pb;
            TexelSteps(u, du, xa, xa, xb, t.tw).Pixels(run.a, run.b, pa, pb);
            if (pa < pb) Cover(cover[y - cy0], pa, pb);
        });
    }
}

// Whether every texel of a surface is opaque.
bool AllOpaque(const SDL_Surface* s) {
    const int pitch = s->pitch / 4;
    const auto* px = static_cast<const uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if ((px[static_cast<size_t>(y) * pitch + x] >> 24) != 255) return false;
    return true;
}

}  // namespace

void SoftRaster::SetThreadLimit(int threads) {
    BandPool::Get().SetLimit(threads);
    ++drawingGeneration;
}

void SoftRaster::SetPartialRedraw(bool on) {
    partialRedraw.store(on);
}

void SoftRaster::Begin(SDL_Surface* canvas, uint64_t canvasId) {
    canvas_ = canvas;
    canvasId_ = canvas ? canvasId : 0;
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    SetClip(nullptr);
}

void SoftRaster::SetClip(const SDL_Rect* r) {
    if (!canvas_) return;
    if (!r) {
        clip_[0] = 0;
        clip_[1] = 0;
        clip_[2] = canvas_->w;
        clip_[3] = canvas_->h;
        return;
    }
    clip_[0] = std::clamp(r->x, 0, canvas_->w);
    clip_[1] = std::clamp(r->y, 0, canvas_->h);
    clip_[2] = std::clamp(r->x + r->w, clip_[0], canvas_->w);
    clip_[3] = std::clamp(r->y + r->h, clip_[1], canvas_->h);
}

void SoftRaster::Clear(SDL_Color c) {
    if (!canvas_) return;
    commands_.push_back({Command::Fill, 0, 0, canvas_->w, canvas_->h, c, nullptr, 0, 0, 0, nullptr,
                         nullptr, 0, canvas_->h});
}

void SoftRaster::FillOpaque(SDL_Rect r, SDL_Color c) {
    if (!canvas_) return;
    int x0 = std::max(clip_[0], r.x), y0 = std::max(clip_[1], r.y);
    int x1 = std::min(clip_[2], r.x + r.w), y1 = std::min(clip_[3], r.y + r.h);
    if (x0 >= x1 || y0 >= y1) return;
    commands_.push_back(
        {Command::Fill, x0, y0, x1, y1, c, nullptr, 0, 0, 0, nullptr, nullptr, y0, y1});
}

namespace {

// What is worked out from a texture's pixels, kept while they stay the same.
// Texts and photos bring new textures now and then; the oldest are forgotten.
template <class T>
std::shared_ptr<const T> CachedFor(
    std::map<std::pair<uintptr_t, uint64_t>, std::shared_ptr<const T>>& cache,
    const SDL_Surface* texture, uint64_t stamp) {
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(texture), stamp);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 1024) cache.clear();
        it = cache.emplace(key, T::Make(texture)).first;
    }
    return it->second;
}

}  // namespace

void SoftRaster::Triangles(std::shared_ptr<SDL_Surface> texture, uint64_t stamp,
                           const SDL_Vertex* v, int n, const int* idx, int ni, bool smooth) {
    if (!canvas_ || n <= 0 || ni < 3 || clip_[0] >= clip_[2] || clip_[1] >= clip_[3]) return;
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + n);
    // The rows its triangles can reach, a row to spare on each side: a band
    // outside them skips the batch without looking at its triangles.
    float minY = v[0].position.y, maxY = minY;
    bool unordered = false;
    for (int i = 0; i < n; ++i) {
        const float y = v[i].position.y;
        unordered |= y != y;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    int rowFrom = clip_[1], rowTo = clip_[3];
    if (!unordered) {
        if (minY >= static_cast<float>(clip_[3]) || maxY <= static_cast<float>(clip_[1])) {
            rowTo = rowFrom;
        } else {
            if (minY > static_cast<float>(clip_[1])) rowFrom = static_cast<int>(minY) - 1;
            if (maxY < static_cast<float>(clip_[3])) rowTo = static_cast<int>(maxY) + 2;
            rowFrom = std::max(rowFrom, clip_[1]);
            rowTo = std::min(rowTo, clip_[3]);
        }
    }
    int first = static_cast<int>(indices_.size());
    indices_.resize(first + ni - ni % 3);
    int* out = indices_.data() + first;
    for (int i = 0; i + 2 < ni; i += 3) {
        int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        out[0] = base + a;
        out[1] = base + b;
        out[2] = base + c;
        out += 3;
    }
    indices_.resize(static_cast<size_t>(out - indices_.data()));
    int count = static_cast<int>(indices_.size()) - first;
    if (count == 0) return;
    std::shared_ptr<const EdgeMap> edges;
    // Only a batch with a triangle magnified enough to be filtered (a texel
    // over four pixels or more) needs the texture's edges.
    auto magnified = [&] {
        const float tw = static_cast<float>(texture->w), th = static_cast<float>(texture->h);
        for (int i = first; i < first + count; i += 3) {
            const SDL_Vertex &A = vertices_[indices_[i]], &B = vertices_[indices_[i + 1]],
                             &C = vertices_[indices_[i + 2]];
            float screen = (B.position.x - A.position.x) * (C.position.y - A.position.y) -
                           (C.position.x - A.position.x) * (B.position.y - A.position.y);
            float texels = ((B.tex_coord.x - A.tex_coord.x) * (C.tex_coord.y - A.tex_coord.y) -
                            (C.tex_coord.x - A.tex_coord.x) * (B.tex_coord.y - A.tex_coord.y)) *
                           tw * th;
            if (screen != 0 && std::fabs(texels) * 4 <= std::fabs(screen)) return true;
        }
        return false;
    };
    if (smooth && texture && magnified()) edges = CachedFor(edgeMaps_, texture.get(), stamp);
    // Large triangles (backdrops, big sprites) skip their clear texels.
    std::shared_ptr<const RowBounds> bounds;
    auto large = [&] {
        for (int i = first; i < first + count; i += 3) {
            const SDL_Vertex &A = vertices_[indices_[i]], &B = vertices_[indices_[i + 1]],
                             &C = vertices_[indices_[i + 2]];
            float screen = (B.position.x - A.position.x) * (C.position.y - A.position.y) -
                           (C.position.x - A.position.x) * (B.position.y - A.position.y);
            if (std::fabs(screen) >= 2 * kLargeTriangle) return true;
        }
        return false;
    };
    if (texture && count < 3 * kMeshTriangles && large())
        bounds = CachedFor(rowBounds_, texture.get(), stamp);
    Command cmd{Command::Tris, clip_[0], clip_[1],           clip_[2],
                clip_[3],      {},       std::move(texture), stamp,
                first,         count,    std::move(edges),   std::move(bounds),
                rowFrom,       rowTo};
    commands_.push_back(std::move(cmd));
}

void SoftRaster::SetFrameBudget(double seconds) {
    frameBudget.store(seconds > 0 ? seconds : 0);
}

int SoftRaster::LastThreads() {
    return lastThreads.load(std::memory_order_relaxed);
}

void SoftRaster::SetFastPaths(bool on) {
    vectorPaths.store(on);
    ++drawingGeneration;
}

bool SoftRaster::IsOpaque(const Command& c) {
    if (c.kind == Command::Fill) return true;
    for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
        if (vertices_[indices_[i]].color.a != 255) return false;
    if (!c.texture) return true;
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(c.texture.get()), c.stamp);
    auto it = opaqueTextures_.find(key);
    if (it != opaqueTextures_.end()) return it->second;
    // Texts and photos bring new textures now and then; forget the oldest answers.
    if (opaqueTextures_.size() > 4096) opaqueTextures_.clear();
    bool opaque = AllOpaque(c.texture.get());
    opaqueTextures_.emplace(key, opaque);
    return opaque;
}

bool SoftRaster::CoversOpaqueRuns(const Command& c) const {
    // A few large triangles (a sprite's quad) that know their opaque texels,
    // drawn with an opaque tint; CoverOpaqueTexels checks the rest.
    if (c.kind != Command::Tris || !c.texture || !c.bounds || c.indexCount > 3 * kMeshTriangles)
        return false;
    for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
        if (vertices_[indices_[i]].color.a != 255) return false;
    return true;
}

void SoftRaster::PlanMeshes() {
    planOf_.assign(commands_.size(), nullptr);
    planChunks_.clear();
#if defined(TREADFIRE_AVX2_PATHS)
    if (!vectorPaths.load(std::memory_order_relaxed) || !HasAvx2()) return;
    size_t used = 0;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (c.kind != Command::Tris || c.indexCount < 3 * kMeshTriangles) continue;
        if (used == meshPlans_.size()) meshPlans_.push_back(std::make_shared<MeshPlan>());
        MeshPlan& p = *meshPlans_[used++];
        const int n = c.indexCount / 3;
        p.tex = c.texture.get();
        p.edges = c.edges.get();
        p.vertices = vertices_.data();
        p.indices = indices_.data() + c.firstIndex;
        p.x0 = c.x0;
        p.y0 = c.y0;
        p.x1 = c.x1;
        p.y1 = c.y1;
        p.tris.resize(n);
        p.keys.resize(n);
        p.walkers.resize(n);
        p.rows.Size(n, WideFetch(p.tex));
        p.shared = false;
        p.ownRows = 0;
        p.groupRows = 0;
        p.chunksLeft = (n + MeshPlan::kChunk - 1) / MeshPlan::kChunk;
        for (int k = 0; k < n; k += MeshPlan::kChunk) planChunks_.push_back({&p, k});
        planOf_[i] = &p;
    }
#endif
}

void SoftRaster::PlanChunk(int chunk) {
#if defined(TREADFIRE_AVX2_PATHS)
    planChunks_[chunk].first->Chunk(planChunks_[chunk].second);
#else
    (void)chunk;
#endif
}

void SoftRaster::RasterBand(int by0, int by1, std::vector<Run>& scratch) const {
    uint32_t* px = static_cast<uint32_t*>(canvas_->pixels);
    const int pitch = canvas_->pitch / 4;
    const int rows = by1 - by0;
    const int n = static_cast<int>(commands_.size());
    // What later opaque layers cover, row by row: walked from the last
    // command back, one snapshot after each opaque command; a command is
    // drawn only outside the snapshot of the layers above it.
    // Each snapshot starts as a copy of the one before; one that would add
    // nothing in this band is not taken.
    int layers = static_cast<int>(occluders_.size());
    if (scratch.size() < static_cast<size_t>(rows) * (layers + 1))
        scratch.resize(static_cast<size_t>(rows) * (layers + 1));
    std::fill(scratch.begin(), scratch.begin() + rows, Run{0, 0});
    thread_local std::vector<int> snapshotOf;
    snapshotOf.assign(static_cast<size_t>(n), 0);
    {
        int next = layers - 1, snap = 0;
        for (int i = n - 1; i >= 0; --i) {
            snapshotOf[i] = snap;
            if (next < 0 || occluders_[next] != i) continue;
            const bool runsOnly = opaqueRunsOnly_[next];
            --next;
            const Command& c = commands_[i];
            int y0 = std::max(c.rowFrom, by0), y1 = std::min(c.rowTo, by1);
            if (y0 >= y1) continue;
            Run* prev = scratch.data() + static_cast<size_t>(snap) * rows;
            Run* cur = prev + rows;
            std::copy(prev, prev + rows, cur);
            ++snap;
            if (c.kind == Command::Fill) {
                for (int y = y0; y < y1; ++y) Cover(cur[y - by0], c.x0, c.x1);
                continue;
            }
            if (runsOnly) {
                CoverOpaqueTexels(c.texture.get(), c.edges.get(), c.bounds.get(), vertices_.data(),
                                  indices_.data() + c.firstIndex, c.indexCount, c.x0, y0, c.x1, y1,
                                  cur + (y0 - by0));
                continue;
            }
#if defined(TREADFIRE_AVX2_PATHS)
            if (planOf_[i]) {
                CoverPlanned(*planOf_[i], y0, y1, cur + (y0 - by0));
                continue;
            }
#endif
            CoverTriangles(vertices_.data(), indices_.data() + c.firstIndex, c.indexCount, c.x0, y0,
                           c.x1, y1, cur + (y0 - by0));
        }
    }
    for (int i = 0; i < n; ++i) {
        const Command& c = commands_[i];
        int y0 = std::max(c.rowFrom, by0), y1 = std::min(c.rowTo, by1);
        if (y0 >= y1) continue;
        const Run* cover = snapshotOf[i] > 0
                               ? scratch.data() + static_cast<size_t>(snapshotOf[i]) * rows
                               : nullptr;
        if (c.kind == Command::Fill) {
            uint32_t value = (static_cast<uint32_t>(c.color.a) << 24) |
                             (static_cast<uint32_t>(c.color.r) << 16) |
                             (static_cast<uint32_t>(c.color.g) << 8) | c.color.b;
            for (int y = y0; y < y1; ++y) {
                uint32_t* row = px + static_cast<size_t>(y) * pitch;
                auto fill = [&](int a, int b) { std::fill(row + a, row + b, value); };
                if (cover)
                    Uncovered(c.x0, c.x1, cover[y - by0].x0, cover[y - by0].x1, fill);
                else
                    fill(c.x0, c.x1);
            }
            continue;
        }
        const SDL_Surface* tex = c.texture.get();
        // Meshes (many triangles in one batch) are walked row by row.
        if (c.indexCount >= 3 * kMeshTriangles && vectorPaths.load(std::memory_order_relaxed)) {
            Mesh(canvas_, tex, c.edges.get(), vertices_.data(), indices_.data() + c.firstIndex,
                 c.indexCount, c.x0, y0, c.x1, y1, cover, by0, planOf_[i]);
            continue;
        }
        for (int k = c.firstIndex; k < c.firstIndex + c.indexCount; k += 3)
            Triangle(canvas_, tex, c.edges.get(), c.bounds.get(), vertices_[indices_[k]],
                     vertices_[indices_[k + 1]], vertices_[indices_[k + 2]], c.x0, y0, c.x1, y1,
                     cover, by0);
    }
}

namespace {

struct Hasher {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Word(uint64_t w) { h = HashMix(h, w); }
    void Bytes(const void* data, size_t n) { h = HashBytes(h, data, n); }
};

}  // namespace

uint64_t SoftRaster::Hash() const {
    Hasher hs;
    if (canvas_) {
        hs.Word(reinterpret_cast<uintptr_t>(canvas_));
        hs.Word((static_cast<uint64_t>(canvas_->w) << 32) | static_cast<uint32_t>(canvas_->h));
    }
    for (const Command& c : commands_) {
        hs.Word(static_cast<uint64_t>(c.kind));
        hs.Word((static_cast<uint64_t>(static_cast<uint32_t>(c.x0)) << 32) |
                static_cast<uint32_t>(c.y0));
        hs.Word((static_cast<uint64_t>(static_cast<uint32_t>(c.x1)) << 32) |
                static_cast<uint32_t>(c.y1));
        uint32_t color;
        std::memcpy(&color, &c.color, 4);
        hs.Word(color);
        hs.Word(reinterpret_cast<uintptr_t>(c.texture.get()));
        hs.Word(c.stamp);
        hs.Word(reinterpret_cast<uintptr_t>(c.edges.get()));
        hs.Word((static_cast<uint64_t>(c.firstIndex) << 32) | static_cast<uint32_t>(c.indexCount));
    }
    hs.Bytes(vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
    hs.Bytes(indices_.data(), indices_.size() * sizeof(int));
    return hs.h;
}

void SoftRaster::Discard() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

void SoftRaster::Finish() {
    damage_.clear();
    if (!canvas_ || commands_.empty()) {
        commands_.clear();
        return;
    }
    auto& pool = BandPool::Get();
    const int w = canvas_->w, h = canvas_->h;
    const double budget = frameBudget.load(std::memory_order_relaxed);
    const int most = pool.threads();
    const int use = budget > 0 ? std::clamp(threadsWanted_, 1, most) : most;
    // The rows [y0, y1) as bands: enough to keep every thread busy even
    // where the picture is uneven, none so thin that walking the commands
    // costs more than drawing them.
    jobs_.clear();
    auto split = [&](int y0, int y1) {
        const int rows = y1 - y0;
        // One thread draws them as one band: each band repeats the set-up.
        int bands = use == 1      ? 1
                    : rows >= 128 ? std::min(use * 4, rows / 16)
                                  : std::min(use, rows / 16);
        if (bands < 1) bands = 1;
        for (int b = 0; b < bands; ++b)
            jobs_.push_back({y0 + rows * b / bands, y0 + rows * (b + 1) / bands});
    };
    // On the canvas the last frame was drawn on, only what changed since.
    const uint64_t generation = drawingGeneration.load();
    const bool partial = partialRedraw.load() && canvasId_ != 0 && canvasId_ == lastCanvasId_ &&
                         generation == lastGeneration_ && w == lastW_ && h == lastH_ &&
                         FindDamage({lastCommands_, lastVertices_, lastIndices_},
                                    {commands_, vertices_, indices_}, w, h, damage_);
    if (partial) {
        // Whole rows of the canvas: a triangle's row is sampled from its
        // first pixel inside the command's clip, so a row cut short on the
        // left would sample a little differently from the whole picture.
        std::vector<std::pair<int, int>> spans;
        for (const SDL_Rect& r : damage_) spans.push_back({r.y, r.y + r.h});
        std::sort(spans.begin(), spans.end());
        int y0 = spans.empty() ? 0 : spans[0].first, y1 = y0;
        for (const auto& [a, b] : spans) {
            if (a > y1) {
                if (y1 > y0) split(y0, y1);
                y0 = a;
            }
            y1 = std::max(y1, b);
        }
        if (y1 > y0) split(y0, y1);
    } else {
        damage_.assign(1, SDL_Rect{0, 0, w, h});
        split(0, h);
    }
    if (!jobs_.empty()) {
        // The opaque commands that can hide what is under them, the last ones first.
        occluders_.clear();
        opaqueRunsOnly_.clear();
        if (vectorPaths.load(std::memory_order_relaxed))
            for (int i = static_cast<int>(commands_.size()) - 1; i >= 0 && occluders_.size() < 32;
                 --i) {
                const Command& c = commands_[i];
                if (IsOpaque(c)) {
                    occluders_.push_back(i);
                    opaqueRunsOnly_.push_back(false);
                } else if (CoversOpaqueRuns(c)) {
                    // A large sprite with clear parts (a backdrop layer): what
                    // its opaque texels cover.
                    occluders_.push_back(i);
                    opaqueRunsOnly_.push_back(true);
                }
            }
        std::reverse(occluders_.begin(), occluders_.end());
        std::reverse(opaqueRunsOnly_.begin(), opaqueRunsOnly_.end());
        if (scratch_.size() < jobs_.size()) scratch_.resize(jobs_.size());
        PlanMeshes();
        lastThreads.store(jobs_.size() > 1 ? use : 1, std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        // The meshes' chunks come first: a thread that takes a band has seen
        // every chunk taken, and waits only for those still being worked out.
        const int chunks = static_cast<int>(planChunks_.size());
        std::atomic<int> chunksDone{0};
        pool.Run(
            chunks + static_cast<int>(jobs_.size()),
            [&](int b) {
                if (b < chunks) {
                    PlanChunk(b);
                    chunksDone.fetch_add(1, std::memory_order_release);
                    return;
                }
                while (chunksDone.load(std::memory_order_acquire) < chunks) Pause();
                b -= chunks;
                RasterBand(jobs_[b].first, jobs_[b].second, scratch_[b]);
            },
            use);
        if (budget > 0) {
            // As few threads as keep the picture within its budget: each
            // wakes, splits and repeats the per-band work, so fewer use less
            // of the machine. Called in at once when the frame runs over; let
            // go only after a calm stretch, so the count does not flap.
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const int need = std::clamp(static_cast<int>(std::ceil(took * use / budget)), 1, most);
            if (took > budget && use < most) {
                threadsWanted_ = std::max(use + 1, std::min(need, most));
                calmFrames_ = 0;
            } else if (need < use) {
                if (++calmFrames_ >= kCalmFrames) {
                    threadsWanted_ = use - 1;
                    calmFrames_ = 0;
                }
            } else {
                calmFrames_ = 0;
            }
        }
    }
    // Kept to compare the next frame with; what it held before is reused.
    std::swap(lastCommands_, commands_);
    std::swap(lastVertices_, vertices_);
    std::swap(lastIndices_, indices_);
    lastCanvasId_ = canvasId_;
    lastGeneration_ = generation;
    lastW_ = w;
    lastH_ = h;
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine::detail
