#!/bin/bash
# Builds and runs the save file fuzzer (libFuzzer, clang). The save reader's
# sources are compiled with clang and coverage; everything else they call is
# linked from the game's ordinary libraries, built first in $BUILD (default
# build/). The seed corpus is copied, never changed. Extra arguments go to
# libFuzzer (default: -max_total_time=60).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=$BUILD/fuzz
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$BUILD" -j "${JOBS:-4}" --target treadfire_app
# One library per layer, the highest first as the linker reads them.
LAYER_LIBS=()
for layer in app screens battle vehicles online ui sdk core engine; do
    LAYER_LIBS+=("$BUILD/libtreadfire_$layer.a")
done

SOURCES=(fuzz/save_file_fuzzer.cpp src/core/save_json.cpp src/core/save_dictionary.cpp
         src/core/tank_prefs.cpp src/core/save_file_system.cpp src/core/extensions.cpp
         src/engine/unicode.cpp)
mkdir -p "$OUT/obj" "$OUT/corpus"
OBJECTS=()
for src in "${SOURCES[@]}"; do
    obj="$OUT/obj/$(basename "$src").o"
    clang++ -std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address -I "$ROOT/src" \
        -DTREADFIRE_SOURCE_DIR="\"$ROOT\"" $(pkg-config --cflags fmt libutf8proc sdl2) \
        -c "$ROOT/$src" -o "$obj"
    OBJECTS+=("$obj")
done
clang++ -fsanitize=fuzzer,address "${OBJECTS[@]}" "${LAYER_LIBS[@]}" \
    $(pkg-config --libs sdl2 SDL2_image SDL2_ttf SDL2_mixer box2d fontconfig libcurl libutf8proc fmt) \
    -lpthread -o "$OUT/save_file_fuzzer"

cp -n "$ROOT"/fuzz/corpus/* "$OUT/corpus/" 2>/dev/null || true
if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
cd "$OUT"
./save_file_fuzzer -rss_limit_mb=4096 "$@" corpus
