#pragma once
// Translated texts by term. Each language is one JSON object of term ->
// text in assets/i18n/<language>.json (English.json is complete). A term the
// current language lacks reads as the term itself and is reported once.
// Main thread only.
#include <string>
#include <string_view>

namespace engine {

class Localization {
  public:
    // The translation of `term` in the current language, or `term` itself.
    static std::string Get(std::string_view term);
    // Loads that language's table and makes it current. A name that is not
    // a plain word, or a table that is missing or not a JSON object, keeps the
    // current language and answers false (with one log line).
    static bool SetLanguage(std::string_view language);
    // "English" until SetLanguage succeeds with another.
    static const std::string& CurrentLanguage();
};

}  // namespace engine
