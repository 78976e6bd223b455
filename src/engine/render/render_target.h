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
#include <string_view>
#include <vector>

#include <SDL2/SDL_rect.h>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Which path draws a window: "auto" takes SDL's accelerated renderer unless
// it is itself a software rasteriser (Mesa's llvmpipe, softpipe, swrast),
// whose frames cost several times what the own banded rasteriser needs.
enum class RenderBackend { Auto, Gpu, Software };

// The backend named by a setting value; Auto for anything unknown.
RenderBackend ParseRenderBackend(std::string_view text);
// True when an accelerated renderer with this GL renderer string is really
// a CPU rasteriser.
bool IsSoftwareGlRenderer(std::string_view glRenderer);

class RenderTarget {
  public:
    // The window's target: accelerated (with vsync when asked) where
    // possible and chosen, else drawn in software. Answers nothing and why
    // on failure.
    static std::unique_ptr<RenderTarget> ForWindow(SDL_Window* window, bool vsync,
                                                   std::string* error,
                                                   RenderBackend backend = RenderBackend::Auto);
    // A software target of width x height pixels.
    static std::unique_ptr<RenderTarget> Offscreen(int width, int height, std::string* error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // SDL's renderer; null for software targets.
    SDL_Renderer* sdl() const { return renderer_; }
    // The surface software targets draw into, laid out as ARGB8888: a
    // window's own surface where it is laid out so (its alpha byte then
    // unused by the display), else one of the target's; null otherwise.
    SDL_Surface* canvas() const { return canvas_; }
    uint64_t serial() const { return serial_; }
    // Changes whenever the software canvas is replaced (a new, blank one).
    uint64_t canvasSerial() const { return canvasSerial_; }
    bool isSoftware() const { return canvas_ != nullptr || !renderer_; }
    bool isOffscreen() const { return window_ == nullptr; }
    // True when Present waits for the display (an accelerated target with vsync).
    bool hasVsync() const { return vsync_; }
    // What draws the frames, for the log: "software" or SDL's renderer name.
    const std::string& description() const { return description_; }
    // The output size in pixels.
    int width() const;
    int height() const;

    // Before drawing a frame: a software window's surface follows the window's size.
    void PrepareFrame();
    // A copy of what was drawn this frame, ARGB8888; empty on failure.
    SurfacePtr ReadPixels() const;
    // Shows the frame (window targets only): on a software window, only the
    // parts of the canvas changed since the last one shown.
    void Present();
    // The parts of the software canvas a frame changed, for Present.
    void AddDamage(const std::vector<SDL_Rect>& rects);
    // The next Present shows the whole frame (the window's picture was lost).
    void DamageAll() { damageAll_ = true; }

    // True while the target with this serial exists.
    static bool IsLive(uint64_t serial);
    // Whether software windows made from now on draw straight into the
    // window's surface where they can (the default), or into a canvas of
    // their own copied over on Present.
    static void SetDrawIntoWindowSurface(bool on);

  private:
    RenderTarget() = default;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
    bool ownsCanvas_ = true;  // false: the window's surface, SDL's to free
    // Points the canvas at the window's current surface; false when it had
    // to move (to a blank one).
    bool FollowWindowSurface();
    uint64_t serial_ = 0;
    uint64_t canvasSerial_ = 0;
    bool vsync_ = false;
    std::vector<SDL_Rect> damage_;  // changed since the last Present
    bool damageAll_ = true;
    // The window surface last shown on, and its size: a new one holds nothing yet.
    SDL_Surface* shown_ = nullptr;
    int shownW_ = 0, shownH_ = 0;
    std::string description_ = "software";
};

}  // namespace engine
