#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/log.h"

namespace engine {

std::shared_ptr<Texture> Texture::FromSurface(SurfacePtr surface, std::string name) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) {
            Log::Errorf("texture {}: cannot convert pixels: {}", name, SDL_GetError());
            return nullptr;
        }
        surface = std::move(converted);
    }
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->surface_ = std::shared_ptr<SDL_Surface>(surface.release(), SurfaceDeleter());
    return t;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width < 1 ? 1 : width, height < 1 ? 1 : height,
                                                32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    SDL_FillRect(s.get(), nullptr, 0);
    return FromSurface(std::move(s), std::move(name));
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    SurfacePtr s(IMG_Load(path.string().c_str()));
    if (!s) {
        Log::Warningf("cannot read image {}: {}", path.string(), IMG_GetError());
        return nullptr;
    }
    return FromSurface(std::move(s), path.filename().string());
}

Texture::~Texture() {
    Release();
}

void Texture::Release() {
    // A texture whose target is gone was freed with it.
    if (uploaded_ && RenderTarget::IsLive(uploadedTo_)) SDL_DestroyTexture(uploaded_);
    uploaded_ = nullptr;
    uploadedTo_ = 0;
}

int Texture::width() const {
    return surface_ ? surface_->w : 0;
}
int Texture::height() const {
    return surface_ ? surface_->h : 0;
}

void Texture::SetSurface(SurfacePtr surface) {
    if (!surface) return;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) return;
    bool sameSize = surface_ && surface_->w == surface->w && surface_->h == surface->h;
    surface_ = std::shared_ptr<SDL_Surface>(surface.release(), SurfaceDeleter());
    if (!sameSize) Release();
    dirty_ = true;
}

SDL_Texture* Texture::Acquire(RenderTarget& target) {
    if (!surface_ || !target.sdl()) return nullptr;
    if (uploaded_ && uploadedTo_ != target.serial()) Release();
    if (!uploaded_) {
        uploaded_ = SDL_CreateTexture(target.sdl(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STATIC, surface_->w, surface_->h);
        if (!uploaded_) {
            Log::Errorf("texture {}: cannot upload: {}", name_, SDL_GetError());
            return nullptr;
        }
        uploadedTo_ = target.serial();
        SDL_SetTextureBlendMode(uploaded_, SDL_BLENDMODE_BLEND);
        dirty_ = true;
    }
    if (dirty_) {
        SDL_UpdateTexture(uploaded_, nullptr, surface_->pixels, surface_->pitch);
        SDL_SetTextureScaleMode(
            uploaded_, filter_ == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        dirty_ = false;
    }
    return uploaded_;
}

}  // namespace engine
