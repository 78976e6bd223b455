#pragma once
// Paces frames to a refresh rate when nothing else does (no vsync): each
// frame is booked one period after the last, and a loop that fell far
// behind starts afresh instead of rushing a burst of frames to catch up.
namespace engine {

class FramePacer {
  public:
    // `hz` at or below 0 falls back to 60.
    explicit FramePacer(double hz);
    double period() const { return period_; }
    // Called when a frame is done, `now` in seconds on a steady clock;
    // answers the seconds to wait before the next frame starts.
    double Next(double now);

  private:
    double period_;
    double deadline_ = -1;
};

}  // namespace engine
