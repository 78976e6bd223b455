#include "engine/render/render_target.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

#include "engine/log.h"
#include "engine/render/detail/damage.h"

namespace engine {
namespace {

uint64_t nextSerial = 1;
uint64_t nextCanvasSerial = 1;
bool drawIntoWindowSurface = true;
// Never destroyed: textures held by static caches ask it while the program exits.
std::unordered_set<uint64_t>& LiveSerials() {
    static auto* live = new std::unordered_set<uint64_t>();
    return *live;
}

SDL_Surface* NewCanvas(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xFF000000u);
    return s;
}

// Whether a surface keeps its colour where an ARGB8888 canvas does, with
// the alpha byte there too or unused.
bool CanvasLayout(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu && (f->Amask == 0 || f->Amask == 0xFF000000u) &&
           !SDL_MUSTLOCK(s) && s->pitch % 4 == 0;
}

// Copies r of the canvas to the same place on the window's surface: row
// copies where the two lay out alike, which SDL's converting blit takes half
// again as long for.
void Show(SDL_Surface* canvas, SDL_Surface* screen, const SDL_Rect& r) {
    const bool sameLayout = CanvasLayout(screen);
    SDL_Rect clip = r;
    const SDL_Rect bounds{0, 0, std::min(canvas->w, screen->w), std::min(canvas->h, screen->h)};
    if (!sameLayout || !SDL_IntersectRect(&r, &bounds, &clip)) {
        SDL_Rect dst = r;
        SDL_BlitSurface(canvas, const_cast<SDL_Rect*>(&r), screen, &dst);
        return;
    }
    for (int y = clip.y; y < clip.y + clip.h; ++y)
        std::memcpy(static_cast<uint8_t*>(screen->pixels) + static_cast<size_t>(y) * screen->pitch +
                        static_cast<size_t>(clip.x) * 4,
                    static_cast<const uint8_t*>(canvas->pixels) +
                        static_cast<size_t>(y) * canvas->pitch + static_cast<size_t>(clip.x) * 4,
                    static_cast<size_t>(clip.w) * 4);
}

// The GL renderer string of the context SDL's renderer made current, or
// empty when it is not a GL renderer.
std::string GlRendererString(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    std::string_view name(info.name);
    if (name.substr(0, 6) != "opengl") return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = get(kGlRenderer);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

}  // namespace

RenderBackend ParseRenderBackend(std::string_view text) {
    if (text == "gpu") return RenderBackend::Gpu;
    if (text == "software") return RenderBackend::Software;
    return RenderBackend::Auto;
}

bool IsSoftwareGlRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
}

std::unique_ptr<RenderTarget> RenderTarget::ForWindow(SDL_Window* window, bool vsync,
                                                      std::string* error, RenderBackend backend) {
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    t->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (backend != RenderBackend::Software) t->renderer_ = SDL_CreateRenderer(window, -1, flags);
    if (t->renderer_ && backend == RenderBackend::Auto) {
        std::string gl = GlRendererString(t->renderer_);
        if (IsSoftwareGlRenderer(gl)) {
            Log::Infof("render: the accelerated renderer is {}, a CPU rasteriser", gl);
            SDL_DestroyRenderer(t->renderer_);
            t->renderer_ = nullptr;
        }
    }
    if (t->renderer_) {
        SDL_SetRenderDrawBlendMode(t->renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(t->renderer_, &info) == 0) {
            t->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            t->description_ = info.name ? info.name : "accelerated";
        }
    } else {
        // No accelerated renderer: draw ourselves and show it on the window's surface.
        // SDL would back that surface with a texture of its own GL renderer,
        // which on a CPU rasteriser costs as much again as drawing the frame;
        // the window system's own shared-memory image is a plain copy.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (!screen) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
        // Drawn straight into that surface where it is laid out as a canvas:
        // the frame is never copied.
        if (drawIntoWindowSurface && CanvasLayout(screen)) {
            t->canvas_ = screen;
            t->ownsCanvas_ = false;
            SDL_FillRect(screen, nullptr, 0xFF000000u);
        } else {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            t->canvas_ = NewCanvas(w > 0 ? w : 1, h > 0 ? h : 1);
            if (!t->canvas_) {
                if (error) *error = SDL_GetError();
                return nullptr;
            }
        }
    }
    t->serial_ = nextSerial++;
    t->canvasSerial_ = nextCanvasSerial++;
    LiveSerials().insert(t->serial_);
    return t;
}

std::unique_ptr<RenderTarget> RenderTarget::Offscreen(int width, int height, std::string* error) {
    if (width < 1 || height < 1) {
        if (error) *error = "offscreen target needs a positive size";
        return nullptr;
    }
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    t->canvas_ = NewCanvas(width, height);
    if (!t->canvas_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    t->serial_ = nextSerial++;
    t->canvasSerial_ = nextCanvasSerial++;
    LiveSerials().insert(t->serial_);
    return t;
}

RenderTarget::~RenderTarget() {
    LiveSerials().erase(serial_);
    // Destroying the renderer frees every texture made on it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (canvas_ && ownsCanvas_) SDL_FreeSurface(canvas_);
}

void RenderTarget::SetDrawIntoWindowSurface(bool on) {
    drawIntoWindowSurface = on;
}

int RenderTarget::width() const {
    if (canvas_) return canvas_->w;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int RenderTarget::height() const {
    if (canvas_) return canvas_->h;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void RenderTarget::PrepareFrame() {
    if (!canvas_ || !window_) return;
    if (!ownsCanvas_) {
        FollowWindowSurface();
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w > 0 && h > 0 && (w != canvas_->w || h != canvas_->h)) {
        if (SDL_Surface* s = NewCanvas(w, h)) {
            SDL_FreeSurface(canvas_);
            canvas_ = s;
            canvasSerial_ = nextCanvasSerial++;
            damageAll_ = true;
        }
    }
}

bool RenderTarget::FollowWindowSurface() {
    // SDL gives the window a new surface when its size changes, freeing the
    // old one: the canvas follows, blank.
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == canvas_) return true;
    canvas_ = screen;
    canvasSerial_ = nextCanvasSerial++;
    damageAll_ = true;
    if (!screen || !CanvasLayout(screen)) {
        // No surface to be had (the old one is gone), or one laid out
        // otherwise: draw into a canvas of our own and copy it over.
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        canvas_ = NewCanvas(w > 0 ? w : 1, h > 0 ? h : 1);
        ownsCanvas_ = true;
    } else {
        SDL_FillRect(screen, nullptr, 0xFF000000u);
    }
    return false;
}

SurfacePtr RenderTarget::ReadPixels() const {
    if (canvas_) {
        return SurfacePtr(SDL_ConvertSurfaceFormat(canvas_, SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!renderer_) return nullptr;
    int w = width(), h = height();
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    SDL_RenderFlush(renderer_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels,
                             out->pitch) != 0)
        return nullptr;
    return out;
}

void RenderTarget::Present() {
    if (!window_) return;
    if (renderer_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    if (!canvas_) return;
    SDL_Surface* screen = canvas_;
    if (!ownsCanvas_) {
        // Drawn where the window shows it from; a surface made new since
        // holds nothing of the frame.
        if (!FollowWindowSurface() || !canvas_) return;
    } else {
        screen = SDL_GetWindowSurface(window_);
        if (!screen) return;
        SDL_SetSurfaceBlendMode(canvas_, SDL_BLENDMODE_NONE);
    }
    const bool copy = screen != canvas_;
    const bool whole = damageAll_ || screen != shown_ || screen->w != shownW_ ||
                       screen->h != shownH_ || screen->w != canvas_->w || screen->h != canvas_->h;
    if (whole) {
        if (copy) Show(canvas_, screen, SDL_Rect{0, 0, canvas_->w, canvas_->h});
        SDL_UpdateWindowSurface(window_);
    } else if (!damage_.empty()) {
        // Frames drawn but not shown add theirs; a few rectangles are cheaper to send.
        detail::MergeRects(damage_, 16);
        if (copy)
            for (const SDL_Rect& r : damage_) Show(canvas_, screen, r);
        SDL_UpdateWindowSurfaceRects(window_, damage_.data(), static_cast<int>(damage_.size()));
    }
    damage_.clear();
    damageAll_ = false;
    shown_ = screen;
    shownW_ = screen->w;
    shownH_ = screen->h;
}

void RenderTarget::AddDamage(const std::vector<SDL_Rect>& rects) {
    if (damageAll_) return;
    damage_.insert(damage_.end(), rects.begin(), rects.end());
    if (damage_.size() > 64) detail::MergeRects(damage_, 16);
}

bool RenderTarget::IsLive(uint64_t serial) {
    return LiveSerials().count(serial) != 0;
}

}  // namespace engine
