/*
 * Lays text out into lines of font runs, renders them white into one surface and draws that as a
 * tinted quad. DoLayout does the measuring and wrapping for both Text::Measure and
 * TextTexture::Build, so measured and drawn text break alike. TextTexture rebuilds lazily: Set
 * marks it dirty, and the next texture() or size() call does the work. Text::Draw with a plain
 * string keeps such textures in a map shared by the whole program, keyed by content and layout,
 * and drops entries left undrawn.
 */
#include "engine/render/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/time.h"
#include "engine/unicode.h"

namespace engine {
namespace {

// Render clamps both sides of its surface to this, and the blits clip whatever lies beyond.
constexpr int kMaxTextureSide = 4096;

// Both ends of each range count. U+4E2D falls in the first range and may end a line anywhere,
// while Hangul syllables from U+AC00 lie outside them all and wrap at blanks like Latin words.
bool BreaksAnywhere(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// A stretch of one line drawn with one font.
struct Run {
    TTF_Font* font;
    std::string utf8;
    int width;
};

struct Line {
    std::vector<Run> runs;
    int width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0, lineHeight = 0, ascent = 0;
};

// Splits one line of code points into font runs.
Line MakeLine(std::u32string_view cps, int size, FontStyle style) {
    Line line;
    size_t i = 0;
    while (i < cps.size()) {
        // A run grows while the next code point resolves to the same font, so a line in one font
        // costs a single run.
        TTF_Font* f = Fonts::For(cps[i], size, style);
        size_t j = i + 1;
        while (j < cps.size() && Fonts::For(cps[j], size, style) == f) ++j;
        Run r{f, Unicode::Utf32ToUtf8(cps.substr(i, j - i)), 0};
        int w = 0, h = 0;
        // Without a font, or when measuring fails, the run stays in the line with width 0.
        if (f && TTF_SizeUTF8(f, r.utf8.c_str(), &w, &h) == 0) r.width = w;
        line.width += r.width;
        line.runs.push_back(std::move(r));
        i = j;
    }
    return line;
}

// Measures through MakeLine, so a width tested while wrapping equals the width of the line later
// stored, font changes included.
int Width(std::u32string_view cps, int size, FontStyle style) {
    return MakeLine(cps, size, style).width;
}

// Splits the text into paragraphs at line breaks, then wraps each one that is too wide. Without a
// main font the layout comes back with no lines and zero size.
Layout DoLayout(std::string_view text, int size, FontStyle style, int wrapWidth,
                float lineSpacing) {
    Layout out;
    TTF_Font* main = Fonts::Main(size, style);
    if (!main) return out;
    // A line skip of 30 at spacing 1.5 gives 45. The floor of 1 keeps lines advancing when the
    // spacing is zero or negative.
    out.lineHeight =
        std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(main) * lineSpacing)));
    out.ascent = TTF_FontAscent(main);
    // The taller ascent is used for every line, so glyphs of the fallback font do not start above
    // the line's top.
    if (TTF_Font* fb = Fonts::Fallback(size)) out.ascent = std::max(out.ascent, TTF_FontAscent(fb));
    std::u32string all = Unicode::Utf8ToUtf32(text);
    std::vector<std::u32string> paragraphs{{}};
    for (char32_t cp : all) {
        // Each break opens a new paragraph, so "a\n\nb" gives three, the middle one blank.
        // Carriage returns are dropped, which makes "\r\n" a single break, and a tab counts as one
        // blank.
        if (cp == U'\n')
            paragraphs.emplace_back();
        else if (cp != U'\r')
            paragraphs.back().push_back(cp == U'\t' ? U' ' : cp);
    }
    for (const auto& para : paragraphs) {
        if (wrapWidth <= 0 || Width(para, size, style) <= wrapWidth) {
            out.lines.push_back(MakeLine(para, size, style));
            continue;
        }
        // Greedy: take words (or single Chinese characters) while they fit.
        std::u32string current;
        size_t i = 0;
        while (i < para.size()) {
            size_t j = i;
            // A blank is a token of its own, so it can be dropped when the line breaks there.
            if (BreaksAnywhere(para[i]) || para[i] == U' ') {
                j = i + 1;
            } else {
                while (j < para.size() && para[j] != U' ' && !BreaksAnywhere(para[j])) ++j;
            }
            std::u32string token = para.substr(i, j - i);
            std::u32string tryLine = current + token;
            // An empty line takes any token, however wide, so the loop moves on. At 10 pixels a
            // character and a wrap width of 50, "ab cd ef" fills "ab cd" exactly; the next blank
            // would make 60, so that line is stored and "ef" starts the second.
            if (current.empty() || Width(tryLine, size, style) <= wrapWidth) {
                current = std::move(tryLine);
            } else {
                while (!current.empty() && current.back() == U' ') current.pop_back();
                out.lines.push_back(MakeLine(current, size, style));
                // The blank that caused the break is swallowed, so the next line does not start
                // indented.
                current = token == U" " ? std::u32string() : token;
            }
            // A single word wider than the line is cut where it overflows.
            while (Width(current, size, style) > wrapWidth && current.size() > 1) {
                // At least one character is cut off each time, so the loop ends even if that
                // character alone is too wide. With room for three, "abcdefg" stores "abc" and
                // "def" and leaves "g" in current, where following tokens can join it.
                size_t k = current.size() - 1;
                while (k > 1 &&
                       Width(std::u32string_view(current).substr(0, k), size, style) > wrapWidth)
                    --k;
                out.lines.push_back(
                    MakeLine(std::u32string_view(current).substr(0, k), size, style));
                current.erase(0, k);
            }
            i = j;
        }
        while (!current.empty() && current.back() == U' ') current.pop_back();
        out.lines.push_back(MakeLine(current, size, style));
    }
    for (const auto& l : out.lines) out.width = std::max(out.width, l.width);
    out.height = static_cast<int>(out.lines.size()) * out.lineHeight;
    return out;
}

// Draws the layout onto a clear surface, line by line and run by run. The caller owns the result,
// which is null when the surface cannot be created.
SurfacePtr Render(const Layout& layout, int horizontal) {
    // An empty or zero-sized layout still gets a surface of one pixel.
    int w = std::clamp(layout.width, 1, kMaxTextureSide);
    int h = std::clamp(layout.height, 1, kMaxTextureSide);
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    SDL_FillRect(surface.get(), nullptr, 0);
    const SDL_Color white{255, 255, 255, 255};
    int y = 0;
    for (const auto& line : layout.lines) {
        // For a surface 200 wide and a line of 120, x starts at 0, 40 or 80 for left, centre and
        // right.
        int x = horizontal == 0 ? 0 : (horizontal == 1 ? (w - line.width) / 2 : w - line.width);
        for (const auto& run : line.runs) {
            if (!run.font || run.utf8.empty()) continue;
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white));
            // With a layout ascent of 30, a font whose own ascent is 24 is placed 6 pixels down,
            // which lines up the baselines.
            if (glyphs) {
                // Runs in different fonts share the line's baseline.
                SDL_Rect dst{x, y + layout.ascent - TTF_FontAscent(run.font), glyphs->w, glyphs->h};
                // Blending keeps the clear parts of one run from wiping out glyphs already drawn
                // where their boxes overlap.
                SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(glyphs.get(), nullptr, surface.get(), &dst);
            }
            x += run.width;
        }
        y += layout.lineHeight;
    }
    return surface;
}

// Reduces an anchor to 0 left, 1 centre or 2 right, the only part of it that changes the rendered
// pixels.
int Horizontal(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 1;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 2;
        default:
            return 0;
    }
}

int Vertical(TextAnchor a) {  // 0 top, 1 middle, 2 bottom
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return 1;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return 2;
        default:
            return 0;
    }
}

// The frame of the last draw decides when Text::Draw evicts the entry.
struct CacheEntry {
    TextTexture text;
    int lastFrame = 0;
};
using CacheKey = std::tuple<std::string, int, int, int, int, float>;
// Looked up by a view of the text, so a text already drawn costs no copy.
using CacheProbe = std::tuple<std::string_view, int, int, int, int, float>;
std::map<CacheKey, CacheEntry, std::less<>>& Cache() {
    static std::map<CacheKey, CacheEntry, std::less<>> cache;
    return cache;
}
// Holds the frame of the last eviction pass; -1 lets frame 0 sweep too.
int lastSweep = -1;

}  // namespace

void TextTexture::Set(std::string_view text, int fontSize, FontStyle style, int wrapWidth,
                      TextAnchor alignment, float lineSpacing) {
    int h = Horizontal(alignment);
    // Only the horizontal part of the anchor is compared, so going from UpperLeft to LowerLeft
    // keeps the texture.
    if (text == text_ && fontSize == fontSize_ && style == style_ && wrapWidth == wrapWidth_ &&
        h == horizontal_ && lineSpacing == lineSpacing_)
        return;
    text_ = std::string(text);
    fontSize_ = fontSize;
    style_ = style;
    wrapWidth_ = wrapWidth;
    horizontal_ = h;
    lineSpacing_ = lineSpacing;
    dirty_ = true;
}

void TextTexture::Build() {
    // Cleared before any early return, so a build that fails is not tried again on each use, but
    // waits for Set to change something.
    dirty_ = false;
    ++builds_;
    size_ = {};
    if (text_.empty()) {
        texture_.reset();
        return;
    }
    Layout layout = DoLayout(text_, fontSize_, style_, wrapWidth_, lineSpacing_);
    size_ = {static_cast<float>(layout.width), static_cast<float>(layout.height)};
    if (layout.lines.empty() || layout.width <= 0) {
        texture_.reset();
        return;
    }
    SurfacePtr s = Render(layout, horizontal_);
    if (!s) {
        texture_.reset();
        return;
    }
    // With an unchanged size the Texture object stays the same, so others holding it see the new
    // pixels; otherwise a new object replaces it.
    if (texture_ && texture_->width() == s->w && texture_->height() == s->h)
        texture_->SetSurface(std::move(s));
    else
        texture_ = Texture::FromSurface(std::move(s), "text");
}

// The reference is to the member itself, so a later rebuild can change what it points to; copy the
// pointer to keep this one.
const std::shared_ptr<Texture>& TextTexture::texture() {
    if (dirty_) Build();
    return texture_;
}

Vector2 TextTexture::size() {
    if (dirty_) Build();
    return size_;
}

// Runs the whole layout on each call and caches nothing. The wrap width is truncated to whole
// pixels, so 99.9 wraps at 99.
Vector2 Text::Measure(std::string_view text, int fontSize, FontStyle style, float wrapWidth,
                      float lineSpacing) {
    if (text.empty()) return {};
    Layout l = DoLayout(text, fontSize, style, static_cast<int>(wrapWidth), lineSpacing);
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

float Text::WidestWord(std::string_view text, int fontSize, FontStyle style) {
    float widest = 0;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) widest = std::max(widest, Measure(word, fontSize, style).x);
        word.clear();
    };
    for (char32_t cp : Unicode::Utf8ToUtf32(text)) {
        if (cp == U' ' || cp == U'\n' || cp == U'\t' || BreaksAnywhere(cp)) {
            flush();
            continue;
        }
        Unicode::AppendUtf8(word, cp);
    }
    // The last word has no separator after it, so it is measured here.
    flush();
    return widest;
}

// In a rect at x 10 and 200 wide, text 50 wide lands at 10, 85 or 160. A box larger than the rect
// sticks out on the side away from its anchor, or on both sides when centred.
Rect Text::Place(Vector2 size, Rect r, TextAnchor a) {
    int h = Horizontal(a), v = Vertical(a);
    float x = h == 0 ? r.x : (h == 1 ? r.x + (r.width - size.x) * 0.5f : r.x + r.width - size.x);
    // Screen space runs up: the top of the rect is y + height.
    float y = v == 0 ? r.y + r.height - size.y : (v == 1 ? r.y + (r.height - size.y) * 0.5f : r.y);
    return {std::round(x), std::round(y), size.x, size.y};
}

void Text::Draw(TextTexture& text, Rect rect, TextAnchor alignment, Color color) {
    const Color corners[4] = {Color::white(), Color::white(), Color::white(), Color::white()};
    Draw(text, rect, alignment, color, corners);
}

void Text::Draw(TextTexture& text, Rect rect, TextAnchor alignment, Color color,
                const Color corners[4]) {
    auto& tex = text.texture();
    if (!tex) return;
    // Taken from the texture rather than from size(), because Render may have clamped the surface;
    // the quad then matches the pixels that exist.
    Vector2 size{static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    Rect r = Place(size, rect, alignment);
    const Vector2 c[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Color col[4] = {corners[0] * color, corners[1] * color, corners[2] * color,
                          corners[3] * color};
    // Corners start at the bottom-left while image rows run downward, so v is 1 at the bottom.
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Graphics::DrawQuad(tex.get(), c, col, uv);
}

void Text::Draw(std::string_view text, Rect rect, const TextStyle& style) {
    if (text.empty() || !Graphics::drawing()) return;
    // Zero would mean no wrapping, so a rect narrower than a pixel still wraps at 1.
    int wrap = style.wrap ? std::max(1, static_cast<int>(rect.width)) : 0;
    int horizontal = Horizontal(style.alignment);
    auto& cache = Cache();
    // The colour is left out of the key: rendered text is white, so one entry serves every tint.
    CacheProbe probe{text, style.fontSize, static_cast<int>(style.fontStyle),
                     wrap, horizontal,     style.lineSpacing};
    int frame = Time::frameCount();
    auto it = cache.find(probe);
    if (it == cache.end()) {
        CacheKey key{std::string(text), style.fontSize,   static_cast<int>(style.fontStyle), wrap,
                     horizontal,        style.lineSpacing};
        it = cache.try_emplace(std::move(key)).first;
        it->second.text.Set(text, style.fontSize, style.fontStyle, wrap, style.alignment,
                            style.lineSpacing);
    }
    // Stamped before the sweep below, so the entry just drawn has age 0 and survives it.
    it->second.lastFrame = frame;
    Draw(it->second.text, rect, style.alignment, style.color);
    // Texts not drawn for a few seconds go; one look a frame finds them all.
    if (cache.size() > 64 && frame != lastSweep) {
        lastSweep = frame;
        for (auto i = cache.begin(); i != cache.end();) {
            // An entry last drawn on frame 100 is kept on frame 280 and goes on 281. With 64
            // entries or fewer nothing is dropped, whatever its age.
            if (frame - i->second.lastFrame > 180)
                i = cache.erase(i);
            else
                ++i;
        }
    }
}

void Text::ClearCache() {
    Cache().clear();
}

int Text::cacheSize() {
    return static_cast<int>(Cache().size());
}

}  // namespace engine
