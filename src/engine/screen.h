#pragma once
// Facts about the display and the device, and the system clipboard.
#include <string>
#include <string_view>

namespace engine {

// The drawable size in pixels. 1280 x 720 until the window layer reports the
// real size (headless runs keep it).
class Screen {
  public:
    static int width();
    static int height();
    // Called by the window layer on creation and resize; sizes below 1 are ignored.
    static void SetSize(int width, int height);
};

class Device {
  public:
    // The device model identifier; always "desktop" here.
    static std::string Model();
};

// The system clipboard while SDL's video is up; an in-process buffer otherwise
// (headless runs and tests), so copy and paste still pair up.
class Clipboard {
  public:
    static void SetText(std::string_view text);
    static std::string GetText();
};

}  // namespace engine
