#pragma once
// Translated texts by term. Each language is one JSON object of term ->
// text in assets/i18n/<language>.json (English.json is complete);
// assets/i18n/languages.json lists the languages offered with their codes.
// A term the current language lacks reads as the term itself and is
// reported once.
//
// Named parameters are written "{[NAME]}" in a text. Each is filled from the
// label's own parameters first, then from the global parameter sources in
// the order they were added (the first that answers wins); one nobody
// answers stays as written.
//
// A count's word is written "{[NAME|one:hour|other:hours]}": it stands for
// the form that fits the whole number NAME holds under the current
// language's plural rules (English and German: one, other; Russian: one,
// few, many, other; Chinese: other), "other" when the form is not listed.
//
// The current language is kept in the engine preferences ("language") while
// an engine runs; changing it re-translates every LocalizedText.
// Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Something that knows the values of some named parameters.
class LocalizationParamsSource {
  public:
    virtual ~LocalizationParamsSource() = default;
    // The value, or false when this source does not know the parameter.
    virtual bool GetParameterValue(std::string_view name, std::string& value) = 0;
};

using LocalizationParams = std::map<std::string, std::string, std::less<>>;

class Localization {
  public:
    // The translation of `term` in the current language, or `term` itself.
    static std::string Get(std::string_view term);
    // The translation with its named parameters filled (see above).
    static std::string Get(std::string_view term, const LocalizationParams& params);
    // Fills "{[NAME]}" parameters of a text: `params` first, then the sources.
    static std::string ApplyParameters(std::string_view text,
                                       const LocalizationParams& params = {});
    // Whether the current language has the term.
    static bool Has(std::string_view term);

    // Loads that language's table and makes it current, keeps it in the
    // preferences and re-translates every label. A name that is not a plain
    // word, or a table that is missing or not a JSON object, keeps the
    // current language and answers false (with one log line).
    static bool SetLanguage(std::string_view language);
    // "English" until SetLanguage succeeds with another.
    static const std::string& CurrentLanguage();
    // The current language's code ("en"), empty when the list has none.
    static std::string CurrentLanguageCode();
    // The languages offered, in the list's order.
    static std::vector<std::string> Languages();
    // A language's name in that language ("Deutsch"), as the list gives it;
    // the name itself when the list gives none.
    static std::string DisplayName(std::string_view language);
    // The plural category ("one", "few", "many", "other") of a number written
    // as text, under the rules of a language code ("ru", "zh-CN").
    static std::string PluralCategoryOf(std::string_view number, std::string_view code);
    // The categories a language code's counts need, "other" last.
    static std::vector<std::string> PluralCategories(std::string_view code);
    // Makes the language kept in the preferences current (at start-up);
    // false when none is kept or it cannot be loaded.
    static bool RestoreLanguage();

    // Global parameter sources; adding one twice keeps one entry.
    static void AddParameterSource(LocalizationParamsSource* source);
    static void RemoveParameterSource(LocalizationParamsSource* source);
    static bool HasParameterSource(const LocalizationParamsSource* source);

    // Re-translates every enabled LocalizedText (all of them when `force`,
    // else those whose text would change).
    static void LocalizeAll(bool force = true);
};

}  // namespace engine
