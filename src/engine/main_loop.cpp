#include "engine/main_loop.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "engine/frame_pacer.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/detail/soft_raster.h"
#include "engine/render/render_system.h"
#include "engine/settings.h"
#include "engine/window.h"

namespace engine {
namespace {

// The frame budget is spent (or a quit was asked for) after this frame.
bool LastFrame(const CommandLine& cl, int i) {
    return cl.frames >= 0 && i == cl.frames - 1;
}

// A run that ended before its last planned frame (a quit) still leaves a picture.
void CaptureIfMissed(Engine& engine, const CommandLine& cl, bool captured) {
    if (cl.screenshot.empty() || captured) return;
    auto& rs = engine.GetSystem<RenderSystem>();
    rs.RequestCapture(cl.screenshot);
    if (!rs.DrawFrame()) rs.OnRender();  // headless: drawn offscreen
}

}  // namespace

int RunMainLoop(Engine& engine, const CommandLine& cl) {
    bool captured = false;
    if (cl.headless) {
        for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.quitRequested(); ++i) {
            if (!cl.screenshot.empty() && LastFrame(cl, i)) {
                engine.GetSystem<RenderSystem>().RequestCapture(cl.screenshot);
                captured = true;
            }
            engine.Frame(1.0 / 60.0);
        }
        CaptureIfMissed(engine, cl, captured);
        if (!engine.applicationQuitSent()) engine.SendApplicationQuit();
        return 0;
    }
    auto& window = engine.GetSystem<Window>();
    std::string error;
    if (!window.Open("Treadfire", 1280, 720, &error)) {
        Log::Errorf("cannot open the game window: {}", error);
        return 1;
    }
    engine.GetSystem<InputSystem>();
    engine.GetSystem<RenderSystem>();
    // A target that waits for the display paces itself; the rest sleep
    // between frames instead of spinning.
    const bool paced = !window.renderTarget()->hasVsync();
    FramePacer pacer(Settings::GetFloat("render.refreshRate", 60));
    // Our own rasteriser takes no more threads than draw a frame in half its
    // period: the rest of the frame's work fits beside it, and threads that
    // would only wait for one another burn no CPU.
    detail::SoftRaster::SetFrameBudget(pacer.period() * 0.5);
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.quitRequested(); ++i) {
        if (paced) {
            double now =
                static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(freq);
            double wait = pacer.Next(now);
            if (i > 0 && wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        if (!cl.screenshot.empty() && LastFrame(cl, i)) {
            engine.GetSystem<RenderSystem>().RequestCapture(cl.screenshot);
            captured = true;
        }
        engine.Frame(i == 0 ? 1.0 / 60.0 : dt);
        // A vsync target paces itself only when it presents; a frame left
        // undrawn (nothing changed) waits out its period here instead.
        if (!paced && !engine.GetSystem<RenderSystem>().lastFramePresented()) {
            double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            if (spent < pacer.period())
                std::this_thread::sleep_for(std::chrono::duration<double>(pacer.period() - spent));
        }
    }
    CaptureIfMissed(engine, cl, captured);
    if (!engine.applicationQuitSent()) engine.SendApplicationQuit();
    return 0;
}

}  // namespace engine
