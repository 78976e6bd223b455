/*
 * Fills a count and a maximum into a text pattern and rewrites the label after every change.
 */
#include "ui/count_text.h"

#include "engine/ui/label.h"

namespace game {

std::string CountText::Format(const std::string& format, int count, int maxCount) {
    std::string out;
    out.reserve(format.size() + 8);
    for (size_t i = 0; i < format.size(); ++i) {
        // Needs two more characters, so a brace at the end is copied. "{0}/{1}" with 3 and 10
        // gives "3/10", while "{2}" stays as it is.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' &&
            (format[i + 1] == '0' || format[i + 1] == '1')) {
            out += std::to_string(format[i + 1] == '0' ? count : maxCount);
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

void CountText::Init(int count, int maxCount) {
    text_ = gameObject()->GetComponent<engine::Label>();
    currentCount_ = count;
    maxCount_ = maxCount;
    Show();
}

void CountText::Tick(int tickSize) {
    currentCount_ += tickSize;
    Show();
}

void CountText::Show() {
    // Tick may come before Init, so the label is looked up here too.
    if (!text_) text_ = gameObject()->GetComponent<engine::Label>();
    if (text_) text_->SetText(Format(format, currentCount_, maxCount_));
}

}  // namespace game
