#pragma once
// What frames are drawn into: the window through SDL's accelerated renderer,
// or, where there is none, a surface of our own drawn by the software path
// (engine/render/detail/soft_raster.h) and shown on the window's surface; or
// an offscreen surface (tests, headless screenshots). Textures remember which
// target they were uploaded to, so a target that goes away never leaves them
// holding dead handles.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class RenderTarget {
  public:
    // The window's target: accelerated (with vsync when asked) where
    // possible, else drawn in software. Answers nothing and why on failure.
    static std::unique_ptr<RenderTarget> ForWindow(SDL_Window* window, bool vsync,
                                                   std::string* error);
    // A software target of width x height pixels.
    static std::unique_ptr<RenderTarget> Offscreen(int width, int height, std::string* error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // SDL's renderer; null for software targets.
    SDL_Renderer* sdl() const { return renderer_; }
    // The ARGB8888 surface software targets draw into; null otherwise.
    SDL_Surface* canvas() const { return canvas_; }
    uint64_t serial() const { return serial_; }
    bool isSoftware() const { return canvas_ != nullptr || !renderer_; }
    bool isOffscreen() const { return window_ == nullptr; }
    // The output size in pixels.
    int width() const;
    int height() const;

    // Before drawing a frame: a software window's surface follows the window's size.
    void PrepareFrame();
    // A copy of what was drawn this frame, ARGB8888; empty on failure.
    SurfacePtr ReadPixels() const;
    // Shows the frame (window targets only).
    void Present();

    // True while the target with this serial exists.
    static bool IsLive(uint64_t serial);

  private:
    RenderTarget() = default;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
    uint64_t serial_ = 0;
};

}  // namespace engine
