#include "engine/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/settings.h"

namespace engine {

bool Window::DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

Window::~Window() {
    target_.reset();  // the renderer goes before its window
    if (window_) SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool Window::Open(const std::string& title, int width, int height, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    auto backend = ParseRenderBackend(Settings::GetString("render.backend", "auto"));
    target_ = RenderTarget::ForWindow(window_, true, error, backend);
    if (!target_) return false;
    Log::Infof("render: drawing with {}{}", target_->description(),
               target_->hasVsync() ? " (vsync)" : "");
    SDL_SetWindowMinimumSize(window_, 320, 180);
    SyncScreenSize();
    return true;
}

void Window::SyncScreenSize() {
    int w = 0, h = 0;
    // The software target's surface follows the window at the next frame,
    // so the window's own size is the one to report now.
    if (target_ && target_->sdl())
        SDL_GetRendererOutputSize(target_->sdl(), &w, &h);
    else if (window_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w > 0 && h > 0) Screen::SetSize(w, h);
}

bool Window::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SyncScreenSize();
}

void Window::OnInput() {
    // The input system pumps the events (and hands window events back here);
    // make sure it runs even when nothing reads input this frame.
    Engine::Current().GetSystem<InputSystem>().EnsureFrame();
}

}  // namespace engine
