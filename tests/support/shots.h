#pragma once
// The pictures tests draw for a person to look over: one folder for all of
// them, named by TREADFIRE_SHOTS.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/render_system.h"

namespace testsupport {

// TREADFIRE_SHOTS, or the folder the test runs in.
inline std::filesystem::path ShotFolder() {
    const char* dir = std::getenv("TREADFIRE_SHOTS");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// One pixel of a 32-bit picture.
inline uint32_t PixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// From now on frames are drawn offscreen at w x h and the last one is kept
// for reading.
inline void DrawOffscreen(engine::RenderSystem& render, int w, int h) {
    std::string error;
    ASSERT_TRUE(render.UseOffscreenTarget(w, h, &error)) << error;
    render.KeepLastFrame(true);
}

// Writes the frame that `frame` draws to `name` in the shot folder; answers
// that frame, or nullptr when none was kept.
inline SDL_Surface* CaptureShot(engine::RenderSystem& render, const std::string& name,
                                const std::function<void()>& frame) {
    const auto out = ShotFolder() / name;
    std::filesystem::remove(out);
    render.RequestCapture(out);
    frame();
    EXPECT_TRUE(std::filesystem::exists(out)) << out;
    return render.lastFrame();
}

// How many samples along row y, across the middle three quarters of a
// picture w wide, differ from the row's left edge: something is drawn there.
inline int SamplesOffTheEdge(SDL_Surface* frame, int w, int y) {
    if (!frame) return 0;
    int differing = 0;
    for (int x = w / 8; x < w * 7 / 8; x += 16)
        differing += PixelAt(frame, x, y) != PixelAt(frame, 2, y);
    return differing;
}

}  // namespace testsupport
