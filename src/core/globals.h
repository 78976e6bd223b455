#pragma once
// Build constants. The backend address and the two save scramble texts come
// from the settings ("backend.serverAddress", "save.xorKey", "save.xorSalt"),
// with built-in defaults; they are read once, on first use. The scramble
// texts must never change: existing save files can only be read with them.
#include <string>

namespace game {

class Globals {
  public:
    // The application's package id.
    static const std::string& AppId();
    // The backend's base address: the configured server (scheme and host)
    // followed by "/api/krv/"; empty when no server is configured.
    static const std::string& ServerAddress();
    static const std::string& AppsFlyerKey();
    // 36 and 37 characters of Basic Latin. A setting of another length or
    // range is refused in one log line and the built-in text is used.
    static const std::string& LocalSaveXORKey();
    static const std::string& LocalSaveXORSalt();

    struct Android {
        static const std::string& AdsGameId();
        static const std::string& AppsFlyerPublicKey();
    };
    struct IOS {
        static const std::string& AdsGameId();
        static const std::string& AppsFlyerAppId();
    };

    // Reads the settings again (tests change them; the game reads them once).
    static void Load();
};

}  // namespace game
