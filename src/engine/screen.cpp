/*
 * Keeps the window size and the clipboard text in process-wide variables. Copied text goes to the
 * in-process buffer in either case, and also to SDL's clipboard while its video subsystem is up.
 */
#include "engine/screen.h"

#include <SDL2/SDL.h>

#include "engine/log.h"

namespace engine {
namespace {
int screenWidth = 1280;
int screenHeight = 720;

std::string& ClipboardBuffer() {
    static std::string text;
    return text;
}
}  // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}
void Screen::SetSize(int width, int height) {
    // Checked before either is stored, so 0 x 600 leaves both old values in place.
    if (width < 1 || height < 1) {
        Log::Warningf("screen: ignored a size of {} x {}", width, height);
        return;
    }
    screenWidth = width;
    screenHeight = height;
}

std::string Device::Model() {
    return "desktop";
}

void Clipboard::SetText(std::string_view text) {
    ClipboardBuffer() = std::string(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_SetClipboardText(ClipboardBuffer().c_str()) != 0)
            Log::Warningf("clipboard: {}", SDL_GetError());
    }
}

std::string Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return ClipboardBuffer();
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    // Copied because SDL's string must be released with SDL_free.
    std::string out = text;
    SDL_free(text);
    return out;
}

}  // namespace engine
