#include "engine/render/detail/soft_raster.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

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

    // Runs fn(0..count-1), spread over the threads; returns when all are done.
    void Run(int count, const std::function<void(int)>& fn) {
        if (workers_.empty() || count <= 1 || threads() == 1) {
            for (int i = 0; i < count; ++i) fn(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &fn;
            count_ = count;
            next_.store(0);
            busy_ = static_cast<int>(workers_.size());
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
        for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Loop(); });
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
    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            int count;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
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
    uint64_t generation_ = 0;
    bool stop_ = false;
    int limit_ = 0;
};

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

// One row of a textured triangle.
struct TexturedSpan {
    uint32_t* d;
    int xa, xb;
    const uint32_t* tex;
    int pitch, tw, th;
    int32_t u = 0, v = 0, du = 0, dv = 0;
    uint32_t mr = 255, mg = 255, mb = 255, ma = 255;                   // uniform tint
    float r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;  // per-pixel tint

    // Mode 0: untinted; 1: one tint; 2: a tint varying over the triangle.
    template <bool Clamp, int Mode>
    void Run() {
        for (int x = xa; x < xb; ++x) {
            int tx = u >> 16, ty = v >> 16;
            if constexpr (Clamp) {
                tx = tx < 0 ? 0 : (tx >= tw ? tw - 1 : tx);
                ty = ty < 0 ? 0 : (ty >= th ? th - 1 : ty);
            }
            uint32_t t = tex[static_cast<size_t>(ty) * pitch + tx];
            uint32_t ta = t >> 24;
            if (ta) {
                [[maybe_unused]] uint32_t tr = (t >> 16) & 0xFF, tg = (t >> 8) & 0xFF,
                                          tb = t & 0xFF;
                if constexpr (Mode == 0) {
                    BlendPacked(d[x], t & 0xFFFFFFu, ta);
                } else if constexpr (Mode == 1) {
                    Blend(d[x], Div255(tr * mr), Div255(tg * mg), Div255(tb * mb), Div255(ta * ma));
                } else {
                    Blend(d[x], Div255(tr * C8(r)), Div255(tg * C8(g)), Div255(tb * C8(b)),
                          Div255(ta * C8(a)));
                }
            }
            u += du;
            v += dv;
            if constexpr (Mode == 2) {
                r += dr;
                g += dg;
                b += db;
                a += da;
            }
        }
    }
};

void Triangle(SDL_Surface* dst, const SDL_Surface* tex, const SDL_Vertex& A, const SDL_Vertex& B,
              const SDL_Vertex& C, int cx0, int cy0, int cx1, int cy1) {
    float x0 = A.position.x, y0 = A.position.y, x1 = B.position.x, y1 = B.position.y,
          x2 = C.position.x, y2 = C.position.y;
    float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(std::fabs(area) > 1e-6f)) return;
    float minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    int ya = std::max(cy0, static_cast<int>(std::ceil(minY - 0.5f)));
    int yb = std::min(cy1, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (ya >= yb) return;
    float inv = 1.0f / area;
    const SDL_Color &ca = A.color, &cb = B.color, &cc = C.color;
    bool uniform = ca.r == cb.r && ca.r == cc.r && ca.g == cb.g && ca.g == cc.g && ca.b == cb.b &&
                   ca.b == cc.b && ca.a == cb.a && ca.a == cc.a;
    if (uniform && ca.a == 0) return;
    Gradients gr{}, gg{}, gb{}, ga{}, gu{}, gv{};
    if (!uniform) {
        gr = Plane(x0, y0, x1, y1, x2, y2, ca.r, cb.r, cc.r, inv);
        gg = Plane(x0, y0, x1, y1, x2, y2, ca.g, cb.g, cc.g, inv);
        gb = Plane(x0, y0, x1, y1, x2, y2, ca.b, cb.b, cc.b, inv);
        ga = Plane(x0, y0, x1, y1, x2, y2, ca.a, cb.a, cc.a, inv);
    }
    int tw = 0, th = 0, tpitch = 0;
    const uint32_t* tpx = nullptr;
    if (tex) {
        tw = tex->w;
        th = tex->h;
        tpitch = tex->pitch / 4;
        tpx = static_cast<const uint32_t*>(tex->pixels);
        gu = Plane(x0, y0, x1, y1, x2, y2, A.tex_coord.x * tw, B.tex_coord.x * tw,
                   C.tex_coord.x * tw, inv);
        gv = Plane(x0, y0, x1, y1, x2, y2, A.tex_coord.y * th, B.tex_coord.y * th,
                   C.tex_coord.y * th, inv);
    }
    const bool white = uniform && ca.r == 255 && ca.g == 255 && ca.b == 255 && ca.a == 255;
    const uint32_t ur = ca.r, ug = ca.g, ub = ca.b, ua = ca.a;
    // Walk the rows between the top and bottom vertex: x on the long edge
    // and on whichever short edge spans the row, by one multiply each.
    const SDL_FPoint* P[3] = {&A.position, &B.position, &C.position};
    std::sort(P, P + 3, [](const SDL_FPoint* p, const SDL_FPoint* q) { return p->y < q->y; });
    const SDL_FPoint &top = *P[0], &mid = *P[1], &bot = *P[2];
    const float slopeLong = (bot.x - top.x) / (bot.y - top.y);
    const float slopeUpper = mid.y > top.y ? (mid.x - top.x) / (mid.y - top.y) : 0.0f;
    const float slopeLower = bot.y > mid.y ? (bot.x - mid.x) / (bot.y - mid.y) : 0.0f;
    uint32_t* rows = static_cast<uint32_t*>(dst->pixels);
    const int pitch = dst->pitch / 4;
    for (int y = ya; y < yb; ++y) {
        float yc = y + 0.5f;
        if (yc < top.y || yc >= bot.y) continue;
        float xa0 = top.x + (yc - top.y) * slopeLong;
        float xb0 =
            yc < mid.y ? top.x + (yc - top.y) * slopeUpper : mid.x + (yc - mid.y) * slopeLower;
        float xl = std::min(xa0, xb0), xr = std::max(xa0, xb0);
        if (xl > xr) continue;
        int xa = std::max(cx0, static_cast<int>(std::ceil(xl - 0.5f)));
        int xb = std::min(cx1, static_cast<int>(std::ceil(xr - 0.5f)));
        if (xa >= xb) continue;
        uint32_t* d = rows + static_cast<size_t>(y) * pitch;
        float px = xa + 0.5f;
        if (tex) {
            float u = gu.a0 + gu.dx * px + gu.dy * yc, v = gv.a0 + gv.dx * px + gv.dy * yc;
            TexturedSpan span{d, xa, xb, tpx, tpitch, tw, th};
            // 16.16 fixed point; spans that stay inside the texture skip the clamps.
            span.u = static_cast<int32_t>(u * 65536.0f);
            span.v = static_cast<int32_t>(v * 65536.0f);
            span.du = static_cast<int32_t>(gu.dx * 65536.0f);
            span.dv = static_cast<int32_t>(gv.dx * 65536.0f);
            int n = xb - xa - 1;
            int64_t uEnd = span.u + static_cast<int64_t>(span.du) * n;
            int64_t vEnd = span.v + static_cast<int64_t>(span.dv) * n;
            bool inside = std::min<int64_t>(span.u, uEnd) >= 0 &&
                          (std::max<int64_t>(span.u, uEnd) >> 16) < tw &&
                          std::min<int64_t>(span.v, vEnd) >= 0 &&
                          (std::max<int64_t>(span.v, vEnd) >> 16) < th;
            if (white) {
                inside ? span.Run<false, 0>() : span.Run<true, 0>();
            } else if (uniform) {
                span.mr = ur;
                span.mg = ug;
                span.mb = ub;
                span.ma = ua;
                inside ? span.Run<false, 1>() : span.Run<true, 1>();
            } else {
                span.r = gr.a0 + gr.dx * px + gr.dy * yc;
                span.g = gg.a0 + gg.dx * px + gg.dy * yc;
                span.b = gb.a0 + gb.dx * px + gb.dy * yc;
                span.a = ga.a0 + ga.dx * px + ga.dy * yc;
                span.dr = gr.dx;
                span.dg = gg.dx;
                span.db = gb.dx;
                span.da = ga.dx;
                inside ? span.Run<false, 2>() : span.Run<true, 2>();
            }
        } else if (uniform) {
            for (int x = xa; x < xb; ++x) Blend(d[x], ur, ug, ub, ua);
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
}

}  // namespace

void SoftRaster::SetThreadLimit(int threads) {
    BandPool::Get().SetLimit(threads);
}

void SoftRaster::Begin(SDL_Surface* canvas) {
    canvas_ = canvas;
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
    commands_.push_back({Command::Fill, 0, 0, canvas_->w, canvas_->h, c, nullptr, 0, 0, 0});
}

void SoftRaster::FillOpaque(SDL_Rect r, SDL_Color c) {
    if (!canvas_) return;
    int x0 = std::max(clip_[0], r.x), y0 = std::max(clip_[1], r.y);
    int x1 = std::min(clip_[2], r.x + r.w), y1 = std::min(clip_[3], r.y + r.h);
    if (x0 >= x1 || y0 >= y1) return;
    commands_.push_back({Command::Fill, x0, y0, x1, y1, c, nullptr, 0, 0, 0});
}

void SoftRaster::Triangles(std::shared_ptr<SDL_Surface> texture, uint64_t stamp,
                           const SDL_Vertex* v, int n, const int* idx, int ni) {
    if (!canvas_ || n <= 0 || ni < 3 || clip_[0] >= clip_[2] || clip_[1] >= clip_[3]) return;
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + n);
    int first = static_cast<int>(indices_.size());
    for (int i = 0; i + 2 < ni; i += 3) {
        int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        indices_.push_back(base + a);
        indices_.push_back(base + b);
        indices_.push_back(base + c);
    }
    int count = static_cast<int>(indices_.size()) - first;
    if (count == 0) return;
    Command cmd{Command::Tris,      clip_[0], clip_[1], clip_[2], clip_[3], {},
                std::move(texture), stamp,    first,    count};
    commands_.push_back(std::move(cmd));
}

void SoftRaster::RasterBand(int by0, int by1) const {
    uint32_t* px = static_cast<uint32_t*>(canvas_->pixels);
    const int pitch = canvas_->pitch / 4;
    for (const Command& c : commands_) {
        int y0 = std::max(c.y0, by0), y1 = std::min(c.y1, by1);
        if (y0 >= y1) continue;
        if (c.kind == Command::Fill) {
            uint32_t value = (static_cast<uint32_t>(c.color.a) << 24) |
                             (static_cast<uint32_t>(c.color.r) << 16) |
                             (static_cast<uint32_t>(c.color.g) << 8) | c.color.b;
            for (int y = y0; y < y1; ++y)
                std::fill(px + static_cast<size_t>(y) * pitch + c.x0,
                          px + static_cast<size_t>(y) * pitch + c.x1, value);
            continue;
        }
        const SDL_Surface* tex = c.texture.get();
        for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3)
            Triangle(canvas_, tex, vertices_[indices_[i]], vertices_[indices_[i + 1]],
                     vertices_[indices_[i + 2]], c.x0, y0, c.x1, y1);
    }
}

namespace {

// A word-at-a-time hash; fast enough to run over a frame's vertices.
struct Hasher {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Word(uint64_t w) {
        h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        Word(tail ^ (static_cast<uint64_t>(n) << 56));
    }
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
    if (!canvas_ || commands_.empty()) {
        commands_.clear();
        return;
    }
    auto& pool = BandPool::Get();
    const int h = canvas_->h;
    // Enough bands to keep every thread busy even where the picture is uneven.
    int bands = h >= 128 ? std::min(pool.threads() * 4, h / 16) : 1;
    if (bands < 1) bands = 1;
    pool.Run(bands, [&](int b) { RasterBand(h * b / bands, h * (b + 1) / bands); });
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine::detail
