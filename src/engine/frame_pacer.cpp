/*
 * Keeps one deadline that each Next call moves a period on, or resets to now when badly late.
 */
#include "engine/frame_pacer.h"

#include <algorithm>

namespace engine {

FramePacer::FramePacer(double hz) : period_(1.0 / (hz > 0 ? hz : 60.0)) {}

double FramePacer::Next(double now) {
    if (deadline_ < 0) deadline_ = now;
    deadline_ += period_;
    if (deadline_ < now - period_) deadline_ = now;
    return std::max(0.0, deadline_ - now);
}

}  // namespace engine
