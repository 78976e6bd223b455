#pragma once
// Loads the shipped configuration once for the core tests.
#include <gtest/gtest.h>
#include "engine/files.h"

#include "core/config_loader.h"

namespace game::testing {

inline const ConfigLoadResult& ShippedConfig() {
    static const ConfigLoadResult result =
        ConfigLoader::Load(engine::Paths::SourceDir() / "assets" / "config");
    return result;
}

inline const Variables& Shipped() {
    const auto& r = ShippedConfig();
    if (!r.ok()) {
        for (const auto& e : r.errors) ADD_FAILURE() << e.ToString();
    }
    return *r.variables;
}

}  // namespace game::testing
