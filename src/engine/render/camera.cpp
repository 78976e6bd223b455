/*
 * Converts points between world, viewport and screen, and keeps the camera listed with the
 * RenderSystem while it is enabled. World to viewport takes off the camera's position, undoes its
 * rotation and divides by the visible size; the way back runs those steps in reverse. The screen
 * conversions add the viewport's pixel rectangle, so results follow the current window size.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Counterclockwise for positive angles with y up: (1, 0) by 90 degrees gives (0, 1).
Vector2 Rotate(Vector2 v, float degrees) {
    if (degrees == 0) return v;
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    // A viewport without height counts as square, which avoids a division by zero.
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 cam = transform().position();
    Vector2 local = Rotate(Vector2{world.x - cam.x, world.y - cam.y}, -transform().rotation());
    float halfW = orthographicHalfWidth(), halfH = orthographicSize_;
    // With size 5 and aspect 2 the half width is 10, so a point 5 units to the camera's right
    // lands at 0.5 + 5 / 20 = 0.75.
    return {0.5f + local.x / (2 * halfW), 0.5f + local.y / (2 * halfH), world.z - cam.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    Vector3 cam = transform().position();
    Vector2 local{(v.x - 0.5f) * 2 * orthographicHalfWidth(), (v.y - 0.5f) * 2 * orthographicSize_};
    Vector2 w = Rotate(local, transform().rotation());
    return {cam.x + w.x, cam.y + w.y, cam.z + v.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect p = pixelRect();
    return {p.width > 0 ? (s.x - p.x) / p.width : 0, p.height > 0 ? (s.y - p.y) / p.height : 0,
            s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Rect Camera::worldBounds() const {
    // All four corners are needed because of rotation: at 45 degrees, a 10 by 10 view needs bounds
    // about 14.14 wide.
    Vector2 c[4] = {ViewportToWorldPoint({0, 0, 0}), ViewportToWorldPoint({1, 0, 0}),
                    ViewportToWorldPoint({1, 1, 0}), ViewportToWorldPoint({0, 1, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Engine* e = Engine::TryCurrent();
    if (!e) return {};
    auto* rs = e->FindSystem<RenderSystem>();
    return rs ? rs->cameras() : std::vector<Camera*>{};
}

Camera::~Camera() {
    // TryCurrent, since the engine may already be gone; otherwise the list must not keep a pointer
    // to a destroyed camera.
    if (Engine* e = Engine::TryCurrent())
        if (auto* rs = e->FindSystem<RenderSystem>()) rs->RemoveCamera(this);
}

void Camera::OnEnable() {
    Engine::Current().GetSystem<RenderSystem>().AddCamera(this);
}

void Camera::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* rs = e->FindSystem<RenderSystem>()) rs->RemoveCamera(this);
}

}  // namespace engine
