// libFuzzer target for the save file reader: any bytes give no store, or a
// store that saves and reads back unchanged. Build and run with fuzz/run.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/tank_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto dict = game::TankPrefs::ReadSaveFileBytes(bytes);
    if (!dict) return 0;
    auto again = game::TankPrefs::ReadSaveFileBytes(game::TankPrefs::EncodeSaveFile(*dict));
    if (!again || !(*again == *dict)) std::abort();
    return 0;
}
