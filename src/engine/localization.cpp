/*
 * Looks up texts in the table of one language and fills in their parameters. The table and the
 * list of parameter sources are static, shared by the whole process and used without a lock. The
 * first Get or Has loads the current language's JSON through Resources; SetLanguage replaces the
 * table, stores the choice and refreshes the localized texts. Get with parameters sends the text
 * on to ApplyParameters, which asks the given values first and the registered sources next, and
 * chooses plural words by the current language's code.
 */
#include "engine/localization.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/localized_text.h"

namespace engine {
namespace {

// The preferences key of the chosen language.
constexpr const char* kLanguageKey = "language";

struct Table {
    std::string language = "English";
    std::unordered_map<std::string, std::string> terms;
    std::unordered_set<std::string> reported;  // missing terms already logged
    bool loaded = false;
};

Table& Current() {
    static Table table;
    return table;
}

// Made on first use, so a source registered during static initialization finds the list ready. The
// pointers are not owned: a source must be removed before it is destroyed.
std::vector<LocalizationParamsSource*>& Sources() {
    static std::vector<LocalizationParamsSource*> sources;
    return sources;
}

// Language names become file names: letters, digits, blanks, '-', '_' and
// parentheses only, so no name can leave the i18n folder.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == ' ' || c == '-' || c == '_' || c == '(' || c == ')';
        if (!ok) return false;
    }
    return true;
}

// No value means the table is unusable. An empty object is a usable table without terms, and an
// entry that is not a text costs only itself.
std::optional<std::unordered_map<std::string, std::string>> LoadTerms(std::string_view language) {
    auto json = Resources::LoadJson("i18n/" + std::string(language) + ".json");
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        Log::Errorf("localization: the {} table is not a JSON object", language);
        return std::nullopt;
    }
    std::unordered_map<std::string, std::string> terms;
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (it->is_string())
            terms.emplace(it.key(), it->get<std::string>());
        else
            Log::Errorf("localization: \"{}\" in the {} table is not a text; ignored", it.key(),
                        language);
    }
    return terms;
}

// The offered languages and their codes, from languages.json; without the
// list, every table in the folder, without codes.
struct LanguageEntry {
    std::string name, code, native;
    bool operator<(const LanguageEntry& o) const { return name < o.name; }
};

std::vector<LanguageEntry> LanguageList() {
    std::vector<LanguageEntry> out;
    auto path = Paths::AssetsDir() / "i18n" / "languages.json";
    // A missing list is a normal case and goes straight to the folder scan; a list that is present
    // but unusable is logged first.
    if (Files::Exists(path)) {
        auto json = Resources::LoadJson("i18n/languages.json");
        if (json && json->is_array()) {
            for (const auto& entry : *json) {
                // A missing name reads as null here and fails the test, so the lookup below finds
                // a string.
                if (!entry.is_object() || !entry.value("name", nlohmann::json()).is_string())
                    continue;
                std::string name = entry["name"].get<std::string>();
                std::string code = entry.value("code", std::string());
                std::string native = entry.value("native", std::string());
                if (IsPlainName(name)) out.push_back({name, code, native});
            }
            return out;
        }
        Log::Errorf("localization: languages.json is not a list of languages");
    }
    // With an error code, a folder that is missing or cannot be opened gives an empty range
    // instead of an exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Paths::AssetsDir() / "i18n", ec)) {
        if (e.path().extension() != ".json") continue;
        std::string name = e.path().stem().string();
        // The list itself lies in the same folder and is not a language.
        if (name != "languages" && IsPlainName(name)) out.push_back({name, "", ""});
    }
    // Directory order is unspecified, so the names are sorted. Entries from languages.json keep
    // the order of that file.
    std::sort(out.begin(), out.end());
    return out;
}

void EnsureLoaded() {
    auto& table = Current();
    if (table.loaded) return;
    // Set before loading, so a table that fails to load is tried once and not again at each
    // lookup; terms then read as their own names.
    table.loaded = true;
    if (auto terms = LoadTerms(table.language)) table.terms = std::move(*terms);
}

// The form of "one:x|few:y|other:z" for a category; "other" when the
// category is not listed, and the text as written when "other" is not either.
std::string PluralForm(std::string_view forms, std::string_view category) {
    std::string_view other;
    bool hasOther = false;
    while (!forms.empty()) {
        // With "one:hour|other:hours", the category "few" matches neither key and takes "hours".
        // The last form has no bar after it, so substr takes the rest, and a form without a colon
        // is passed over.
        size_t bar = forms.find('|');
        std::string_view form = forms.substr(0, bar);
        forms = bar == std::string_view::npos ? std::string_view() : forms.substr(bar + 1);
        size_t colon = form.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = form.substr(0, colon), word = form.substr(colon + 1);
        if (key == category) return std::string(word);
        if (key == "other") {
            other = word;
            hasOther = true;
        }
    }
    return hasOther ? std::string(other) : std::string();
}

}  // namespace

std::string Localization::PluralCategoryOf(std::string_view number, std::string_view code) {
    // Whole numbers only ("7", "-3"); fractions and other texts are "other",
    // which is also the fitting form for fractions in the languages below.
    std::string_view digits = number;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // Eighteen digits fit in a long long, so the sum below cannot overflow. A lone "-" ends here
    // too.
    if (digits.empty() || digits.size() > 18) return "other";
    long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return "other";
        n = n * 10 + (c - '0');
    }
    // Drops the region: "ru-RU" becomes "ru". Without a hyphen the whole code is kept.
    std::string_view lang = code.substr(0, code.find('-'));
    if (lang == "zh" || lang == "ja" || lang == "ko") return "other";
    if (lang == "ru" || lang == "uk" || lang == "be") {
        long long m10 = n % 10, m100 = n % 100;
        // The last digit decides, except for 11 to 14: 21 is "one" and 22 "few", but 11 and 112
        // are "many".
        if (m10 == 1 && m100 != 11) return "one";
        if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return "few";
        return "many";
    }
    // English, German and the other languages with "1 x, n xs".
    return n == 1 ? "one" : "other";
}

// Must stay in step with PluralCategoryOf. "other" is listed for Russian and its kin as well,
// because fractions fall there.
std::vector<std::string> Localization::PluralCategories(std::string_view code) {
    std::string_view lang = code.substr(0, code.find('-'));
    if (lang == "zh" || lang == "ja" || lang == "ko") return {"other"};
    if (lang == "ru" || lang == "uk" || lang == "be") return {"one", "few", "many", "other"};
    return {"one", "other"};
}

std::string Localization::DisplayName(std::string_view language) {
    for (const auto& entry : LanguageList())
        if (entry.name == language) return entry.native.empty() ? entry.name : entry.native;
    return std::string(language);
}

std::string Localization::Get(std::string_view term) {
    EnsureLoaded();
    auto& table = Current();
    std::string key(term);
    if (auto it = table.terms.find(key); it != table.terms.end()) return it->second;
    // The insert succeeds only the first time, so each missing term is logged once per loaded
    // table.
    if (table.reported.insert(key).second)
        Log::Warningf("localization: no {} text for \"{}\"", table.language, key);
    return key;
}

std::string Localization::Get(std::string_view term, const LocalizationParams& params) {
    return ApplyParameters(Get(term), params);
}

// Unlike Get, this does not log a missing term.
bool Localization::Has(std::string_view term) {
    EnsureLoaded();
    return Current().terms.count(std::string(term)) != 0;
}

// With N as "3" and an English table, "{[N]} {[N|one:day|other:days]}" becomes "3 days". A
// placeholder that nobody answers stays in the text as written.
std::string Localization::ApplyParameters(std::string_view text, const LocalizationParams& params) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find("{[", i);
        if (open == std::string_view::npos) break;
        size_t close = text.find("]}", open + 2);
        // An unclosed "{[" ends the search, and the rest of the text is appended unchanged.
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        std::string_view name = text.substr(open + 2, close - open - 2);
        // "{[NAME|one:hour|other:hours]}" stands for the word that fits the
        // number NAME holds, not for the number itself.
        std::string_view forms;
        if (size_t bar = name.find('|'); bar != std::string_view::npos) {
            forms = name.substr(bar + 1);
            name = name.substr(0, bar);
        }
        std::string value;
        bool found = false;
        if (auto it = params.find(name); it != params.end()) {
            value = it->second;
            found = true;
        }
        // A copy: a source may add or remove sources while answering.
        auto sources = Sources();
        // The given parameters win over the sources, and earlier sources over later ones. Each is
        // looked up again in the live list before the call, since one asked before it may have
        // removed it.
        for (size_t s = 0; !found && s < sources.size(); ++s)
            if (HasParameterSource(sources[s])) found = sources[s]->GetParameterValue(name, value);
        // Values are inserted as they are; they are not searched again.
        if (found && !forms.empty())
            out.append(PluralForm(forms, PluralCategoryOf(value, CurrentLanguageCode())));
        else if (found)
            out.append(value);
        else
            out.append(text.substr(open, close + 2 - open));
        i = close + 2;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

bool Localization::SetLanguage(std::string_view language) {
    if (!IsPlainName(language)) {
        Log::Errorf("localization: \"{}\" is not a language name; kept {}", language,
                    CurrentLanguage());
        return false;
    }
    // Loaded in full before anything changes, so a failure leaves the current language, its terms
    // and the stored choice as they were.
    auto terms = LoadTerms(language);
    if (!terms) {
        Log::Errorf("localization: no usable {} table; kept {}", language, CurrentLanguage());
        return false;
    }
    auto& table = Current();
    table.language = std::string(language);
    table.terms = std::move(*terms);
    // Terms missing in the old language may be missing in the new one too, and are to be logged
    // again.
    table.reported.clear();
    // Keeps EnsureLoaded from reading the table a second time.
    table.loaded = true;
    // Kept only while the game runs: the preferences belong to an engine's data folder.
    if (Engine::TryCurrent()) Prefs::SetString(kLanguageKey, table.language);
    // Comes last, so the texts refreshed here read the new table.
    LocalizeAll(true);
    return true;
}

const std::string& Localization::CurrentLanguage() {
    return Current().language;
}

// The code is empty when the language was found without languages.json or is not listed;
// PluralCategoryOf then uses the "one" and "other" rule.
std::string Localization::CurrentLanguageCode() {
    for (const auto& entry : LanguageList())
        if (entry.name == CurrentLanguage()) return entry.code;
    return {};
}

std::vector<std::string> Localization::Languages() {
    std::vector<std::string> out;
    for (auto& entry : LanguageList()) out.push_back(entry.name);
    return out;
}

bool Localization::RestoreLanguage() {
    if (!Engine::TryCurrent() || !Prefs::HasKey(kLanguageKey)) return false;
    std::string kept = Prefs::GetString(kLanguageKey);
    // When the stored language is current but its table has not been read yet, SetLanguage below
    // loads it.
    if (kept == CurrentLanguage() && Current().loaded) return true;
    // The stored name passes the same checks as any other, and an unusable one leaves the current
    // language in place.
    return SetLanguage(kept);
}

// Null and repeated sources are ignored, so one removal is enough to take a source out.
void Localization::AddParameterSource(LocalizationParamsSource* source) {
    if (source && !HasParameterSource(source)) Sources().push_back(source);
}

void Localization::RemoveParameterSource(LocalizationParamsSource* source) {
    std::erase(Sources(), source);
}

// Compares addresses only and does not call the source.
bool Localization::HasParameterSource(const LocalizationParamsSource* source) {
    auto& s = Sources();
    return std::find(s.begin(), s.end(), source) != s.end();
}

void Localization::LocalizeAll(bool force) {
    LocalizedText::LocalizeAll(force);
}

}  // namespace engine
