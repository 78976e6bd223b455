#pragma once
// Settings: defaults in assets/settings.json, overridden by settings.json in
// the data folder, overridden by --set key=value. Keys are flat dotted names
// ("net.ntpHost"). An override whose key is unknown or whose type differs from
// the default's is reported in one line and ignored.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
  public:
    // Loads the defaults and the data folder's overrides, then applies the
    // command line's key=value pairs. Safe to call again (tests do).
    static void Load(const std::vector<std::string>& commandLine = {});
    // Replaces everything with the given defaults (tests).
    static void LoadFromJson(const nlohmann::json& defaults);
    // Sets one value; answers false (and logs) for an unknown key or a wrong type.
    static bool Set(std::string_view key, const nlohmann::json& value);
    static bool SetFromText(std::string_view key, std::string_view text);

    static bool Has(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0);
    static bool GetBool(std::string_view key, bool fallback = false);
    static const nlohmann::json& Get(std::string_view key);
};

}  // namespace engine
