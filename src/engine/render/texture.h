#pragma once
// An image kept in memory as an ARGB surface and uploaded to the drawing
// target on first use (again after the target changes). Headless runs keep the
// pixels and never upload.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/render_target.h"

struct SDL_Texture;

namespace engine {

enum class FilterMode { Point, Bilinear };

class Texture {
  public:
    // Takes the surface (converted to ARGB8888 when it is another format).
    static std::shared_ptr<Texture> FromSurface(SurfacePtr surface, std::string name = {});
    // A blank (transparent) texture of the given size.
    static std::shared_ptr<Texture> Create(int width, int height, std::string name = {});
    // Reads a PNG or JPEG file; nothing (and one log line) when unreadable.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    // Decodes image bytes from elsewhere (a downloaded photo); refuses
    // pictures wider or taller than `maxSide`, and anything undecodable.
    static std::shared_ptr<Texture> Decode(std::string_view bytes, int maxSide = 2048,
                                           std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    int width() const;
    int height() const;
    // The pixels; after changing them call MarkDirty().
    SDL_Surface* surface() const { return surface_.get(); }
    // The same, shared: the software drawing path holds it until the frame is done.
    const std::shared_ptr<SDL_Surface>& sharedSurface() const { return surface_; }
    void MarkDirty() {
        dirty_ = true;
        stamp_ = NextStamp();
    }
    // Changes whenever the pixels or the filter may have changed; a frame
    // drawn from the same textures with the same stamps looks the same.
    uint64_t stamp() const { return stamp_; }
    // Swaps in new pixels (text re-rendered, photo downloaded).
    void SetSurface(SurfacePtr surface);

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) {
        filter_ = f;
        MarkDirty();
    }

    // The SDL texture on `target`, uploaded when needed; nullptr when impossible.
    SDL_Texture* Acquire(RenderTarget& target);

  private:
    Texture() : stamp_(NextStamp()) {}
    void Release();
    static uint64_t NextStamp();

    std::string name_;
    std::shared_ptr<SDL_Surface> surface_;
    SDL_Texture* uploaded_ = nullptr;
    uint64_t uploadedTo_ = 0;
    bool dirty_ = true;
    uint64_t stamp_;
    FilterMode filter_ = FilterMode::Bilinear;
};

}  // namespace engine
