/*
 * Lays text out in screen pixels and draws the resulting texture as one quad measured in canvas
 * units. Draw first calls Prepare, which settles the scale, the wrap width and the font size and
 * brings the kept texture up to date; usedSize_ and the texture are read only after that.
 * Alignment then places the quad, truncation trims it, and the caret is drawn last, placed by the
 * measured width of the text before it.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/unicode.h"

namespace engine {

void Label::SetText(std::string_view text) {
    text_ = Unicode::SanitizeUtf8(text);
}

void Label::SetBestFitRange(int minSize, int maxSize) {
    minSize_ = std::max(1, minSize);
    // Limited by the minimum already stored, so the range is never reversed: (20, 5) becomes 20 to
    // 20.
    maxSize_ = std::max(minSize_, maxSize);
}

int Label::PixelSize(int units, float scale) const {
    return std::max(1, int(std::lround(float(units) * scale)));
}

Vector2 Label::PreferredSize() {
    float scale = 1;
    if (Canvas* c = canvas()) scale = c->scaleFactor();
    // Measured at the pixel size for the canvas's scale (14 units at scale 2 are 28 pixels), then
    // divided back into canvas units.
    Vector2 px = Text::Measure(text_, PixelSize(fontSize_, scale), Style(), 0, lineSpacing_);
    return {px.x / scale, px.y / scale};
}

void Label::SetNativeSize() {
    if (auto* rt = rectTransform()) {
        rt->SetAnchorMax(rt->anchorMin());
        rt->SetSizeDelta(PreferredSize());
    }
}

void Label::Prepare(const UiDrawContext& ctx, float& scale) {
    scale = ctx.scaleFactor > 0 ? ctx.scaleFactor : 1;
    const Rect& r = ctx.rect;
    // Zero stands for no wrapping, so a rectangle narrower than a pixel still has to pass 1.
    const int wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap
                         ? std::max(1, int(std::floor(r.width * scale)))
                         : 0;
    int size = fontSize_;
    if (bestFit_) {
        Vector2 box{r.width, r.height};
        if (fitSize_ > 0 && fitText_ == text_ && fitRect_ == box && fitScale_ == scale &&
            fitMin_ == minSize_ && fitMax_ == maxSize_) {
            size = fitSize_;
        } else {
            // The largest size whose laid-out text fits, found by halving.
            // Wrapping may move words to new lines but must not cut one.
            int lo = minSize_, hi = maxSize_;
            // Stays the answer when not even the smallest size fits.
            size = minSize_;
            while (lo <= hi) {
                // With a range of 10 to 40 the first try is 25; if it fits, 26 to 40 remains and
                // 33 is next.
                int mid = (lo + hi) / 2;
                const int px = PixelSize(mid, scale);
                Vector2 need = Text::Measure(text_, px, Style(), float(wrap), lineSpacing_);
                const bool wordsWhole =
                    wrap == 0 || Text::WidestWord(text_, px, Style()) <= r.width * scale + 0.5f;
                if (wordsWhole && need.x <= r.width * scale + 0.5f &&
                    need.y <= r.height * scale + 0.5f) {
                    size = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            fitSize_ = size;
            fitText_ = text_;
            fitRect_ = box;
            fitScale_ = scale;
            fitMin_ = minSize_;
            fitMax_ = maxSize_;
        }
    }
    usedSize_ = size;
    // A no-op when nothing changed: the kept texture is drawn again.
    texture_.Set(text_, PixelSize(size, scale), Style(), wrap, alignment_, lineSpacing_);
}

void Label::Draw(const UiDrawContext& ctx) {
    if (text_.empty() && caret_ < 0) return;
    Color base = DrawColor(ctx.alpha);
    if (base.a <= 0) return;
    float scale = 1;
    Prepare(ctx, scale);
    const float k = 1.0f / scale;  // pixels -> canvas units
    const Rect& r = ctx.rect;
    const int a = static_cast<int>(alignment_);
    // Counts on anchors numbered row by row from the upper left: 5 gives fx = 1 and fy = 0.5, the
    // middle of the right side.
    const float fx = float(a % 3) * 0.5f, fy = float(a / 3) * 0.5f;  // fy: 0 top .. 1 bottom
    const auto& tex = texture_.texture();
    float w = tex ? tex->width() * k : 0;
    // Without a texture, a height worked out from the font size stands in for the text's.
    float h = tex ? tex->height() * k : float(PixelSize(usedSize_, scale)) * lineSpacing_ * k;
    float x = r.x + (r.width - w) * fx;
    float y = r.y + r.height - h - (r.height - h) * fy;  // lower edge of the text
    if (tex) {
        Rect quad{x, y, w, h};
        Rect uv{0, 0, 1, 1};
        if (verticalOverflow_ == VerticalWrapMode::Truncate && h > r.height && h > 0) {
            // What sticks out above or below the rectangle is cut off.
            float top = std::min(y + h, r.y + r.height), bottom = std::max(y, r.y);
            // A text 50 high centred on a rectangle from 0 to 30 spans -10 to 40. Then top = 30
            // and bottom = 0, so uv.y = 10 / 50 = 0.2 and uv.height = 30 / 50 = 0.6.
            uv.y = (y + h - top) / h;
            uv.height = std::max(0.0f, top - bottom) / h;
            quad.y = bottom;
            quad.height = std::max(0.0f, top - bottom);
        }
        Color colors[4] = {base, base, base, base};
        if (auto* g = gameObject()->GetComponent<VertexGradient>(); g && g->enabled()) {
            // The order is the one Quad expects, counter-clockwise from the lower left.
            colors[0] = base * g->bottomLeft;
            colors[1] = base * g->bottomRight;
            colors[2] = base * g->topRight;
            colors[3] = base * g->topLeft;
        }
        if (quad.height > 0) ctx.Quad(tex.get(), quad, uv, colors);
    }
    if (caret_ >= 0) {
        size_t byte = 0;
        for (int n = 0; byte < text_.size() && n < caret_; ++n) {
            ++byte;
            // Skips the continuation bytes, so each round passes one whole character. A caret
            // beyond the end stops at the end of the text.
            while (byte < text_.size() && (static_cast<unsigned char>(text_[byte]) & 0xC0) == 0x80)
                ++byte;
        }
        float before = Text::Measure(std::string_view(text_).substr(0, byte),
                                     PixelSize(usedSize_, scale), Style(), 0, lineSpacing_)
                           .x;
        float lineH = float(PixelSize(usedSize_, scale)) * 1.2f * k;
        float cy = tex ? y + h - lineH : r.y + (r.height - lineH) * (1 - fy);
        const Color colors[4] = {base, base, base, base};
        // The caret is two pixels wide but at least one canvas unit: at scale 4, 2 * 0.25 = 0.5 is
        // raised to 1.
        ctx.Quad(nullptr, {x + before * k, cy, std::max(1.0f, 2.0f * k), lineH}, {0, 0, 1, 1},
                 colors);
    }
}

}  // namespace engine
