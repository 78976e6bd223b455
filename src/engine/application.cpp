/*
 * Answers the version and identifier from the settings, with built-in fallbacks, and passes link
 * and quit requests on to SDL and the running engine.
 */
#include "engine/application.h"

#include <SDL2/SDL.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace engine {

std::string Application::version() {
    return Settings::GetString("app.version", "1.0.0");
}
std::string Application::identifier() {
    return Settings::GetString("app.identifier", "com.treadfire.game");
}

bool Application::OpenURL(std::string_view url) {
    // Only web links: anything else could make the desktop run a program.
    if (!(url.starts_with("https://") || url.starts_with("http://"))) {
        Log::Errorf("OpenURL: refusing \"{}\" (only web links are opened)", url);
        return false;
    }
    // A string_view need not end in a zero byte, and SDL_OpenURL takes a C string, so the text is
    // copied first.
    std::string u(url);
    if (SDL_OpenURL(u.c_str()) != 0) {
        Log::Errorf("OpenURL: {}", SDL_GetError());
        return false;
    }
    return true;
}

void Application::Quit() {
    if (Engine* e = Engine::TryCurrent()) e->RequestQuit();
}

}  // namespace engine
