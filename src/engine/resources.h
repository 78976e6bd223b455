#pragma once
// Read-only game data under assets/: named text resources (assets/resources/
// NAME.txt or NAME.json) and JSON documents by relative path.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
  public:
    // The text of the named resource, or nothing when there is none.
    static std::optional<std::string> LoadText(std::string_view name);
    // Parses assets/<relativePath>; nothing (and one log line) when missing or invalid.
    static std::optional<nlohmann::json> LoadJson(std::string_view relativePath);
    static std::optional<nlohmann::ordered_json> LoadOrderedJson(std::string_view relativePath);
};

}  // namespace engine
