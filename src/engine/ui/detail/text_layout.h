#pragma once
// Text set in a font: line breaking, measuring and rasterizing into a white
// ARGB surface (coverage in alpha), for the Text component. Fonts are found
// through fontconfig: DejaVu Sans, and WenQuanYi Micro Hei for texts with
// characters DejaVu lacks. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_target.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::detail {

struct TextLine {
    size_t begin = 0, end = 0;  // bytes of the source text
    int width = 0;              // pixels
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;       // the widest line
    int height = 0;      // all lines
    int lineHeight = 0;  // from one line's top to the next's
    int ascent = 0;
};

class FontCache {
  public:
    // The font at a pixel size for this text: the bold or regular face, or
    // the fallback face when the text needs it. Null when no font exists.
    static TTF_Font* Get(std::string_view text, int pixelSize, bool bold);

    // Breaks `text` into lines no wider than `wrapWidth` (none when <= 0),
    // at spaces where possible, between any two characters of scripts
    // without spaces, and inside a word only when it alone is too wide.
    static TextLayout Layout(TTF_Font* font, std::string_view text, int wrapWidth,
                             float lineSpacing);
    // Draws the lines into a new surface, each line aligned left (0), centre
    // (0.5) or right (1) within the widest.
    static SurfacePtr Rasterize(TTF_Font* font, std::string_view text, const TextLayout& layout,
                                float lineAlign);
    // Width in pixels of text[0, bytes).
    static int PrefixWidth(TTF_Font* font, std::string_view text);
};

}  // namespace engine::detail
