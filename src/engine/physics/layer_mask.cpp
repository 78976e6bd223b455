/*
 * Reads the layer file into 32 names and a symmetric collision matrix, and answers name lookups
 * from that one table. The first lookup reaches Get, which starts from Builtin and lets Parse
 * replace it whole. Parse takes the names before the collisions, because collision entries refer
 * to layers by name. The table is const once made, so later changes to the file have no effect
 * while the program runs.
 */
#include "engine/physics/layer_mask.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace engine {

namespace {
// Names and a matrix of rows.
constexpr int kLayerTableDepth = 4;

// Names the game code asks for; the file normally says the same.
constexpr std::array<std::string_view, 19> kBuiltinNames = {
    "Default",           "Ground",         "PlayerTank", "PlayerTankRight", "EnemyTank",
    "EnemyTankPassable", "EnemyTankMain",  "Flying",     "Bullet",          "AllyBullet",
    "EnemyBullet",       "Scrap",          "ForceField", "ForceFieldRight", "TankDriver",
    "Shockwave",         "ShockwaveRight", "Mine",       "GarageTank"};

// Name returns a reference, so its out-of-range answer needs a string that outlives the call.
const std::string kEmpty;

}  // namespace

LayerTable LayerTable::Builtin() {
    LayerTable t;
    for (size_t i = 0; i < kBuiltinNames.size(); ++i) t.names_[i] = kBuiltinNames[i];
    t.matrix_.fill(0xFFFFFFFFu);
    return t;
}

// "collisions" may be absent: the matrix then stays all zero and no pair collides, unlike Builtin,
// where every pair does.
bool LayerTable::Parse(std::string_view json, LayerTable& out, std::string& error) {
    std::string why = "not a JSON object";
    nlohmann::json doc = ParseBoundedJson(json, kLayerTableDepth, &why);
    if (doc.is_discarded() || !doc.is_object()) {
        error = why;
        return false;
    }
    LayerTable t;
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->size() > 32) {
        error = "\"layers\" must be an array of at most 32 names";
        return false;
    }
    for (size_t i = 0; i < layers->size(); ++i) {
        const auto& n = (*layers)[i];
        if (!n.is_string()) {
            error = "layer " + std::to_string(i) + " has no text name";
            return false;
        }
        std::string name = n.get<std::string>();
        // Find sees only the names stored so far, which catches a repeat. Empty names may repeat:
        // they hold a place so that later layers keep their index.
        if (!name.empty() && t.Find(name) >= 0) {
            error = "layer name \"" + name + "\" appears twice";
            return false;
        }
        t.names_[i] = std::move(name);
    }
    auto collisions = doc.find("collisions");
    if (collisions != doc.end()) {
        if (!collisions->is_object()) {
            error = "\"collisions\" must be an object";
            return false;
        }
        for (auto it = collisions->begin(); it != collisions->end(); ++it) {
            int a = t.Find(it.key());
            if (a < 0) {
                error = "unknown layer \"" + it.key() + "\" in collisions";
                return false;
            }
            if (!it->is_array()) {
                error = "collisions of \"" + it.key() + "\" must be an array";
                return false;
            }
            for (const auto& other : *it) {
                if (!other.is_string()) {
                    error = "collisions of \"" + it.key() + "\" must be layer names";
                    return false;
                }
                std::string name = other.get<std::string>();
                if (name == "*") {
                    // "*" fills this layer's row and also sets its bit in every other row, which
                    // keeps the matrix symmetric. For layer 3, row 3 becomes all ones and each row
                    // gains 0x8.
                    t.matrix_[a] = 0xFFFFFFFFu;
                    for (auto& row : t.matrix_) row |= 1u << a;
                    continue;
                }
                int b = t.Find(name);
                if (b < 0) {
                    error = "unknown layer \"" + name + "\" in collisions of \"" + it.key() + "\"";
                    return false;
                }
                // Naming a pair from one side is enough. With a = 1 and b = 8, row 1 gains 0x100
                // and row 8 gains 0x2.
                t.matrix_[a] |= 1u << b;
                t.matrix_[b] |= 1u << a;
            }
        }
    }
    out = std::move(t);
    return true;
}

const LayerTable& LayerTable::Get() {
    static const LayerTable table = [] {
        auto path = Paths::AssetsDir() / "physics" / "layers.json";
        auto text = Files::Read(path);
        // A successful parse does not merge with these names: a built-in name the file leaves out
        // is no longer found.
        LayerTable t = Builtin();
        std::string error;
        if (!text)
            Log::Errorf("Physics layers: cannot read {}; every layer collides with every other",
                        path.string());
        else if (!Parse(*text, t, error))
            Log::Errorf("Physics layers: {} in {}; every layer collides with every other", error,
                        path.string());
        return t;
    }();
    return table;
}

const std::string& LayerTable::Name(int layer) const {
    if (layer < 0 || layer >= 32) return kEmpty;
    return names_[static_cast<size_t>(layer)];
}

int LayerTable::Find(std::string_view name) const {
    // Unused slots hold empty strings, so without this test an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

int LayerMask::NameToLayer(std::string_view name) {
    return LayerTable::Get().Find(name);
}

std::string LayerMask::LayerToName(int layer) {
    return LayerTable::Get().Name(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) {
        int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warningf("LayerMask: no layer is named \"{}\"", name);
            continue;
        }
        // Unsigned, so that layer 31 can be shifted into the top bit; the returned int is then
        // negative. Layers 1 and 8 together give 2 | 256 = 258.
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

}  // namespace engine
