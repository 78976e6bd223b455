/*
 * Turns a string into a white ARGB surface in three steps: Get picks one font for the whole text,
 * Layout breaks it into lines of byte ranges with pixel widths, and Rasterize draws those lines.
 * Face paths are looked up once and opened fonts are kept in a map by path and size, both in
 * function statics without locking. Layout and Rasterize must be given the same font and text,
 * because the layout holds only offsets and measurements.
 */
#include "engine/ui/detail/text_layout.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "engine/log.h"

namespace engine::detail {

namespace {

struct Faces {
    bool looked = false;
    std::string regular, bold, fallback;
};

// Answers the file of the closest font fontconfig has, which may be another family than the one
// asked for, or an empty path on failure.
std::string Match(const char* pattern) {
    std::string path;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return path;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern, so it is copied before the pattern is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

Faces& LookUp() {
    static Faces f;
    if (f.looked) return f;
    // Set before the work starts, so a failed start is neither retried nor logged again on later
    // calls.
    f.looked = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Warningf("text: the font library did not start ({})", TTF_GetError());
        return f;
    }
    if (FcInit()) {
        f.regular = Match("DejaVu Sans:style=Book");
        f.bold = Match("DejaVu Sans:style=Bold");
        f.fallback = Match("WenQuanYi Micro Hei");
    }
    // Fixed paths step in when fontconfig does not start or names no file; a missing bold face
    // falls back to the regular one.
    if (f.regular.empty()) f.regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (f.bold.empty()) f.bold = f.regular;
    if (f.fallback.empty()) f.fallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return f;
}

struct FontDeleter {
    void operator()(TTF_Font* f) const {
        if (f) TTF_CloseFont(f);
    }
};
// The map owns the fonts, so the raw pointers handed out must not be closed by callers.
std::map<std::tuple<std::string, int>, std::unique_ptr<TTF_Font, FontDeleter>>& Open() {
    static std::map<std::tuple<std::string, int>, std::unique_ptr<TTF_Font, FontDeleter>> fonts;
    return fonts;
}

TTF_Font* OpenFace(const std::string& path, int size) {
    auto key = std::make_tuple(path, size);
    auto& fonts = Open();
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        static bool told = false;
        if (!told) Log::Warningf("text: no font at {} ({})", path, TTF_GetError());
        told = true;
    }
    // A failed open is stored as null too, so a missing file is not tried again for each text.
    fonts.emplace(key, std::unique_ptr<TTF_Font, FontDeleter>(f));
    return f;
}

// Decodes one code point of well-formed UTF-8 at i, advancing i.
char32_t Next(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The lead byte's payload bits come first, then six from each following byte: C3 A9 gives 3,
    // then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += n;
    return cp;
}

// Scripts written without spaces break between any two characters.
bool BreaksAnywhere(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

int Width(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    // The view may end in the middle of a longer string, while SDL_ttf needs a terminating zero.
    std::string s(text);
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return w;
}

}  // namespace

// One character the primary face lacks moves the entire text to the fallback face, bold or not,
// since a layout is set in a single font.
TTF_Font* FontCache::Get(std::string_view text, int pixelSize, bool bold) {
    Faces& faces = LookUp();
    if (!TTF_WasInit()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    TTF_Font* primary = OpenFace(bold ? faces.bold : faces.regular, pixelSize);
    if (!primary) return nullptr;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = Next(text, i);
        if (cp < 0x80) continue;
        if (!TTF_GlyphIsProvided32(primary, cp)) {
            // Without a usable fallback the primary face is kept, and the missing characters are
            // left to it.
            if (TTF_Font* fb = OpenFace(faces.fallback, pixelSize)) return fb;
            break;
        }
    }
    return primary;
}

TextLayout FontCache::Layout(TTF_Font* font, std::string_view text, int wrapWidth,
                             float lineSpacing) {
    TextLayout out;
    if (!font) return out;
    out.ascent = TTF_FontAscent(font);
    // At least one pixel, so a zero or negative spacing cannot stack lines upwards.
    out.lineHeight = std::max(1, int(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    size_t paragraph = 0;
    // The bound includes text.size(), so an empty text yields one empty line, and "a\n" yields the
    // ranges [0, 1) and [2, 2).
    while (paragraph <= text.size()) {
        size_t stop = text.find('\n', paragraph);
        if (stop == std::string_view::npos) stop = text.size();
        // Greedy breaking inside one paragraph.
        size_t lineBegin = paragraph;
        size_t lastBreak = std::string_view::npos;  // a place the line may end
        size_t i = paragraph;
        while (i < stop) {
            size_t at = i;
            char32_t cp = Next(text, i);
            if (cp == ' ')
                lastBreak = at;
            else if (BreaksAnywhere(cp) && at > lineBegin)
                lastBreak = at;
            // Requiring at > lineBegin leaves at least one character on every wrapped line, so the
            // loop advances even when the wrap width is narrower than a glyph.
            if (wrapWidth > 0 && Width(font, text.substr(lineBegin, i - lineBegin)) > wrapWidth &&
                at > lineBegin) {
                // With room for four equal characters, "aa bb" overflows at byte 4; the break
                // noted at 2 ends the line there, and the next begins at 3, past the space. With
                // no break noted, the word is cut before the overflowing character.
                size_t end =
                    lastBreak != std::string_view::npos && lastBreak > lineBegin ? lastBreak : at;
                out.lines.push_back({lineBegin, end, 0});
                lineBegin = end;
                while (lineBegin < stop && text[lineBegin] == ' ') ++lineBegin;
                // Steps back to the new line's start, so characters already read past the break
                // are measured again as part of it.
                i = lineBegin;
                lastBreak = std::string_view::npos;
            }
        }
        out.lines.push_back({lineBegin, stop, 0});
        paragraph = stop + 1;
        if (stop == text.size()) break;
    }
    for (auto& line : out.lines) {
        // Trailing spaces take no room at a line's end.
        size_t end = line.end;
        while (end > line.begin && text[end - 1] == ' ') --end;
        line.width = Width(font, text.substr(line.begin, end - line.begin));
        out.width = std::max(out.width, line.width);
    }
    int n = int(out.lines.size());
    // The last line counts with the font's full height instead of the line step: three lines at
    // step 20 and font height 24 take 2 * 20 + 24 = 64.
    out.height = n > 0 ? (n - 1) * out.lineHeight + TTF_FontHeight(font) : 0;
    return out;
}

SurfacePtr FontCache::Rasterize(TTF_Font* font, std::string_view text, const TextLayout& layout,
                                float lineAlign) {
    // An empty layout still gets a 1x1 surface.
    int w = std::max(1, layout.width), h = std::max(1, layout.height);
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return surface;
    // Transparent white, not transparent black, so colour is the same everywhere and only alpha
    // carries the shape.
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
    if (!font) return surface;
    const SDL_Color white{255, 255, 255, 255};
    int y = 0;
    for (const auto& line : layout.lines) {
        // Trailing spaces are dropped as in Layout, so the drawn run matches line.width and right
        // or centre alignment holds.
        std::string s(text.substr(line.begin, line.end - line.begin));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (!s.empty()) {
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, s.c_str(), white));
            if (glyphs) {
                // Copies the glyphs' alpha as it is instead of blending it into the transparent
                // background.
                SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_NONE);
                SDL_Rect dst{int(std::lround((w - line.width) * lineAlign)), y, glyphs->w,
                             glyphs->h};
                SDL_BlitSurface(glyphs.get(), nullptr, surface.get(), &dst);
            }
        }
        // Advances for empty and unrendered lines too, so the lines below keep their places.
        y += layout.lineHeight;
    }
    return surface;
}

int FontCache::PrefixWidth(TTF_Font* font, std::string_view text) {
    return font ? Width(font, text) : 0;
}

}  // namespace engine::detail
