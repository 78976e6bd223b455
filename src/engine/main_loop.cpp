#include "engine/main_loop.h"

#include <SDL2/SDL.h>

#include "engine/log.h"
#include "engine/window.h"

namespace engine {

int RunMainLoop(Engine& engine, const CommandLine& cl) {
    if (cl.headless) {
        for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.quitRequested(); ++i)
            engine.Frame(1.0 / 60.0);
        if (!engine.quitRequested()) engine.SendApplicationQuit();
        return 0;
    }
    auto& window = engine.GetSystem<Window>();
    std::string error;
    if (!window.Open("Treadfire", 1280, 720, &error)) {
        Log::Errorf("cannot open the game window: {}", error);
        return 1;
    }
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.quitRequested(); ++i) {
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        engine.Frame(i == 0 ? 1.0 / 60.0 : dt);
    }
    if (!engine.quitRequested()) engine.SendApplicationQuit();
    return 0;
}

}  // namespace engine
