#pragma once
// The word lists behind the name filter, read once from assets/profanity/
// (one lower-case word a line, UTF-8). The lists are searched in this order:
// English, Russian, Finnish; inside a list, the first word that matches is
// the one reported, so longer compounds come before their roots.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {

class ProfaneWordList {
  public:
    struct Language {
        std::string name;                   // "English", "Russian", "Finnish"
        std::vector<std::u32string> words;  // code points, in file order
    };

    // Built on first use; a missing or unreadable file gives an empty list
    // (logged once), so the filter then lets every name through.
    static const std::array<Language, 3>& Languages();

    // Reads one list file; entries that are not plain lower-case words
    // (blanks, dots, underscores, capitals) are skipped with one log line each.
    static Language Load(const std::string& name, const std::string& fileName);
};

}  // namespace game
