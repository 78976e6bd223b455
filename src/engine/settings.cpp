/*
 * Holds one process-wide JSON object of settings. Load fills it from the assets file, which fixes
 * the known keys and their kinds, then lays the user's file and the command line over it, so a
 * later source wins. Both go through Set, which refuses unknown keys and values of another kind.
 * The accessors load the settings on first use.
 */
#include "engine/settings.h"

#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace engine {
namespace {
// Settings are flat: dotted keys with plain values.
constexpr int kSettingsDepth = 1;

nlohmann::json& Values() {
    static nlohmann::json values = nlohmann::json::object();
    return values;
}
bool loaded = false;

bool SameKind(const nlohmann::json& a, const nlohmann::json& b) {
    // Here a is the current value and b the new one. A setting of 3 accepts 4 but not 4.5, while
    // 0.5 accepts 1. Signed and unsigned integers differ in type(), so numbers are settled before
    // the type comparison.
    if (a.is_number() && b.is_number()) return !(a.is_number_integer() && b.is_number_float());
    return a.type() == b.type();
}

void EnsureLoaded() {
    if (!loaded) Settings::Load();
}

void ApplyOverrides(const nlohmann::json& overrides, std::string_view source) {
    if (!overrides.is_object()) {
        Log::Errorf("settings: {} is not a JSON object; ignored", source);
        return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        Settings::Set(it.key(), it.value());
}
}  // namespace

void Settings::Load(const std::vector<std::string>& commandLine) {
    // Set before the overrides are applied: they go through Set, whose EnsureLoaded would
    // otherwise start Load again without end.
    loaded = true;
    auto& values = Values();
    values = nlohmann::json::object();
    auto path = Paths::AssetsDir() / "settings.json";
    if (auto text = Files::Read(path)) {
        std::string why = "not a JSON object";
        auto parsed = ParseBoundedJson(*text, kSettingsDepth, &why);
        if (parsed.is_object())
            values = std::move(parsed);
        else
            Log::Errorf("settings: {} is unreadable ({})", path.string(), why);
    } else {
        Log::Errorf("settings: cannot read {}", path.string());
    }
    auto user = Paths::DataDir() / "settings.json";
    if (auto text = Files::Read(user)) {
        std::string why;
        auto parsed = ParseBoundedJson(*text, kSettingsDepth, &why);
        if (parsed.is_discarded())
            Log::Errorf("settings: {} is unreadable ({}); ignored", user.string(), why);
        else
            ApplyOverrides(parsed, user.string());
    }
    for (const auto& kv : commandLine) {
        // Only the first = splits: a.b=x=y sets a.b to x=y.
        auto eq = kv.find('=');
        if (eq == std::string::npos) {
            Log::Errorf("settings: --set {} needs key=value; ignored", kv);
            continue;
        }
        SetFromText(std::string_view(kv).substr(0, eq), std::string_view(kv).substr(eq + 1));
    }
}

void Settings::LoadFromJson(const nlohmann::json& defaults) {
    loaded = true;
    Values() = defaults.is_object() ? defaults : nlohmann::json::object();
}

bool Settings::Set(std::string_view key, const nlohmann::json& value) {
    EnsureLoaded();
    auto& values = Values();
    auto it = values.find(std::string(key));
    if (it == values.end()) {
        Log::Errorf("settings: unknown key \"{}\"; ignored", key);
        return false;
    }
    if (!SameKind(*it, value)) {
        Log::Errorf("settings: \"{}\" wants a {}, got {}; ignored", key, it->type_name(),
                    value.type_name());
        return false;
    }
    // A float setting stays a float: 0.5 set to 1 is stored as 1.0. Stored as the integer 1, it
    // would refuse a later 0.25.
    if (it->is_number_float() && value.is_number_integer())
        *it = value.get<double>();
    else
        *it = value;
    return true;
}

bool Settings::SetFromText(std::string_view key, std::string_view text) {
    EnsureLoaded();
    auto it = Values().find(std::string(key));
    // String settings take the text as it is, so 12 or true is not turned into a number or a
    // boolean.
    if (it != Values().end() && it->is_string()) return Set(key, std::string(text));
    // A value alone: no object or array.
    auto parsed = ParseBoundedJson(text, 0);
    // Plain words do not parse and become strings; Set then refuses them, as string settings were
    // handled above.
    if (parsed.is_discarded()) parsed = std::string(text);
    return Set(key, parsed);
}

bool Settings::Has(std::string_view key) {
    EnsureLoaded();
    return Values().contains(std::string(key));
}

const nlohmann::json& Settings::Get(std::string_view key) {
    EnsureLoaded();
    static const nlohmann::json null;
    auto it = Values().find(std::string(key));
    // The reference points into the store, so it must not be kept across Load or LoadFromJson,
    // which replace the contents.
    return it == Values().end() ? null : *it;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
    const auto& v = Get(key);
    return v.is_string() ? v.get<std::string>() : std::string(fallback);
}
int Settings::GetInt(std::string_view key, int fallback) {
    const auto& v = Get(key);
    // A float setting is cut toward zero: 2.9 reads as 2.
    return v.is_number() ? v.get<int>() : fallback;
}
float Settings::GetFloat(std::string_view key, float fallback) {
    const auto& v = Get(key);
    return v.is_number() ? v.get<float>() : fallback;
}
bool Settings::GetBool(std::string_view key, bool fallback) {
    const auto& v = Get(key);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

}  // namespace engine
