/*
 * Hands out the application id, backend address and save scramble texts as references to strings
 * that live in static storage. The three configurable values share one object, filled from the
 * settings by the first getter that needs it and replaced as a whole by Load. Settings changed
 * after that first use have no effect until Load runs.
 */
#include "core/globals.h"

#include <string_view>

#include "engine/log.h"
#include "engine/settings.h"

namespace game {
namespace {
// Fixed for good: every save file written so far is scrambled with these.
constexpr std::string_view kDefaultXorKey = "SrByjPILBOxEuqYr8EWVHzwQdWA7DxQKkTQV";
constexpr std::string_view kDefaultXorSalt = "Gjx1FQ4f5RxUEes0Wf521MyEpHoPDl8BzYKPz";
// Stops the build if a default no longer has the length that Read demands of the configured text.
static_assert(kDefaultXorKey.size() == 36 && kDefaultXorSalt.size() == 37);

constexpr std::string_view kApiPath = "/api/krv/";

struct Values {
    std::string serverAddress;
    std::string xorKey;
    std::string xorSalt;
};

bool IsBasicLatin(std::string_view text) {
    // char may be signed; without the cast, bytes from 0x80 up would compare as negative and pass.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string ScrambleText(const char* key, size_t length, std::string_view fallback) {
    std::string text = engine::Settings::GetString(key, fallback);
    // size() counts bytes, which equal characters only because the text must also be Basic Latin.
    if (text.size() == length && IsBasicLatin(text)) return text;
    // Never log the text itself.
    engine::Log::Errorf(
        "settings: \"{}\" must be {} Basic Latin characters; the built-in one is used", key,
        length);
    return std::string(fallback);
}

std::string BaseAddress() {
    std::string server = engine::Settings::GetString("backend.serverAddress", "");
    if (server.empty()) return {};
    // An address already ending in the path is kept as it is. The length test comes first because
    // the subtraction would otherwise wrap around.
    if (server.size() >= kApiPath.size() &&
        server.compare(server.size() - kApiPath.size(), kApiPath.size(), kApiPath) == 0)
        return server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    // The path brings its own leading slash, hence the stripping above: "host//" becomes
    // "host/api/krv/".
    return server + std::string(kApiPath);
}

Values Read() {
    return {BaseAddress(), ScrambleText("save.xorKey", 36, kDefaultXorKey),
            ScrambleText("save.xorSalt", 37, kDefaultXorSalt)};
}

Values& Current() {
    static Values values = Read();
    return values;
}

const std::string& Empty() {
    static const std::string empty;
    return empty;
}
}  // namespace

void Globals::Load() {
    // Assigns into the existing object, so string references handed out earlier stay valid and
    // show the new values.
    Current() = Read();
}

const std::string& Globals::AppId() {
    static const std::string id = "com.treadfire.game";
    return id;
}
const std::string& Globals::ServerAddress() {
    return Current().serverAddress;
}
const std::string& Globals::AppsFlyerKey() {
    return Empty();
}
const std::string& Globals::LocalSaveXORKey() {
    return Current().xorKey;
}
const std::string& Globals::LocalSaveXORSalt() {
    return Current().xorSalt;
}
const std::string& Globals::Android::AdsGameId() {
    return Empty();
}
const std::string& Globals::Android::AppsFlyerPublicKey() {
    return Empty();
}
const std::string& Globals::IOS::AdsGameId() {
    return Empty();
}
const std::string& Globals::IOS::AppsFlyerAppId() {
    return Empty();
}

}  // namespace game
