#pragma once
// Facts about the running application and the device it runs on.
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
    Android,
    IPhonePlayer,
    WebGLPlayer,
    LinuxEditor
};

class Application {
  public:
    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
    static bool isMobilePlatform() { return false; }
    static std::string version();
    static std::string identifier();
    // Opens a link in the desktop's browser; answers whether it was handed on.
    static bool OpenURL(std::string_view url);
    // Ends the main loop after this frame.
    static void Quit();
};

}  // namespace engine
