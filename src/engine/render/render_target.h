#pragma once
// What frames are drawn into: the window's renderer (hardware where present,
// software otherwise) or an offscreen software surface (tests, headless
// screenshots). Textures remember which target they were uploaded to, so a
// target that goes away never leaves them holding dead handles.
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
    // A renderer for the window: accelerated with vsync when possible, else
    // software. Answers nothing and the reason on failure.
    static std::unique_ptr<RenderTarget> ForWindow(SDL_Window* window, bool vsync,
                                                   std::string* error);
    // A software renderer drawing into a width x height ARGB surface.
    static std::unique_ptr<RenderTarget> Offscreen(int width, int height, std::string* error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    uint64_t serial() const { return serial_; }
    bool isSoftware() const { return software_; }
    bool isOffscreen() const { return surface_ != nullptr; }
    // The output size in pixels.
    int width() const;
    int height() const;

    // A copy of what was drawn so far this frame, ARGB8888; empty on failure.
    SurfacePtr ReadPixels() const;
    // Shows the frame (window targets only).
    void Present();

    // True while the target with this serial exists.
    static bool IsLive(uint64_t serial);

  private:
    RenderTarget() = default;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    uint64_t serial_ = 0;
    bool software_ = false;
};

}  // namespace engine
