/*
 * Shows one timed toast at a time. ShowToast stores the text, lays it out with the current
 * measurer, and then gives the font size and rectangles to a ToastView created for the first
 * toast. Update adds up unscaled time and hides the view once the duration is exceeded.
 */
#include "sdk/toast_gui.h"

#include <algorithm>
#include <mutex>

#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace game {
namespace {

// Recursive, so the same thread can enter Instance again while the object is still being created.
std::recursive_mutex& Lock() {
    static std::recursive_mutex m;
    return m;
}

engine::Ref<ToastGUI>& Current() {
    static engine::Ref<ToastGUI> instance;
    return instance;
}

ToastGUI::TextMeasurer& Measurer() {
    static ToastGUI::TextMeasurer m;
    return m;
}

// Code points of a UTF-8 text, roughly: continuation bytes are skipped.
template <class F>
void ForEachCodePoint(const std::string& s, F f) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xE4 is below 0xF0, so three bytes are read and its low
        // four bits start the code point. The bound on i + k keeps a text cut in mid-character
        // from being read past its end.
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = c < 0x80 ? c : c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        f(cp);
        i += static_cast<size_t>(len);
    }
}

engine::Vector2 MeasureWithFont(const std::string& text, int fontSize) {
    engine::Vector2 size = ToastView::Measure(text, fontSize);
    if (size.x <= 0 && !text.empty()) return ToastGUI::EstimateTextSize(text, fontSize);
    return size;
}

}  // namespace

ToastGUI* ToastGUI::Instance() {
    std::lock_guard lock(Lock());
    if (!Current()) {
        auto* obj = engine::GameObject::Create("ZELTO_TOAST_GUI");
        engine::GameObject::DontDestroyOnLoad(obj);
        Current() = obj->AddComponent<ToastGUI>();
    }
    return Current().get();
}

void ToastGUI::SetTextMeasurer(TextMeasurer measurer) {
    Measurer() = std::move(measurer);
}

engine::Vector2 ToastGUI::EstimateTextSize(const std::string& text, int fontSize) {
    // Wide (CJK and the like) glyphs take a full em, others a little over half.
    float line = 0, widest = 0;
    int lines = 1;
    ForEachCodePoint(text, [&](uint32_t cp) {
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            return;
        }
        // At font size 100, a Latin letter and a CJK character give 55 + 100 = 155.
        line += fontSize * (cp >= 0x1100 ? 1.0f : 0.55f);
    });
    // The last line has no newline after it, so it is compared here.
    widest = std::max(widest, line);
    return {widest, 1.2f * fontSize * lines};
}

int ToastGUI::ShowToast(const std::string& content, float duration) {
    TxtContent = content;
    Layout();
    IsPlaying = true;
    PlayingTime = 0;
    Duration = duration;
    ++PopUpID;
    if (!view_) view_ = ToastView::Create(gameObject(), kGuiDepth);
    view_->Show(TxtContent, FontSize, RectBg, RectLabel);
    engine::Log::Info("[ZELTO_TOAST] " + content);
    return PopUpID;
}

void ToastGUI::Layout() {
    const float screenW = static_cast<float>(engine::Screen::width());
    const float screenH = static_cast<float>(engine::Screen::height());
    RectBg = {0, 0, screenW, screenH};
    // A screen 1920 wide gives a background of 1536 and a text limit of 1228.8.
    RectBg.width = std::clamp(0.8f * screenW, 600.0f, 1920.0f);
    const float limit = 0.8f * RectBg.width;
    auto measure = Measurer() ? Measurer() : TextMeasurer(&MeasureWithFont);
    engine::Vector2 size{};
    // Sizes run from large to small, so the first fit is the largest. If none fits, the loop ends
    // with 24 and its measured size.
    for (int fontSize : FontSizeOptions) {
        FontSize = fontSize;
        size = measure(TxtContent, fontSize);
        if (size.x < limit) break;
    }
    RectBg.height = size.y + 44;
    RectBg.x = (screenW - RectBg.width) / 2;
    RectBg.y = (screenH - RectBg.height) / 2;
    RectLabel = {(screenW - size.x) / 2, (screenH - size.y) / 2, size.x, size.y};
}

void ToastGUI::Update() {
    if (!IsPlaying) return;
    PlayingTime += engine::Time::unscaledDeltaTime();
    if (PlayingTime > Duration) {
        IsPlaying = false;
        if (view_) view_->Hide();
    }
}

}  // namespace game
