#pragma once
// A number label: shows `format` with {0} = the current count and {1} = the
// maximum, and can be advanced by a delta as flying icons land.
#include <string>

#include "engine/object.h"

namespace engine {
class Label;
}

namespace game {

class CountText : public engine::Component {
  public:
    CountText() = default;
    explicit CountText(std::string fmt) : format(std::move(fmt)) {}

    std::string format = "{0}";

    void Init(int count, int maxCount);
    // Adds `tickSize` (may be negative); before any Init it counts from 0.
    void Tick(int tickSize);

    int currentCount() const { return currentCount_; }
    int maxCount() const { return maxCount_; }
    // `format` with its two places filled (by hand: a stray brace is kept as is).
    static std::string Format(const std::string& format, int count, int maxCount);

  private:
    void Show();
    engine::Ref<engine::Label> text_;
    int currentCount_ = 0;
    int maxCount_ = 0;
};

}  // namespace game
