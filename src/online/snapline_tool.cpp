/*
 * Requests a screen capture, waits for its file to appear and passes it to the current share
 * sheet. The wait is a coroutine, because the request returns before the picture is known to
 * exist. Both capture methods end in ShareWhenWritten, which looks the sheet up only when the file
 * is there. The desktop sheet copies the picture under a time-stamped name and reports the path.
 */
#include "online/snapline_tool.h"

#include <cstdlib>
#include <system_error>

#include "engine/datetime.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/render/render_system.h"
#include "engine/time.h"
#include "sdk/toast_gui.h"

namespace game {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// One slot shared by Sheet and SetSheet, created on first use.
std::unique_ptr<ShareSheet>& SheetSlot() {
    static std::unique_ptr<ShareSheet> sheet;
    return sheet;
}

// Pads to two digits: 7 gives "07" and 12 gives "12".
std::string Two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// True means only that the capture was requested; the file may come later or not at all.
bool RequestCapture(const fs::path& path) {
    engine::Engine* e = engine::Engine::TryCurrent();
    auto* render = e ? e->FindSystem<engine::RenderSystem>() : nullptr;
    if (!render) {
        Log::Warning("share: no drawing to capture");
        return false;
    }
    render->RequestCapture(path);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- desktop sheet

fs::path DesktopShareSheet::PicturesFolder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // A variable that is set but empty counts as unset; otherwise the folder would become a
    // relative path.
    if (pictures && *pictures) return fs::path(pictures) / "treadfire";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / "Pictures" / "treadfire";
    return {};
}

std::string DesktopShareSheet::TimestampedName(const std::string& name) {
    engine::DateTime now = engine::DateTime::Now();
    return std::to_string(now.Year()) + "-" + Two(now.Month()) + "-" + Two(now.Day()) + "_" +
           Two(now.Hour()) + "-" + Two(now.Minute()) + "-" + Two(now.Second()) + "_" + name;
}

void DesktopShareSheet::Share(const ShareRequest& request) {
    // Cleared first, so each early return below leaves it empty.
    lastSaved.clear();
    fs::path folder = PicturesFolder();
    if (folder.empty()) {
        Log::Warning("share: no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)");
        return;
    }
    // Read before the folder is created, so an unreadable picture leaves no new folder behind.
    auto data = engine::Files::Read(request.file);
    if (!data) {
        Log::Warningf("share: cannot read {}", request.file.string());
        return;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path target = folder / TimestampedName(request.file.filename().string());
    // Two shares within a second keep both pictures.
    for (int n = 2; fs::exists(target, ec); ++n)
        target =
            folder / TimestampedName(std::to_string(n) + "_" + request.file.filename().string());
    if (auto error = engine::Files::WriteAtomic(target, *data)) {
        Log::Warningf("share: cannot write {}: {}", target.string(), error.message());
        return;
    }
    lastSaved = target;
    Log::Infof("share: picture saved to {}", target.string());
    // A set callback replaces the toast rather than adding to it.
    if (tellPlayer) {
        tellPlayer(target);
        return;
    }
    engine::LocalizationParams params{{"PATH", target.string()}};
    ToastGUI::Instance()->ShowToast(engine::Localization::Get("ScreenshotSaved", params), 3.0f);
}

// ---------------------------------------------------------------- tool

fs::path SnaplineTool::ScreenshotPath() {
    return engine::Paths::DataDir() / ScreenshotName;
}

// The reference lasts only until the next SetSheet, which destroys the old sheet. After
// SetSheet(nullptr) the next call makes a desktop sheet again.
ShareSheet& SnaplineTool::Sheet() {
    auto& sheet = SheetSlot();
    if (!sheet) sheet = std::make_unique<DesktopShareSheet>();
    return *sheet;
}

void SnaplineTool::SetSheet(std::unique_ptr<ShareSheet> sheet) {
    SheetSlot() = std::move(sheet);
}

void SnaplineTool::ShareScreenshotWithText(std::string text, std::function<void()> after) {
    fs::path path = ScreenshotPath();
    std::error_code ec;
    // An old picture would be shared at once in place of the new one.
    if (fs::exists(path, ec)) fs::remove(path, ec);
    // Must follow the removal: from here on, a file at this path is taken as the new capture.
    // Returning here also means that `after` does not run.
    if (!RequestCapture(path)) return;
    ShareRequest request;
    request.body = std::move(text);
    request.file = path;
    request.mimeType = "image/png";
    request.showChooser = true;
    StartCoroutine(ShareWhenWritten(path, std::move(request), std::move(after)));
}

void SnaplineTool::Screenshot() {
    engine::DateTime now = engine::DateTime::Now();
    // The time in the name without ':', which some file systems refuse.
    std::string name = Two(now.Day()) + "-" + Two(now.Month()) + "-" + std::to_string(now.Year()) +
                       "_" + Two(now.Hour()) + "-" + Two(now.Minute()) + "-" + Two(now.Second()) +
                       "_" + ScreenshotName;
    // The stamped name keeps earlier captures beside the new one until Clear_SavedScreenShots
    // removes them.
    fs::path path = engine::Paths::DataDir() / name;
    if (!RequestCapture(path)) return;
    ShareRequest request;
    request.body = "Test text";
    request.file = path;
    request.subject = "Test subject.";
    request.mimeType = "image/png";
    request.showChooser = true;
    request.chooserTitle = "Select sharing app";
    StartCoroutine(ShareWhenWritten(path, std::move(request), nullptr));
}

void SnaplineTool::Clear_SavedScreenShots() {
    std::error_code ec;
    // If the folder cannot be opened, the error code makes this an empty range and nothing is
    // deleted.
    for (const auto& entry : fs::directory_iterator(engine::Paths::DataDir(), ec)) {
        // Regular files only, and never through a link.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        // The comparison is case-sensitive: a file ending in ".PNG" stays.
        if (entry.path().extension() != ".png") continue;
        fs::remove(entry.path(), ec);
    }
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's locals would dangle.
engine::Routine SnaplineTool::ShareWhenWritten(fs::path path, ShareRequest request,
                                               std::function<void()> after) {
    // Real time, so a paused game still shares; and a capture that never
    // comes ends the wait.
    const float start = engine::Time::realtimeSinceStartup();
    std::error_code ec;
    while (!fs::exists(path, ec)) {
        // With 5 s of waiting and 0.05 s between checks, the file is looked for about 100 times at
        // most.
        if (engine::Time::realtimeSinceStartup() - start >= kCaptureWaitSeconds) {
            Log::Warningf("share: no picture after {} s; nothing shared", kCaptureWaitSeconds);
            // A timeout skips both the share and `after`.
            co_return;
        }
        co_await engine::WaitForSecondsRealtime(kPollSeconds);
    }
    Sheet().Share(request);
    // Runs once Share returns, even if the sheet could not save the picture, since Share reports
    // no result.
    if (after) after();
}

}  // namespace game
