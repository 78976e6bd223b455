#include "engine/ui/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/text_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/unicode.h"

namespace engine {

struct Text::Cache {
    Key key;                    // what the texture shows
    Key measuredKey;            // what `layout` was measured for
    detail::TextLayout layout;  // measured
    detail::TextLayout shown;   // drawn (truncated to the rectangle)
    TTF_Font* font = nullptr;
    std::shared_ptr<Texture> texture;
    float pixelsPerUnit = 1;  // canvas scale at rasterizing
    // Best fit's last answer, for the rectangle and text it was found for.
    int fitSize = 0;
    std::string fitText;
    Vector2 fitRect{};
    float fitScale = 0;
};

void Text::SetText(std::string_view text) {
    text_ = Unicode::SanitizeUtf8(text);
}

void Text::SetBestFitRange(int minSize, int maxSize) {
    minSize_ = std::max(1, minSize);
    maxSize_ = std::max(minSize_, maxSize);
}

Vector2 Text::PreferredSize() {
    float scale = 1;
    if (Canvas* c = canvas()) scale = c->scaleFactor();
    int px = std::max(1, int(std::lround(fontSize_ * scale)));
    auto* font = detail::FontCache::Get(text_, px, bold_);
    auto layout = detail::FontCache::Layout(font, text_, 0, lineSpacing_);
    return {layout.width / scale, layout.height / scale};
}

void Text::SetNativeSize() {
    if (auto* rt = rectTransform()) {
        rt->SetAnchorMax(rt->anchorMin());
        rt->SetSizeDelta(PreferredSize());
    }
}

void Text::Prepare(const UiDrawContext& ctx) {
    if (!cache_) cache_ = std::make_shared<Cache>();
    Cache& c = *cache_;
    const float scale = ctx.scaleFactor > 0 ? ctx.scaleFactor : 1;
    const Rect& r = ctx.rect;
    const int wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap
                         ? std::max(1, int(std::floor(r.width * scale)))
                         : 0;
    const float lineAlign = float(static_cast<int>(alignment_) % 3) * 0.5f;

    auto measure = [&](int units) {
        int px = std::max(1, int(std::lround(units * scale)));
        Key k{text_, px, wrap, lineSpacing_, lineAlign, bold_};
        if (!(k == c.measuredKey) || !c.font) {
            c.font = detail::FontCache::Get(text_, px, bold_);
            c.layout = detail::FontCache::Layout(c.font, text_, wrap, lineSpacing_);
            c.measuredKey = k;
        }
        return k;
    };

    int size = fontSize_;
    if (bestFit_) {
        Vector2 box{r.width, r.height};
        if (c.fitSize > 0 && c.fitText == text_ && c.fitRect == box && c.fitScale == scale) {
            size = c.fitSize;
        } else {
            // The largest size whose text fits, found by halving.
            int lo = minSize_, hi = maxSize_;
            size = minSize_;
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                measure(mid);
                bool fits = c.layout.height <= r.height * scale + 0.5f &&
                            c.layout.width <= r.width * scale + 0.5f;
                if (fits) {
                    size = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            c.fitSize = size;
            c.fitText = text_;
            c.fitRect = box;
            c.fitScale = scale;
        }
    }
    usedSize_ = size;
    Key key = measure(size);
    if (!c.texture || !(key == c.key)) {
        detail::TextLayout shown = c.layout;
        int n = int(shown.lines.size());
        if (verticalOverflow_ == VerticalWrapMode::Truncate && n > 1) {
            // Only whole lines that fit the rectangle are kept (at least one).
            int glyphHeight = shown.height - (n - 1) * shown.lineHeight;
            int room = int(std::floor(r.height * scale + 0.5f));
            while (n > 1 && (n - 1) * shown.lineHeight + glyphHeight > room) --n;
            shown.lines.resize(size_t(n));
            shown.height = (n - 1) * shown.lineHeight + glyphHeight;
            shown.width = 0;
            for (auto& l : shown.lines) shown.width = std::max(shown.width, l.width);
        }
        SurfacePtr surface = detail::FontCache::Rasterize(c.font, text_, shown, lineAlign);
        if (c.texture)
            c.texture->SetSurface(std::move(surface));
        else
            c.texture = Texture::FromSurface(std::move(surface), "text");
        c.key = key;
        c.shown = std::move(shown);
        c.pixelsPerUnit = scale;
        ++renderCount_;
    }
}

void Text::Draw(const UiDrawContext& ctx) {
    if (text_.empty() && caret_ < 0) return;
    Color base = DrawColor(ctx.alpha);
    if (base.a <= 0) return;
    Prepare(ctx);
    Cache& c = *cache_;
    if (!c.texture) return;
    const float k = 1.0f / c.pixelsPerUnit;  // pixels -> canvas units
    const Rect& r = ctx.rect;
    float w = c.texture->width() * k, h = c.texture->height() * k;
    if (c.shown.lines.empty() || text_.empty()) h = c.shown.lineHeight * k;
    int a = static_cast<int>(alignment_);
    float fx = float(a % 3) * 0.5f, fy = float(a / 3) * 0.5f;  // fy: 0 top .. 1 bottom
    float x = r.x + (r.width - w) * fx;
    float y = r.y + r.height - h - (r.height - h) * fy;  // lower edge of the text
    Rect quad{x, y, w, h};
    if (!text_.empty()) {
        Color colors[4] = {base, base, base, base};
        if (auto* g = gameObject()->GetComponent<VertexGradient>(); g && g->enabled()) {
            colors[0] = base * g->bottomLeft;
            colors[1] = base * g->bottomRight;
            colors[2] = base * g->topRight;
            colors[3] = base * g->topLeft;
        }
        ctx.Quad(c.texture.get(), quad, {0, 0, 1, 1}, colors);
    }
    if (caret_ >= 0) {
        // Find the caret's line and its offset in it.
        size_t byte = 0;
        for (int n = 0; byte < text_.size() && n < caret_;) {
            ++byte;
            while (byte < text_.size() && (static_cast<unsigned char>(text_[byte]) & 0xC0) == 0x80)
                ++byte;
            ++n;
        }
        size_t line = 0;
        while (line + 1 < c.shown.lines.size() && byte >= c.shown.lines[line + 1].begin) ++line;
        float cx = x, cy = y + h - c.shown.lineHeight * k * float(line + 1);
        if (line < c.shown.lines.size()) {
            const auto& L = c.shown.lines[line];
            float lineX = (c.shown.width - L.width) * fx;
            std::string_view s(text_);
            cx = x + (lineX + detail::FontCache::PrefixWidth(
                                  c.font, s.substr(L.begin, std::max(L.begin, byte) - L.begin))) *
                         k;
        }
        Color caretColor = base;
        const Color colors[4] = {caretColor, caretColor, caretColor, caretColor};
        ctx.Quad(nullptr, {cx, cy, std::max(1.0f, 2.0f * k), c.shown.lineHeight * k}, {0, 0, 1, 1},
                 colors);
    }
}

}  // namespace engine
