#pragma once
// Draws the frame (phase 5): every enabled camera in depth order, each with
// the renderers it sees in sorting order, then the screen-space overlays (the
// UI), then any screenshot asked for, then presents.
//
// The target is the window's renderer when a Window is open, or an offscreen
// software surface set with UseOffscreenTarget (tests). Without a target
// (headless) nothing is drawn, except a frame whose screenshot was asked for:
// that one is drawn into a temporary offscreen surface of the screen's size.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/render_target.h"

namespace engine {

class Camera;
class GameObject;
class Renderer;
class SortingGroup;

class RenderSystem : public System {
  public:
    RenderSystem();
    ~RenderSystem() override;

    // Draws into a software surface of the given size from now on; sets the
    // screen size to match.
    bool UseOffscreenTarget(int width, int height, std::string* error = nullptr);
    void ReleaseOffscreenTarget();
    // The target drawn into: the offscreen one, else the open window's, else null.
    RenderTarget* target() const;

    // Draws and presents the frame. In a window, a frame that would look
    // exactly like the one on screen is neither drawn nor presented (an idle
    // screen costs next to nothing).
    void OnRender() override;
    // The next frame is drawn and presented whatever it shows (the window
    // was uncovered, resized or shown again).
    void RequestRedraw() { redrawRequested_ = true; }
    // Whether the last OnRender drew and presented a picture.
    bool lastFramePresented() const { return lastFramePresented_; }
    // Draws the current state of the world into the target without
    // presenting (the last frame's picture, again); false without a target.
    bool DrawFrame();

    // Screen-space drawing after the cameras, in ascending order; the UI
    // draws its canvases here. Answers an id for RemoveOverlay.
    int AddOverlay(int order, std::function<void()> draw);
    void RemoveOverlay(int id);

    // Writes this frame's picture as a PNG at the end of its drawing. The
    // file appears whole or not at all.
    void RequestCapture(std::filesystem::path path);
    // Copy of the last frame drawn (ARGB8888), kept until the next frame
    // when KeepLastFrame(true); for tests and the share sheet.
    void KeepLastFrame(bool keep) { keepLastFrame_ = keep; }
    SDL_Surface* lastFrame() const { return lastFrame_.get(); }

    // Renderers and cameras register themselves when enabled.
    void AddRenderer(Renderer* r);
    void RemoveRenderer(Renderer* r);
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    std::vector<Camera*> cameras() const;

    // Stats of the last frame drawn.
    int renderersDrawn() const { return renderersDrawn_; }
    int batches() const { return batches_; }

    // Colour of the screen where no camera draws.
    Color clearColor() const { return clearColor_; }
    void SetClearColor(Color c) { clearColor_ = c; }

  private:
    bool DrawInto(RenderTarget& target, bool skipIfUnchanged = false);
    void ActiveCameras(std::vector<Camera*>& out) const;
    // The nearest enabled SortingGroup at or above the renderer's object, and
    // the object holding it.
    static SortingGroup* FindGroup(Renderer& r, GameObject*& holder);
    void DrawCamera(Camera& camera, RenderTarget& target);
    void WriteCaptures(RenderTarget& target);

    std::unique_ptr<RenderTarget> offscreen_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    uint64_t nextSequence_ = 1;
    struct Overlay {
        int id;
        int order;
        std::function<void()> draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    std::vector<std::filesystem::path> captures_;
    bool keepLastFrame_ = false;
    bool redrawRequested_ = true;
    bool lastFramePresented_ = false;
    SurfacePtr lastFrame_;
    int renderersDrawn_ = 0;
    int batches_ = 0;
    Color clearColor_{0, 0, 0, 1};
    // Per-frame scratch for sorting.
    struct Item {
        Renderer* renderer;
        size_t slot;  // in renderers_
        int outerLayer, outerOrder;
        float unitZ;
        uint64_t unitSequence;
        int innerLayer, innerOrder;
        float z;
        uint64_t sequence;
    };
    std::vector<Item> items_;
    std::vector<size_t> slots_;
    std::vector<Camera*> frameCameras_;
    std::vector<Overlay> frameOverlays_;
    bool drawing_ = false;
};

// Writes a PNG atomically (a temporary file beside it, then a rename).
bool SavePng(SDL_Surface* surface, const std::filesystem::path& path, std::string* error);

}  // namespace engine
