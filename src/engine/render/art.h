#pragma once
// The game's art: sprites described as layered vector shapes in assets/art/
// (palette.json for the colours and the outline style, every other .json file
// there, in subfolders too, for sprites) and drawn into textures on first use
// or at start-up with Prewarm(), then cached. assets/art/FORMAT.md describes
// the format.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math_types.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite.h"

namespace engine {

class Art {
  public:
    // Reads the palette and the descriptions (once; again after Reset). A bad
    // file or entry is reported in one line and skipped; answers false if any was.
    static bool Load();
    static bool Load(const std::filesystem::path& artDir);
    // Forgets everything read and drawn (tests).
    static void Reset();

    // The sprite of that name, drawn the first time; nullptr (reported once)
    // when there is no such description.
    static std::shared_ptr<Sprite> GetSprite(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> SpriteNames();
    // Draws every sprite now, so play never waits for one.
    static void Prewarm();

    // A palette colour by name ("ink", "olive"...).
    static std::optional<Color> PaletteColor(std::string_view name);
    // Parses "#rgb", "#rrggbb", "#rrggbbaa" or a palette name, with an
    // optional "@alpha" ("ink@0.4").
    static std::optional<Color> ParseColor(std::string_view text);

    // Adds (or replaces) a description; answers false and why when it is unusable.
    static bool AddSprite(const std::string& name, const nlohmann::json& description,
                          std::string* error = nullptr);
    // Draws a description into pixels without caching it.
    static SurfacePtr Rasterize(const nlohmann::json& description, std::string* error = nullptr,
                                const std::string& name = {});
    // The same pixels, from the disk cache (engine/disk_cache.h) when they
    // were drawn on an earlier start with the same palette, else drawn and
    // stored there.
    static SurfacePtr RasterizeCached(const nlohmann::json& description,
                                      std::string* error = nullptr, const std::string& name = {});
    // Changes whenever the same description would give other pixels.
    static constexpr const char* kVersion = "art-1";
};

}  // namespace engine
