/*
 * Finds text resources by name and reads JSON documents by relative path, both below the assets
 * directory. Both JSON calls go through one template, so they share the nesting limit and the
 * failure handling; nothing is cached here, each call reads the file again.
 */
#include "engine/resources.h"

#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace engine {

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto dir = Paths::AssetsDir() / "resources";
    // For "intro" this tries intro.txt, intro.json and then intro, so a text file hides a JSON
    // file of the same name.
    for (const char* ext : {".txt", ".json", ""}) {
        auto path = dir / (std::string(name) + ext);
        if (Files::Exists(path)) return Files::Read(path);
    }
    return std::nullopt;
}

namespace {
// Text resources are records a few levels deep.
constexpr int kResourceDepth = 16;

template <class Json>
std::optional<Json> Load(std::string_view relativePath) {
    auto path = Paths::AssetsDir() / std::string(relativePath);
    auto text = Files::Read(path);
    if (!text) {
        Log::Errorf("resources: cannot read {}", path.string());
        return std::nullopt;
    }
    std::string why;
    Json value = ParseBoundedJson<Json>(*text, kResourceDepth, &why);
    if (value.is_discarded()) {
        Log::Errorf("resources: {} is unreadable ({})", path.string(), why);
        return std::nullopt;
    }
    return value;
}
}  // namespace

std::optional<nlohmann::json> Resources::LoadJson(std::string_view p) {
    return Load<nlohmann::json>(p);
}
std::optional<nlohmann::ordered_json> Resources::LoadOrderedJson(std::string_view p) {
    return Load<nlohmann::ordered_json>(p);
}

}  // namespace engine
