#pragma once
// Loads the game-balance configuration from assets/config/*.json and checks it.
// Every broken field is reported with its file and JSON path ("tanks.json:
// tanks[3].coinValue: ..."); a configuration with errors must not be used, and
// the application refuses to start with it.
//
// Files: variables.json, levels.json, enemies.json, tanks.json, boosters.json,
// chests.json hold the fields of Variables (each field in exactly one file);
// references.json lists every sprite and template name the game provides, and
// every name the data uses must be in it.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/variables.h"

namespace game {

struct ConfigError {
    std::string file;     // such as "tanks.json"
    std::string path;     // JSON path, such as "tanks[3].bullet.type"
    std::string message;  // what is wrong
    std::string ToString() const;
};

// The sprite and template names the game's art and templates provide.
struct ConfigReferences {
    std::set<std::string, std::less<>> sprites;
    std::set<std::string, std::less<>> templates;
};

struct ConfigLoadResult {
    std::unique_ptr<Variables> variables;  // set even with errors (for reporting); do not use then
    ConfigReferences references;
    std::vector<ConfigError> errors;
    bool ok() const { return variables && errors.empty(); }
};

class ConfigLoader {
  public:
    // The data files, in the order they are read.
    static const std::vector<std::string>& FileNames();

    // Reads every file of the folder, then validates.
    static ConfigLoadResult Load(const std::filesystem::path& configDir);
    // The folder under the game's assets (engine::Paths::AssetsDir() / "config").
    static ConfigLoadResult LoadDefault();
    // The same from documents already parsed: file name -> document. A file
    // missing from the map is reported.
    static ConfigLoadResult LoadFromDocuments(
        const std::vector<std::pair<std::string, nlohmann::json>>& documents);

    // Every inconsistency of a configuration. `fileOfField` names the file a
    // top-level field came from (for the messages); fields not in it are
    // reported under "config".
    static std::vector<ConfigError> Validate(
        const Variables& variables, const ConfigReferences& references,
        const std::map<std::string, std::string>& fileOfField = {});

    // The file each top-level field of Variables belongs to in the shipped layout.
    static const std::map<std::string, std::string>& DefaultFileOfField();
};

}  // namespace game
