#pragma once
// The text form of the save store: a compact JSON object, the scramble over
// UTF-16 positions and the reader that turns any text back into a dictionary.
// Save files and the cloud copy are read as untrusted input: the reader never
// crashes and reports every failure as "no dictionary".
#include <optional>
#include <string>
#include <string_view>

#include "core/save_dictionary.h"

namespace game {

class SaveJson {
  public:
    // Appends nothing: `out` is cleared, then holds {"key":value,...} with no
    // white space. Texts are JSON strings in which '"' and '\' are escaped,
    // control characters become \b \t \n \f \r or \u00xx (lower-case hex), and
    // U+0085, U+2028, U+2029 become \u0085, \u2028, \u2029; everything else is
    // written as it is. Ill-formed UTF-8 in a key or text is written as U+FFFD.
    static void Write(const SaveDictionary& dict, std::string& out);

    // Walks the JSON tokens of `text` in order: a property name sets the
    // current key, an integer stores an int under it, a string stores a text
    // under it (a later value replaces an earlier one), and everything else
    // (floats, booleans, null, objects and arrays themselves, comments) is
    // passed over. Malformed JSON, an integer outside 32 bits, a value before
    // any key or objects and arrays nested more than 16 deep answer nothing
    // (and the reason in `error`). Text with no token
    // at all (empty or blank) gives an empty dictionary. `text` should be
    // well-formed UTF-8; ill-formed text is malformed JSON.
    static std::optional<SaveDictionary> Read(std::string_view text, std::string* error = nullptr);

    // XORs each UTF-16 unit at position i (from 0) with key[i mod key length]
    // and then salt[i mod salt length]; both must be Basic Latin, so the result
    // is again well-formed and the same pass undoes it. An empty key or salt
    // skips its pass. `out` is cleared first; ill-formed input becomes U+FFFD.
    static void Scramble(std::string_view input, std::string_view key, std::string_view salt,
                         std::string& out);

    // The text is well-formed UTF-8 (no check is cheaper on plain ASCII).
    static bool IsWellFormedUtf8(std::string_view text);
};

}  // namespace game
