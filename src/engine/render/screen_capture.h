#pragma once
// Screenshots: the picture of the current frame written as PNG once its
// drawing is done (before it is shown). Headless runs draw that one frame
// into an offscreen surface so the file is still written.
#include <filesystem>

namespace engine {

class ScreenCapture {
  public:
    // Asks for the current frame (or the next, when called after drawing).
    static void CaptureScreenshot(const std::filesystem::path& path);
};

}  // namespace engine
