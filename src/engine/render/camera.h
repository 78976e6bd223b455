#pragma once
// An orthographic camera looking along +z at the x/y plane. Its transform's
// position and z rotation place the view; `orthographicSize` is half the
// visible height in world units. Cameras draw in ascending depth, each into
// its viewport rectangle, showing the renderers whose object layer is in its
// culling mask.
//
// Viewport points run 0..1 across the camera's rectangle from its bottom-left
// corner; screen points are pixels from the bottom-left of the window (y up).
// The z of a viewport or screen point is the distance in front of the camera.
#include <cstdint>
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"

namespace engine {

enum class CameraClearFlags {
    SolidColor,  // fill the viewport with the background colour first
    Nothing,     // draw over what earlier cameras drew
};

class Camera : public Component {
  public:
    ~Camera() override;

    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size > 1e-4f ? size : 1e-4f; }
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Bit n set: objects on layer n are drawn.
    uint32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    // The viewport as a fraction of the screen, from the bottom-left.
    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }

    // The viewport in screen pixels, and its width / height.
    Rect pixelRect() const;
    float aspect() const;
    // Half the visible width in world units.
    float orthographicHalfWidth() const { return orthographicSize_ * aspect(); }
    // The world rectangle in view (axis-aligned, rotation included).
    Rect worldBounds() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The first enabled camera tagged "MainCamera", else nullptr.
    static Camera* main();
    // Enabled cameras in drawing order (ascending depth, then age).
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;

  private:
    float orthographicSize_ = 5;
    float depth_ = 0;
    uint32_t cullingMask_ = 0xFFFFFFFFu;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Rect rect_{0, 0, 1, 1};
};

}  // namespace engine
