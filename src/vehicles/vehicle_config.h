#pragma once
// The configuration the vehicles read: the loaded one, or the configuration's
// defaults when none is loaded (a preview or a test without content).
#include "core/variables.h"

namespace game {

inline const Variables& VehicleVariables() {
    if (const Variables* v = Variables::instance()) return *v;
    static const Variables defaults;
    return defaults;
}

}  // namespace game
