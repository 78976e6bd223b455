#pragma once
// The player's name as every screen reads it: the stored "challengeName",
// or, while none was ever stored, the social platform's local user name
// cleaned as a typed name would be (it comes from outside the game and is
// shown in the arena's introductions and player panels).
#include <string>
#include <string_view>

namespace game {

class PlayerName {
  public:
    static constexpr int kMinLength = 3;
    static constexpr int kMaxLength = 16;
    static constexpr const char* kKey = "challengeName";

    // The input with only '.', '_', '-', letters and decimal digits kept
    // (Utilities::SanitizeInput's defaults), cut to kMaxLength characters.
    // Invalid UTF-8, blanks, controls and emoji never survive it.
    static std::string Clean(std::string_view input);
    // Characters (code points) of a UTF-8 text.
    static int Length(std::string_view text);
    // Whether a cleaned name is long enough and not too long to be confirmed.
    static bool HasValidLength(std::string_view cleaned);
    // The stored name, or the cleaned platform name while none (or an empty
    // one) is stored.
    static std::string Get();
};

}  // namespace game
