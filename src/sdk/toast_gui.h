#pragma once
// The SDK's own toast: one line of text on a background, centred on the
// screen, for a given number of seconds of real time; a new toast replaces
// the one on screen. Its size follows the text: the first font size of
// FontSizeOptions whose text fits within the label width is taken.
//
// The toast is drawn by a ToastView (a canvas at kGuiDepth) over RectBg and
// RectLabel while IsPlaying; each toast is also written to the log.
#include <functional>
#include <string>

#include "engine/math_types.h"
#include "engine/object.h"
#include "sdk/toast_view.h"

namespace game {

class ToastGUI : public engine::Component {
  public:
    // Made on first use, under a lock, on a persistent object "ZELTO_TOAST_GUI".
    static ToastGUI* Instance();

    static constexpr int FontSizeOptions[] = {118, 102, 96, 80, 64, 48, 32, 24};
    static constexpr int kGuiDepth = 30000;
    static constexpr const char* kBackground = "ZeltoKilnTool/ZELTO_KILN_TOAST_BACKGROUND";

    // Shows `content` for `duration` seconds; answers the toast's id.
    int ShowToast(const std::string& content, float duration);

    // The rendered size of a text at a font size, in pixels. Without one
    // set, the UI font's; the estimate stands in where no font is at hand.
    using TextMeasurer = std::function<engine::Vector2(const std::string& text, int fontSize)>;
    static void SetTextMeasurer(TextMeasurer measurer);
    static engine::Vector2 EstimateTextSize(const std::string& text, int fontSize);

    void Update() override;

    int PopUpID = 0;
    bool IsPlaying = false;
    float PlayingTime = 0;
    float Duration = 0;
    std::string TxtContent;
    engine::Rect RectBg;
    engine::Rect RectLabel;
    int FontSize = FontSizeOptions[0];

    ToastView* view() const { return view_.get(); }

  private:
    void Layout();

    engine::Ref<ToastView> view_;
};

}  // namespace game
