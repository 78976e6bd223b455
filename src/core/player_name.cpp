/*
 * Cleans, measures and supplies the player's name, counting UTF-8 characters instead of bytes so
 * that accented letters do not use up the limit faster. A stored name is returned as it is, while
 * an empty one falls back to the cleaned platform user name, which is not stored.
 */
#include "core/player_name.h"

#include "core/tank_prefs.h"
#include "core/utilities.h"
#include "engine/platform/social.h"

namespace game {

std::string PlayerName::Clean(std::string_view input) {
    std::string cleaned = Utilities::SanitizeInput(input);
    // Cut at a character boundary: continuation bytes are 10xxxxxx.
    int characters = 0;
    for (size_t i = 0; i < cleaned.size(); ++i) {
        if ((static_cast<unsigned char>(cleaned[i]) & 0xC0) == 0x80) continue;
        // Here i is the first byte of the character over the limit, so cutting there leaves the
        // earlier characters whole.
        if (++characters > kMaxLength) {
            cleaned.resize(i);
            break;
        }
    }
    return cleaned;
}

int PlayerName::Length(std::string_view text) {
    int characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

bool PlayerName::HasValidLength(std::string_view cleaned) {
    const int n = Length(cleaned);
    return n >= kMinLength && n <= kMaxLength;
}

std::string PlayerName::Get() {
    std::string stored = TankPrefs::GetString(kKey);
    return stored.empty() ? Clean(engine::Social::Platform().LocalUserName()) : stored;
}

}  // namespace game
