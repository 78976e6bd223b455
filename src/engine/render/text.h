#pragma once
// Text drawn from fonts: laid out into lines (explicit line breaks, and word
// wrapping to a width, with Chinese characters breaking anywhere), rendered
// white into a texture that is kept until the text or its layout changes, and
// drawn tinted into a screen rectangle. Text is always plain: nothing in it is
// read as markup.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math_types.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextStyle {
    int fontSize = 24;  // pixels
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wrap = true;  // break lines to the rect's width
    float lineSpacing = 1;
};

// Rendered text kept until it changes.
class TextTexture {
  public:
    // Changes what is shown; the texture is rebuilt on next use only when
    // something differs. `wrapWidth` 0 keeps lines unbroken.
    void Set(std::string_view text, int fontSize, FontStyle style = FontStyle::Normal,
             int wrapWidth = 0, TextAnchor alignment = TextAnchor::UpperLeft,
             float lineSpacing = 1);
    const std::string& text() const { return text_; }
    // White text on clear, or nullptr for empty text (or without fonts).
    const std::shared_ptr<Texture>& texture();
    // Size of the laid-out text in pixels.
    Vector2 size();
    // How many times the texture was built (tests).
    int builds() const { return builds_; }

  private:
    void Build();

    std::string text_;
    int fontSize_ = 24;
    FontStyle style_ = FontStyle::Normal;
    int wrapWidth_ = 0;
    int horizontal_ = 0;  // 0 left, 1 centre, 2 right
    float lineSpacing_ = 1;
    bool dirty_ = true;
    std::shared_ptr<Texture> texture_;
    Vector2 size_;
    int builds_ = 0;
};

class Text {
  public:
    // Size in pixels the text takes (wrapped to `wrapWidth` when above 0).
    static Vector2 Measure(std::string_view text, int fontSize, FontStyle style = FontStyle::Normal,
                           float wrapWidth = 0, float lineSpacing = 1);
    // Width in pixels of the widest stretch wrapping cannot break: a word
    // between blanks (Chinese characters each stand alone).
    static float WidestWord(std::string_view text, int fontSize,
                            FontStyle style = FontStyle::Normal);
    // Draws into a screen rectangle (Graphics' space), aligned and tinted.
    // Renderings are cached by content and dropped when unused for a while.
    static void Draw(std::string_view text, Rect rect, const TextStyle& style);
    // Draws a kept rendering.
    static void Draw(TextTexture& text, Rect rect, TextAnchor alignment, Color color);
    // With a colour per corner of the text's box (bottom-left, bottom-right,
    // top-right, top-left), each multiplied by `color`.
    static void Draw(TextTexture& text, Rect rect, TextAnchor alignment, Color color,
                     const Color corners[4]);
    // Where the text's box lands inside `rect` (screen space).
    static Rect Place(Vector2 size, Rect rect, TextAnchor alignment);
    // Drops the cache of Draw(text, ...) (tests).
    static void ClearCache();
    static int cacheSize();
};

}  // namespace engine
