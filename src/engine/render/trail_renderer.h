#pragma once
// A trail left behind a moving object: a point is dropped each time the
// object has moved `minVertexDistance`, and each lives `time` seconds of game
// time, so the trail keeps fading after the object stops. Width and colour run
// from the start values at the object to the end values at the tail.
#include <memory>
#include <vector>

#include "engine/render/detail/strip.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class TrailRenderer : public Renderer {
  public:
    // How long each point lives, in seconds (what a spent shell waits for).
    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds > 0 ? seconds : 0; }
    float minVertexDistance() const { return minVertexDistance_; }
    void SetMinVertexDistance(float d) { minVertexDistance_ = d > 0 ? d : 0; }
    bool emitting() const { return emitting_; }
    void SetEmitting(bool e) { emitting_ = e; }
    void SetWidth(float start, float end) {
        startWidth_ = start;
        endWidth_ = end;
    }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

    // Points alive now (the object's own position while emitting included).
    int positionCount() const;
    Vector3 GetPosition(int i) const;
    // Forgets every point (a pooled shell fired again).
    void Clear() { points_.clear(); }

    void OnEnable() override;
    void LateUpdate() override;
    void Render(const RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

  private:
    // The object's own position, when it counts as the newest point.
    bool LivePoint(Vector2& out) const;

    struct Point {
        Vector2 position;
        float born;
    };
    std::vector<Point> points_;  // oldest first
    float time_ = 5;
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;
    float startWidth_ = 0.1f, endWidth_ = 0;
    Color startColor_ = Color::white(), endColor_ = Color::white().WithAlpha(0);
    std::shared_ptr<Texture> texture_;
    detail::StripScratch strip_;
};

}  // namespace engine
