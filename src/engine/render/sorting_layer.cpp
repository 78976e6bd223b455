/*
 * Holds one list of layer names for the whole program, in which a name's index is its drawing
 * position. Replacing the list raises a version number, which tells callers holding an index to
 * look it up again.
 */
#include "engine/render/sorting_layer.h"

#include <algorithm>

namespace engine {
namespace {

// The battle's layers: scraps fall in front of the vehicles and shell trails
// over them; the background stays behind everything.
std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Background", "Default", "Scrap", "Trail", "Foreground"};
    return layers;
}

unsigned& Version() {
    static unsigned version = 1;
    return version;
}

}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    Layers() = std::move(names);
    // Raised even when the new list equals the old one.
    ++Version();
}

unsigned SortingLayer::version() {
    return Version();
}

const std::vector<std::string>& SortingLayer::layers() {
    return Layers();
}

// With the starting list, "Trail" gives 3, while an unknown "Smoke" falls through to the second
// loop and gives 1, the index of "Default".
int SortingLayer::GetLayerValueFromName(std::string_view name) {
    const auto& l = Layers();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == "Default") return static_cast<int>(i);
    return 0;
}

bool SortingLayer::Exists(std::string_view name) {
    const auto& l = Layers();
    return std::find(l.begin(), l.end(), name) != l.end();
}

}  // namespace engine
