#pragma once
// The desktop window on SDL2 (resizable, 1280 x 720 by default, F11 toggles
// fullscreen) and its drawing target: made by the main loop when not headless.
// Events are pumped by the input system (engine/input/input.h), which hands
// window events back here; closing the window sends every component its quit
// hook, then ends the loop.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render/render_target.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Window : public System {
  public:
    Window() = default;
    ~Window() override;

    // Opens the window with its renderer (accelerated with vsync where
    // present, software otherwise); answers the reason on failure.
    bool Open(const std::string& title, int width, int height, std::string* error);
    void OnInput() override;

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* renderer() const { return target_ ? target_->sdl() : nullptr; }
    RenderTarget* renderTarget() const { return target_.get(); }
    bool isOpen() const { return window_ != nullptr; }
    void ToggleFullscreen();
    bool isFullscreen() const;
    // Sets the screen size from the drawable size (on open and resize).
    void SyncScreenSize();

    // True when some display can be reached (or SDL was told to use another driver).
    static bool DisplayAvailable();

  private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<RenderTarget> target_;
};

}  // namespace engine
