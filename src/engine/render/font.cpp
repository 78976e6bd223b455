/*
 * Finds font files through fontconfig and opens them with SDL_ttf, caching one handle per kind and
 * clamped size. A request goes through Open, which starts the font engine if needed, looks in the
 * cache, and only then asks File for the path, itself searched for once per file. The state is
 * shared and has no locking, and the cache keeps the handles it gives out, so callers must not
 * close them.
 */
#include "engine/render/font.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>

#include "engine/log.h"

namespace engine {
namespace {

constexpr int kMinSize = 4, kMaxSize = 512;

struct FontFile {
    bool searched = false;
    std::string path;
    int index = 0;
};

struct State {
    bool ttfReady = false;
    FontFile main, bold, fallback;
    std::map<std::pair<int, int>, TTF_Font*> open;  // (kind, size)
    bool reported[4] = {false, false, false, false};
};

State& S() {
    static State s;
    return s;
}

bool EnsureTtf() {
    auto& s = S();
    if (s.ttfReady) return true;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Errorf("text: cannot start the font engine: {}", TTF_GetError());
        return false;
    }
    s.ttfReady = true;
    return true;
}

// Kinds: 0 main, 1 main bold, 2 fallback, 3 fallback emboldened (the
// Chinese font has no bold face of its own).
const FontFile& File(int kind) {
    auto& s = S();
    // The emboldened kind uses the fallback's file, so both share one search and one warning.
    if (kind == 3) kind = 2;
    FontFile& f = kind == 0 ? s.main : (kind == 1 ? s.bold : s.fallback);
    if (!f.searched) {
        // Set before the search, so a failed one is not repeated.
        f.searched = true;
        const char* pattern = kind == 0   ? "DejaVu Sans"
                              : kind == 1 ? "DejaVu Sans:bold"
                                          : "WenQuanYi Micro Hei";
        f.path = Fonts::FindFile(pattern, &f.index);
        if (f.path.empty()) Log::Warningf("text: no font found for \"{}\"", pattern);
    }
    return f;
}

TTF_Font* Open(int kind, int size) {
    if (!EnsureTtf()) return nullptr;
    // Clamped before the key is made, so sizes 1 and 4 share one handle.
    size = std::clamp(size, kMinSize, kMaxSize);
    auto& s = S();
    auto key = std::make_pair(kind, size);
    if (auto it = s.open.find(key); it != s.open.end()) return it->second;
    const FontFile& f = File(kind);
    TTF_Font* font = nullptr;
    if (!f.path.empty()) {
        font = TTF_OpenFontIndex(f.path.c_str(), size, f.index);
        if (!font && !s.reported[kind]) {
            s.reported[kind] = true;
            Log::Warningf("text: cannot open {}: {}", f.path, TTF_GetError());
        }
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The style belongs to the handle, which is why kind 3 has its own: sharing kind 2's would
    // embolden normal text too.
    if (font && kind == 3) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // A null is cached as well, so a font that failed to open is not tried again at this size.
    s.open[key] = font;
    return font;
}

}  // namespace

std::string Fonts::FindFile(const std::string& pattern, int* faceIndex) {
    if (!FcInit()) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return {};
    // Both substitutions have to come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied into path before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (faceIndex) *faceIndex = index;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

TTF_Font* Fonts::Main(int pixelSize, FontStyle style) {
    if (style == FontStyle::Bold)
        if (TTF_Font* f = Open(1, pixelSize)) return f;
    return Open(0, pixelSize);
}

TTF_Font* Fonts::Fallback(int pixelSize) {
    return Open(2, pixelSize);
}

TTF_Font* Fonts::For(char32_t cp, int pixelSize, FontStyle style) {
    TTF_Font* main = Main(pixelSize, style);
    // Below 0x2E80 the main font is taken without looking for the glyph, so the fallback is not
    // even opened.
    if (main && (cp < 0x2E80 || TTF_GlyphIsProvided32(main, cp))) return main;
    TTF_Font* fb = style == FontStyle::Bold ? Open(3, pixelSize) : Fallback(pixelSize);
    if (!fb && style == FontStyle::Bold) fb = Fallback(pixelSize);
    if (fb && TTF_GlyphIsProvided32(fb, cp)) return fb;
    return main ? main : fb;
}

bool Fonts::Available() {
    return Main(16) != nullptr;
}

}  // namespace engine
