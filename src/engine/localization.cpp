#include "engine/localization.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine {
namespace {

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

void EnsureLoaded() {
    auto& table = Current();
    if (table.loaded) return;
    table.loaded = true;
    if (auto terms = LoadTerms(table.language)) table.terms = std::move(*terms);
}

}  // namespace

std::string Localization::Get(std::string_view term) {
    EnsureLoaded();
    auto& table = Current();
    std::string key(term);
    if (auto it = table.terms.find(key); it != table.terms.end()) return it->second;
    if (table.reported.insert(key).second)
        Log::Warningf("localization: no {} text for \"{}\"", table.language, key);
    return key;
}

bool Localization::SetLanguage(std::string_view language) {
    if (!IsPlainName(language)) {
        Log::Errorf("localization: \"{}\" is not a language name; kept {}", language,
                    CurrentLanguage());
        return false;
    }
    auto terms = LoadTerms(language);
    if (!terms) {
        Log::Errorf("localization: no usable {} table; kept {}", language, CurrentLanguage());
        return false;
    }
    auto& table = Current();
    table.language = std::string(language);
    table.terms = std::move(*terms);
    table.reported.clear();
    table.loaded = true;
    return true;
}

const std::string& Localization::CurrentLanguage() {
    return Current().language;
}

}  // namespace engine
