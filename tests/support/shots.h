#pragma once
// The pictures tests draw for a person to look over: one folder for all of
// them, named by TREADFIRE_SHOTS.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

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

}  // namespace testsupport
