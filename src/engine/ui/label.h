#pragma once
// A text label: plain UTF-8 text (never markup), set in the UI font at a size
// in canvas units, aligned in the element's rectangle and wrapped at its
// width, through the renderer's text layout (engine/render/text.h). Best fit
// picks the largest size between the min and max that fits the rectangle.
// The text is drawn in its colour; a VertexGradient beside it blends four
// corner colours over the whole text.
//
// The rasterized text is kept and drawn again until something that changes
// its look changes: the text, the size, the wrap width, the line spacing,
// the alignment of its lines, the weight, or the canvas's scale.
#include <string>
#include <string_view>

#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Label : public Graphic {
  public:
    Label() = default;
    explicit Label(std::string_view text) { SetText(text); }

    const std::string& text() const { return text_; }
    // Stored as well-formed UTF-8 (invalid bytes become U+FFFD).
    void SetText(std::string_view text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    bool bold() const { return bold_; }
    void SetBold(bool on) { bold_ = on; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s > 0.1f ? s : 0.1f; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
    // Truncate hides what lies outside the rectangle vertically.
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = m; }

    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on) { bestFit_ = on; }
    int resizeTextMinSize() const { return minSize_; }
    int resizeTextMaxSize() const { return maxSize_; }
    void SetBestFitRange(int minSize, int maxSize);

    // The caret of an input field: before the character at `index` (in
    // characters, on a one-line text), or none for -1.
    void SetCaret(int index) { caret_ = index; }
    int caret() const { return caret_; }

    // The size the text needs unwrapped at fontSize, in canvas units.
    Vector2 PreferredSize();
    // The size used at the last drawing (best fit's choice), canvas units.
    int fontSizeUsed() const { return usedSize_; }
    // How many times the text was rasterized (it is kept between frames).
    int renderCount() const { return texture_.builds(); }

    void SetNativeSize() override;
    void Draw(const UiDrawContext& ctx) override;

  private:
    int PixelSize(int units, float scale) const;
    FontStyle Style() const { return bold_ ? FontStyle::Bold : FontStyle::Normal; }
    void Prepare(const UiDrawContext& ctx, float& scale);

    std::string text_;
    int fontSize_ = 14;
    bool bold_ = false;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int minSize_ = 10, maxSize_ = 40;
    int caret_ = -1;
    int usedSize_ = 14;
    TextTexture texture_;
    // Best fit's last answer, for the text and rectangle it was found for.
    int fitSize_ = 0;
    std::string fitText_;
    Vector2 fitRect_{};
    float fitScale_ = 0;
    int fitMin_ = 0, fitMax_ = 0;
};

// Four corner colours blended over a label (multiplied with its colour).
class VertexGradient : public Component {
  public:
    Color topLeft = Color::white();
    Color topRight = Color::white();
    Color bottomLeft = Color::white();
    Color bottomRight = Color::white();
};

}  // namespace engine
