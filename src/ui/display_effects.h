#pragma once
// Small looping or one-shot display effects that screens put on their
// elements: spin, pulse, swing, colour cycle, flash, sheen, pop-in, upright
// keeping and a fixed sorting layer. Rotations are about the screen's axis.
#include <string>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween/ease.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

namespace game {

class ConstantRotation : public engine::Component {
  public:
    float speed = 1;
    float rotation = 0;  // degrees per second
    bool useUnscaled = true;
    void Update() override;
};

class ConstantScale : public engine::Component {
  public:
    engine::Vector3 min{1, 1, 1}, max{1, 1, 1};
    float speed = 1;
    float t = 0;
    void Update() override;
};

class PingPongRotation : public engine::Component {
  public:
    bool lockWorld = false;
    float from = 0, to = 0;  // degrees
    float world = 0;
    float time = 0;
    void Awake() override;
    void Update() override;
};

class AnimateColor : public engine::Component {
  public:
    float duration = 1;
    engine::Color from = engine::Color::white(), to = engine::Color::white();
    engine::Ref<engine::Image> image;
    void OnEnable() override;

  private:
    static engine::Routine Loop(AnimateColor* self);
};

class AnimateFlash : public engine::Component {
  public:
    float duration = 0.2f;
    engine::Ref<engine::Image> flash;
    bool showParticles = false;
    engine::Ref<engine::ParticleSystem> particles;
    void Play();
    void OnDisable() override;

  private:
    static engine::Routine Flash(AnimateFlash* self);
};

class LightAnimateButton : public engine::Component {
  public:
    float sheenAnimationInterval = 2;
    bool openable = true;
    engine::Ref<engine::GameObject> openableSheen;
    engine::Vector2 sheenOriginalPosition{-200, 25};
    void OnEnable() override;

  private:
    static engine::Routine Sheen(LightAnimateButton* self);
};

class ScaleOnEnable : public engine::Component {
  public:
    engine::Vector3 from{0, 0, 0}, to{1, 1, 1};
    float time = 1;
    engine::Ease type = engine::Ease::easeOutBack;
    void OnEnable() override;
};

class SetSortingLayer : public engine::Component {
  public:
    std::string sortingLayerName;
    int sortingOrder = 0;
    void Update() override;
};

// Keeps its element upright under a turning parent.
class AntiRotation : public engine::Component {
  public:
    void LateUpdate() override;
};

}  // namespace game
