#pragma once
// The desktop window on SDL2: made by the main loop when not headless. Its
// input phase pumps the window's events; closing the window sends every
// component its quit hook, then ends the loop.
#include <string>

#include "engine/engine.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Window : public System {
  public:
    Window() = default;
    ~Window() override;

    // Opens the window; answers the reason on failure.
    bool Open(const std::string& title, int width, int height, std::string* error);
    void OnInput() override;
    void OnRender() override;

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool isOpen() const { return window_ != nullptr; }
    void ToggleFullscreen();

    // True when some display can be reached (or SDL was told to use another driver).
    static bool DisplayAvailable();

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine
