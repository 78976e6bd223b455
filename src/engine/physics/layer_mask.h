#pragma once
// The 32 physics layers: their names and which pairs collide, read once from
// assets/physics/layers.json. An object's layer (GameObject::layer) decides
// what its colliders touch and which queries find them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of layers as a bit mask (bit n = layer n). Converts to and from int so
// masks combine with | & ~ as the game code expects.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}          // NOLINT: masks are plain ints in game code
    constexpr operator int() const { return value; }  // NOLINT

    static constexpr int kLayerCount = 32;

    // The layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed layer or one out of range.
    static std::string LayerToName(int layer);
    // The mask of the named layers; an unknown name adds nothing and logs a warning.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(Names... names) {
        return GetMask({std::string_view(names)...});
    }
};

// The shipped layer table. The physics world copies the collision matrix when
// it is made, so a match can change its own copy (Physics2D) without touching
// the next one.
class LayerTable {
  public:
    // Loaded on first use. A missing or broken file logs one error and leaves
    // the built-in names with every pair colliding, so the game still runs.
    static const LayerTable& Get();

    const std::string& Name(int layer) const;
    int Find(std::string_view name) const;
    // Bit n of row l is set when layer l collides with layer n (symmetric).
    const std::array<uint32_t, 32>& Matrix() const { return matrix_; }

    // Parses a table; answers false (with `error`) and leaves `out` unchanged
    // when the document is not usable. Exposed for tests.
    static bool Parse(std::string_view json, LayerTable& out, std::string& error);
    // The built-in fallback.
    static LayerTable Builtin();

  private:
    std::array<std::string, 32> names_;
    std::array<uint32_t, 32> matrix_{};
};

}  // namespace engine
