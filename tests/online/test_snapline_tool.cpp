// Screenshot sharing: a fresh capture (never an old file), shared once it is
// whole, on real time, and a wait that ends; on the desktop the picture is
// kept in the pictures folder under treadfire/.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/render/render_system.h"
#include "engine/time.h"
#include "online/snapline_tool.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using game::DesktopShareSheet;
using game::ShareRequest;
using game::SnaplineTool;

// Records requests in place of a real share sheet. SnaplineTool takes over the sheet itself, so
// the records go to a vector the fixture owns, which must outlive the sheet.
class RecordingSheet : public game::ShareSheet {
  public:
    explicit RecordingSheet(std::vector<ShareRequest>* out) : out_(out) {}
    void Share(const ShareRequest& r) override { out_->push_back(r); }

  private:
    std::vector<ShareRequest>* out_;
};

// Sets an environment variable, or unsets it when the value is null, and puts the earlier state
// back at the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not stay valid once the
        // variable changes. An empty old_ means the variable was not set, which differs from being
        // set to empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The temporary stream closes at the end of the statement, so the file is complete on return.
// Existing content is replaced.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class ShareTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string error;
        // This size is what the saved picture is later checked against.
        ASSERT_TRUE(eng().GetSystem<engine::RenderSystem>().UseOffscreenTarget(320, 180, &error))
            << error;
        SnaplineTool::SetSheet(std::make_unique<RecordingSheet>(&shared));
        tool = engine::GameObject::Create("Share")->AddComponent<SnaplineTool>();
    }
    // The sheet, the callback and the time scale are static state that would leak into the next
    // test. The callback may also hold a reference to a test's local vector.
    void TearDown() override {
        SnaplineTool::SetSheet(nullptr);
        DesktopShareSheet::tellPlayer = nullptr;
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }

    std::vector<ShareRequest> shared;
    SnaplineTool* tool = nullptr;
    testsupport::TempDir pictures;
};

// Deleting the old file happens within the call, while the capture and the sharing need later
// frames; hence the checks before and after Frames.
TEST_F(ShareTest, AnOldPictureIsDeletedAndTheNewOneSharedWhole) {
    const fs::path path = SnaplineTool::ScreenshotPath();
    Write(path, "an old picture");
    int after = 0;
    tool->ShareScreenshotWithText("My place", [&] { ++after; });
    EXPECT_FALSE(fs::exists(path)) << "the old file is gone before the capture";
    EXPECT_TRUE(shared.empty());
    Frames(10);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(after, 1);
    const ShareRequest& r = shared[0];
    EXPECT_EQ(r.body, "My place");
    EXPECT_EQ(r.file, path);
    EXPECT_EQ(r.mimeType, "image/png");
    EXPECT_TRUE(r.link.empty());
    EXPECT_TRUE(r.subject.empty());
    EXPECT_TRUE(r.chooserTitle.empty());
    EXPECT_TRUE(r.showChooser);
    // Decoding the file shows more than its existence would: a half-written picture should fail to
    // load or have the wrong size.
    SDL_Surface* picture = IMG_Load(path.string().c_str());
    ASSERT_NE(picture, nullptr) << "a whole PNG: " << IMG_GetError();
    EXPECT_EQ(picture->w, 320);
    EXPECT_EQ(picture->h, 180);
    SDL_FreeSurface(picture);
    Frames(30);
    EXPECT_EQ(shared.size(), 1u) << "shared once";
}

TEST_F(ShareTest, APausedGameStillShares) {
    // Scaled time stands still at zero, so a wait measured with it would never move on.
    engine::Time::SetTimeScale(0);
    tool->ShareScreenshotWithText("paused");
    Frames(10);
    EXPECT_EQ(shared.size(), 1u);
}

TEST_F(ShareTest, ACaptureThatNeverComesEndsTheWaitAndSharesNothing) {
    // A data folder that is a file: the picture cannot be written.
    Write(dataDir() / "missing", "not a folder");
    engine::Paths::SetDataDir(dataDir() / "missing");
    int after = 0;
    tool->ShareScreenshotWithText("never", [&] { ++after; });
    Frames(400);  // more than six seconds
    // The path becomes writable and a file turns up there after the wait has ended. It must not be
    // taken for the capture, and the callback must stay uncalled.
    fs::remove(dataDir() / "missing");
    fs::create_directories(dataDir() / "missing");
    Write(SnaplineTool::ScreenshotPath(), "late");
    Frames(20);
    EXPECT_TRUE(shared.empty());
    EXPECT_EQ(after, 0);
}

TEST_F(ShareTest, TheDesktopKeepsACopyInThePicturesFolder) {
    ScopedEnv xdg("XDG_PICTURES_DIR", pictures.path().c_str());
    SnaplineTool::SetSheet(nullptr);  // the desktop's own sheet
    std::vector<fs::path> told;
    // Captures told by reference; TearDown clears the callback, and no frame runs between the end
    // of the test body and that.
    DesktopShareSheet::tellPlayer = [&](const fs::path& p) { told.push_back(p); };
    tool->ShareScreenshotWithText("kept");
    Frames(10);
    ASSERT_EQ(told.size(), 1u);
    const fs::path saved = told[0];
    EXPECT_EQ(saved.parent_path(), pictures.path() / "treadfire");
    const std::string name = saved.filename().string();
    EXPECT_EQ(name.find(':'), std::string::npos) << name;
    EXPECT_TRUE(name.ends_with("_screenshot.png")) << name;
    // Equal sizes show that the copy was made from the finished screenshot, which itself stays in
    // place.
    EXPECT_EQ(fs::file_size(saved), fs::file_size(SnaplineTool::ScreenshotPath()));
    // A second share within the same second keeps both.
    tool->ShareScreenshotWithText("again");
    Frames(10);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1], told[0]);
    EXPECT_TRUE(fs::exists(told[0]));
}

TEST_F(ShareTest, WithoutXdgPicturesTheHomePicturesFolderIsUsed) {
    ScopedEnv xdg("XDG_PICTURES_DIR", nullptr);
    ScopedEnv home("HOME", pictures.path().c_str());
    EXPECT_EQ(DesktopShareSheet::PicturesFolder(), pictures.path() / "Pictures" / "treadfire");
    // Remembers the value set by home above. Destructors run in reverse order, so that value comes
    // back first and then the one from before the test.
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_TRUE(DesktopShareSheet::PicturesFolder().empty());
}

TEST_F(ShareTest, ClearingRemovesOnlyThePicturesDirectlyInTheDataFolder) {
    testsupport::TempDir outside;
    Write(dataDir() / "a.png", "a");
    Write(dataDir() / "keep.txt", "k");
    fs::create_directories(dataDir() / "sub");
    Write(dataDir() / "sub" / "b.png", "b");
    Write(outside.path() / "target.png", "t");
    // The link has a matching name and lies directly in the data folder. Only its target is
    // checked afterwards, so the test leaves open whether the link itself goes.
    fs::create_symlink(outside.path() / "target.png", dataDir() / "link.png");
    SnaplineTool::Clear_SavedScreenShots();
    EXPECT_FALSE(fs::exists(dataDir() / "a.png"));
    EXPECT_TRUE(fs::exists(dataDir() / "keep.txt"));
    EXPECT_TRUE(fs::exists(dataDir() / "sub" / "b.png"));
    EXPECT_TRUE(fs::exists(outside.path() / "target.png")) << "links are not followed";
}

}  // namespace
