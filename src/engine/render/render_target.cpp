#include "engine/render/render_target.h"

#include <SDL2/SDL.h>

#include <unordered_set>

namespace engine {
namespace {

uint64_t nextSerial = 1;
std::unordered_set<uint64_t>& LiveSerials() {
    static std::unordered_set<uint64_t> live;
    return live;
}

}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
}

std::unique_ptr<RenderTarget> RenderTarget::ForWindow(SDL_Window* window, bool vsync,
                                                      std::string* error) {
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    t->renderer_ = SDL_CreateRenderer(window, -1, flags);
    if (!t->renderer_) {
        t->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        t->software_ = true;
    }
    if (!t->renderer_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(t->renderer_, &info) == 0)
        t->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetRenderDrawBlendMode(t->renderer_, SDL_BLENDMODE_BLEND);
    t->serial_ = nextSerial++;
    LiveSerials().insert(t->serial_);
    return t;
}

std::unique_ptr<RenderTarget> RenderTarget::Offscreen(int width, int height, std::string* error) {
    if (width < 1 || height < 1) {
        if (error) *error = "offscreen target needs a positive size";
        return nullptr;
    }
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    t->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t->surface_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    t->renderer_ = SDL_CreateSoftwareRenderer(t->surface_);
    if (!t->renderer_) {
        if (error) *error = SDL_GetError();
        SDL_FreeSurface(t->surface_);
        t->surface_ = nullptr;
        return nullptr;
    }
    t->software_ = true;
    SDL_SetRenderDrawBlendMode(t->renderer_, SDL_BLENDMODE_BLEND);
    t->serial_ = nextSerial++;
    LiveSerials().insert(t->serial_);
    return t;
}

RenderTarget::~RenderTarget() {
    LiveSerials().erase(serial_);
    // Destroying the renderer frees every texture made on it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int RenderTarget::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int RenderTarget::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

SurfacePtr RenderTarget::ReadPixels() const {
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
    if (renderer_ && !surface_) SDL_RenderPresent(renderer_);
}

bool RenderTarget::IsLive(uint64_t serial) {
    return LiveSerials().count(serial) != 0;
}

}  // namespace engine
