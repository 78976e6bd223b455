/*
 * Keeps images as ARGB8888 surfaces in memory and copies them to an SDL texture when a render
 * target asks. Create, Load and Decode all end in FromSurface, which settles the pixel format the
 * upload relies on. Changing pixels or filter sets a dirty flag and a new stamp: Acquire uploads
 * on the flag, while callers compare stamps to notice changes. The SDL texture belongs to one
 * target at a time, and Release gives it up before another is made.
 */
#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <atomic>

#include "engine/log.h"
#include "engine/render/graphics.h"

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
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->surface_ = std::shared_ptr<SDL_Surface>(surface.release(), SurfaceDeleter());
    return t;
}

// Sizes below 1 are raised to 1, and the pixels are cleared to transparent.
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

namespace {

// Width and height from a PNG or JPEG header, so an oversized picture is
// refused before it is decoded into memory.
bool HeaderSize(std::string_view b, int& w, int& h) {
    // Going through unsigned char keeps bytes from 0x80 up from turning negative before they are
    // shifted.
    auto u8 = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    // The 24 bytes hold the signature (8), the chunk length (4) and type (4), then width and
    // height (4 each).
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
        b.substr(12, 4) == "IHDR") {
        // Big-endian: bytes 00 00 01 00 give 256. A value with its top bit set comes out negative,
        // and Decode refuses it.
        w = static_cast<int>((u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19));
        h = static_cast<int>((u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23));
        return true;
    }
    if (b.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
        size_t i = 2;
        // Walks the JPEG segments from one marker to the next; the bound keeps reads up to i + 8
        // inside the data.
        while (i + 9 < b.size()) {
            if (u8(i) != 0xFF) return false;
            unsigned marker = u8(i + 1);
            size_t len = (u8(i + 2) << 8) | u8(i + 3);
            // C4, C8 and CC lie within the range of frame headers but are not frames, so they
            // carry no picture size.
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
            if (sof) {
                h = static_cast<int>((u8(i + 5) << 8) | u8(i + 6));
                w = static_cast<int>((u8(i + 7) << 8) | u8(i + 8));
                return true;
            }
            // The length counts its own two bytes but not the marker's: a length of 16 moves on by
            // 18. Less than 2 is malformed.
            if (len < 2) return false;
            i += 2 + len;
        }
    }
    return false;
}

}  // namespace

// Checks the size in the header first, then decodes. Each refusal returns null, and empty input
// does so without a log line.
std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, int maxSide, std::string name) {
    if (bytes.empty()) return nullptr;
    int hw = 0, hh = 0;
    if (!HeaderSize(bytes, hw, hh)) {
        Log::Warningf("image {} is not a PNG or JPEG picture; not shown", name);
        return nullptr;
    }
    if (hw <= 0 || hh <= 0 || hw > maxSide || hh > maxSide) {
        Log::Warningf("image {} is {} x {}, outside 1 to {}; not shown", name, hw, hh, maxSide);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // The 1 makes SDL_image close the stream, whether or not decoding succeeds.
    SurfacePtr s(IMG_Load_RW(rw, 1));
    if (!s) {
        Log::Warningf("cannot decode image {}: {}", name, IMG_GetError());
        return nullptr;
    }
    // Checked again on the decoded surface, which need not agree with the header.
    if (s->w > maxSide || s->h > maxSide) {
        Log::Warningf("image {} is {} x {}, larger than {} allowed; not shown", name, s->w, s->h,
                      maxSide);
        return nullptr;
    }
    return FromSurface(std::move(s), std::move(name));
}

// One counter serves all textures, so a new texture at a freed one's address still has a different
// stamp. Counting starts at 1, leaving 0 to mean no stamp. Relaxed order is enough because the
// numbers need only be unique.
uint64_t Texture::NextStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Texture::~Texture() {
    Release();
}

void Texture::Release() {
    // A texture whose target is gone was freed with it.
    if (uploaded_ && RenderTarget::IsLive(uploadedTo_)) {
        // Must come before the destroy, as recorded draws may still refer to this texture.
        Graphics::ReleasingTexture(uploaded_);
        SDL_DestroyTexture(uploaded_);
    }
    uploaded_ = nullptr;
    uploadedTo_ = 0;
}

int Texture::width() const {
    return surface_ ? surface_->w : 0;
}
int Texture::height() const {
    return surface_ ? surface_->h : 0;
}

// A null surface or a failed conversion leaves the old pixels in place. With an unchanged size the
// SDL texture is kept and merely refilled on the next Acquire.
void Texture::SetSurface(SurfacePtr surface) {
    if (!surface) return;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) return;
    bool sameSize = surface_ && surface_->w == surface->w && surface_->h == surface->h;
    surface_ = std::shared_ptr<SDL_Surface>(surface.release(), SurfaceDeleter());
    if (!sameSize) Release();
    MarkDirty();
}

SDL_Texture* Texture::Acquire(RenderTarget& target) {
    if (!surface_ || !target.sdl()) return nullptr;
    // An SDL texture belongs to the renderer that created it, so a different target needs its own.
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
        // A new SDL texture has no pixels yet, so the upload below must run. The stamp stays,
        // since the image itself is unchanged.
        dirty_ = true;
    }
    if (dirty_) {
        // Draws recorded with the old pixels go to SDL before they change.
        Graphics::ReleasingTexture(uploaded_);
        SDL_UpdateTexture(uploaded_, nullptr, surface_->pixels, surface_->pitch);
        SDL_SetTextureScaleMode(
            uploaded_, filter_ == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        dirty_ = false;
    }
    return uploaded_;
}

}  // namespace engine
