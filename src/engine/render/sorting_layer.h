#pragma once
// Named sorting layers, drawn in list order (the first is at the back).
// Renderers name their layer; an unknown name sorts as "Default".
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayer {
  public:
    // The layers from back to front. "Default" is always present; when the
    // list lacks it, it is put first.
    static void SetLayers(std::vector<std::string> namesBackToFront);
    static const std::vector<std::string>& layers();
    // Position in the drawing order (0 = back); the Default layer's for an unknown name.
    static int GetLayerValueFromName(std::string_view name);
    static bool Exists(std::string_view name);
    // Changes whenever the list does: names resolved to values stay good
    // while it holds.
    static unsigned version();
};

}  // namespace engine
