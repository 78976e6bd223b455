#pragma once
// Captures the screen to "screenshot.png" in the persistent data folder and
// hands the file, with a text, to the device's share sheet. The desktop has
// no share sheet: its stand-in keeps a copy in the user's pictures folder
// and tells the player where it went.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

namespace game {

// What a share sheet is asked to share.
struct ShareRequest {
    std::string body;
    std::filesystem::path file;
    std::string link;
    std::string subject;
    std::string mimeType;
    bool showChooser = true;
    std::string chooserTitle;
};

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual void Share(const ShareRequest& request) = 0;
};

// The desktop's share sheet: copies the picture (whole, or not at all) to
// the pictures folder under "treadfire/" and tells the player the path.
class DesktopShareSheet final : public ShareSheet {
  public:
    void Share(const ShareRequest& request) override;

    // $XDG_PICTURES_DIR, else ~/Pictures, then "treadfire"; empty when
    // neither is known.
    static std::filesystem::path PicturesFolder();
    // A name for the local time that every file system takes (no ':').
    static std::string TimestampedName(const std::string& name);
    // Shows the saved path to the player; the toast, unless replaced (tests).
    static inline std::function<void(const std::filesystem::path&)> tellPlayer;
    // Where the last share went (empty when it failed).
    static inline std::filesystem::path lastSaved;
};

class SnaplineTool : public engine::Component {
  public:
    static constexpr const char* ScreenshotName = "screenshot.png";
    // The wait for a capture gives up after this much real time.
    static constexpr float kCaptureWaitSeconds = 5.0f;
    static constexpr float kPollSeconds = 0.05f;

    // Shares a fresh screenshot with `text`, then runs `after` (if given).
    void ShareScreenshotWithText(std::string text, std::function<void()> after = nullptr);
    // Captures and shares with fixed texts (for controls; nothing calls it).
    void Screenshot();
    // Deletes the regular "*.png" files directly in the persistent data folder.
    static void Clear_SavedScreenShots();

    static std::filesystem::path ScreenshotPath();
    // The share sheet in use: the desktop one unless replaced.
    static ShareSheet& Sheet();
    static void SetSheet(std::unique_ptr<ShareSheet> sheet);

  private:
    engine::Routine ShareWhenWritten(std::filesystem::path path, ShareRequest request,
                                     std::function<void()> after);
};

}  // namespace game
