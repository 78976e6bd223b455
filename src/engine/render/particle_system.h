#pragma once
// A CPU particle system: particles are emitted at a rate over time and in
// bursts from a shape, live their start lifetime, move with their start speed
// (plus gravity and an extra velocity over their life), and are drawn as
// camera-facing quads of their size and colour. Simulated in Update on game
// time (or real time), so headless runs advance it too.
//
// Life: Play starts (again) from time 0; a looping system emits until Stop;
// one that does not loop stops emitting after `duration`. isPlaying stays true
// until emission has ended and the last particle has died. Play, Stop and
// Clear reach the particle systems below too unless told otherwise.
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

// A value picked at random between two constants for each particle.
struct ParticleRange {
    float min = 0, max = 0;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a range
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShapeType {
    Cone,    // from a base line 2 * radius wide, within `angle` of the direction
    Circle,  // from inside a circle of `radius`, outward (within `arc` degrees)
    Edge,    // from a line 2 * radius wide, straight along the direction
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    int cycles = 1;  // how many times, `repeatInterval` apart
    float repeatInterval = 0.01f;
};

class ParticleSystem : public Renderer {
  public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        ParticleRange startLifetime{5};
        ParticleRange startSpeed{5};
        ParticleRange startSize{1};
        ParticleRange startRotation{0};  // degrees
        // Each particle takes a colour between these two at random.
        Color startColor = Color::white();
        Color startColor2 = Color::white();
        float gravityModifier = 0;  // times 9.81 units/s^2 downward
        int maxParticles = 1000;
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        bool playOnAwake = true;
        float simulationSpeed = 1;
        bool useUnscaledTime = false;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        std::vector<ParticleBurst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleShapeType shapeType = ParticleShapeType::Cone;
        float angle = 25;    // half-spread, degrees
        float radius = 1;    // units
        float arc = 360;     // degrees, Circle only
        float rotation = 0;  // degrees: the direction is local up turned by this
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Constant(0, 1, 1);  // multiplier over 0..1 of life
    };
    struct VelocityOverLifetimeModule {
        bool enabled = false;
        Vector2 linear;           // units/s, in the simulation space
        float speedModifier = 1;  // multiplies each particle's own velocity
    };

    // Collisions are asked of the game (the physics world) as a segment
    // test in world space, so a layer mask stays the caller's business.
    struct CollisionModule {
        bool enabled = false;
        // True when something solid lies on the way from `from` to `to`.
        std::function<bool(Vector2 from, Vector2 to)> hits;
        float lifetimeLoss = 1;  // fraction of its lifetime a particle loses per hit
    };

    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float rotation;  // degrees
        float size;
        Color color;
        float lifetime;
        float age;
    };

    MainModule& main() { return main_; }
    EmissionModule& emission() { return emission_; }
    ShapeModule& shape() { return shape_; }
    ColorOverLifetimeModule& colorOverLifetime() { return colorOverLifetime_; }
    SizeOverLifetimeModule& sizeOverLifetime() { return sizeOverLifetime_; }
    VelocityOverLifetimeModule& velocityOverLifetime() { return velocityOverLifetime_; }
    CollisionModule& collision() { return collision_; }

    // Drawn for each particle; a soft white dot when none is set.
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not (up to the maximum).
    void Emit(int count);
    // Advances by `seconds` (what Update does with the frame's time).
    void Simulate(float seconds);

    bool isPlaying() const;
    bool isEmitting() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return !isPlaying() && !isPaused(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Render(const RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

  private:
    enum class State { Stopped, Playing, Paused, Stopping };
    void EmitOne();
    std::vector<ParticleSystem*> Family(bool withChildren);
    // Works out bounds_ for the particles the last step left, if still owed
    // (before anything changes the particles).
    void MeasureBounds() const;

    MainModule main_;
    EmissionModule emission_;
    ShapeModule shape_;
    ColorOverLifetimeModule colorOverLifetime_;
    SizeOverLifetimeModule sizeOverLifetime_;
    VelocityOverLifetimeModule velocityOverLifetime_;
    CollisionModule collision_;
    std::shared_ptr<Sprite> sprite_;
    std::vector<Particle> particles_;
    State state_ = State::Stopped;
    float time_ = 0;
    float emitAccumulator_ = 0;
    std::vector<int> burstsDone_;
    bool playedOnAwake_ = false;
    mutable Rect bounds_;
    mutable bool boundsPending_ = false;
    bool boundsLocal_ = false;  // the particles' space is the object's
    Transform::Affine boundsMatrix_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
