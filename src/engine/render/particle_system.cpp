/*
 * Simulates particles and draws them as one batch of quads. Update passes a scaled time step to
 * Simulate, which ages and moves the living, drops the expired, then walks the emission cycle and
 * adds new ones through Emit. Play, Stop, Pause and Clear change state_, which decides whether a
 * step emits, only lets particles die out, or does nothing. Bounds are measured lazily from
 * particles_, so the methods that add or clear particles settle a pending measurement first.
 */
#include "engine/render/particle_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/render/graphics.h"
#include "engine/time.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kGravity = 9.81f;

// The two ends may come in either order, and equal ends use no random number.
float Pick(const ParticleRange& r) {
    return r.min == r.max ? r.min : Random::Range(std::min(r.min, r.max), std::max(r.min, r.max));
}

// Positive angles turn counter-clockwise where y is up: {1, 0} by 90 degrees gives {0, 1}.
Vector2 Rotate(Vector2 v, float degrees) {
    if (degrees == 0) return v;
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A soft round dot, white, for systems without a sprite of their own.
const std::shared_ptr<Sprite>& DefaultParticle() {
    static std::shared_ptr<Sprite> sprite = [] {
        const int n = 32;
        auto tex = Texture::Create(n, n, "particle");
        SDL_Surface* s = tex->surface();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque out to two thirds of the radius, then fading to nothing at the rim: d =
                // 0.5 gives 1.5, clamped to 1, and d = 0.9 gives 0.3.
                float a = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f);
                // The pitch is in bytes and can exceed the row's width, so it is divided by four
                // bytes per pixel to step between rows.
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(a * 255));
            }
        tex->MarkDirty();
        return Sprite::Create(tex, {0.5f, 0.5f}, n);
    }();
    return sprite;
}

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Awake() {}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // This applies at each enable, not just the first. Children are left out because a child
    // system makes the same choice in its own OnEnable.
    if (main_.playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    float dt =
        static_cast<float>(main_.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    Simulate(dt * main_.simulationSpeed);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (p->state_ == State::Playing) continue;
        // A paused system resumes where it was. From the other states the cycle restarts and its
        // bursts are due again, while particles still alive are kept.
        if (p->state_ != State::Paused) {
            p->time_ = 0;
            p->emitAccumulator_ = 0;
            p->burstsDone_.assign(p->emission_.bursts.size(), 0);
        }
        p->state_ = State::Playing;
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
            // A pending measurement reads particles_, so it has to happen before the list is
            // emptied.
            p->MeasureBounds();
            p->particles_.clear();
        }
        // Particles left alive put the system in Stopping: it emits no more by itself, and
        // Simulate moves it to Stopped once the last one expires.
        p->state_ = p->particles_.empty() ? State::Stopped : State::Stopping;
        p->time_ = 0;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren))
        if (p->isPlaying()) p->state_ = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->MeasureBounds();
        p->particles_.clear();
        if (p->state_ == State::Stopping) p->state_ = State::Stopped;
    }
}

bool ParticleSystem::isPlaying() const {
    // A system that has finished emitting still counts as playing while its particles live, so
    // Pause can freeze those too.
    return state_ == State::Playing || (state_ == State::Stopping && !particles_.empty());
}

void ParticleSystem::Emit(int count) {
    // Settles the bounds before newcomers join, so they describe what the last step left. The new
    // particles count from the next step on.
    MeasureBounds();
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the limit a particle is dropped, not queued for later. A negative limit counts as zero.
    if (static_cast<int>(particles_.size()) >= std::max(0, main_.maxParticles)) return;
    Vector2 pos, dir{0, 1};
    if (shape_.enabled) {
        Vector2 up = Rotate({0, 1}, shape_.rotation);
        // A quarter turn clockwise from up: without rotation, up is {0, 1} and across is {1, 0}.
        Vector2 across{up.y, -up.x};
        switch (shape_.shapeType) {
            case ParticleShapeType::Cone:
                pos = across * Random::Range(-shape_.radius, shape_.radius);
                dir = Rotate(up, Random::Range(-shape_.angle, shape_.angle));
                break;
            case ParticleShapeType::Circle: {
                float a = Random::Range(0.0f, std::clamp(shape_.arc, 0.0f, 360.0f));
                dir = Rotate({1, 0}, a + shape_.rotation);
                // The square root spreads particles evenly over the disc's area, where a plain
                // random radius would crowd the centre. A random value of 0.25 lands at half the
                // radius.
                pos = dir * (shape_.radius * std::sqrt(Random::value()));
                break;
            }
            case ParticleShapeType::Edge:
                pos = across * Random::Range(-shape_.radius, shape_.radius);
                dir = up;
                break;
        }
    }
    Particle p;
    float speed = Pick(main_.startSpeed);
    // World particles go through the transform once, at birth, so they stay behind when the object
    // moves. Local ones keep object coordinates and follow it, being transformed when drawn.
    if (main_.simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(Vector3(pos));
        p.velocity = transform().TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.rotation = Pick(main_.startRotation);
    p.size = Pick(main_.startSize);
    // One random t serves all four channels, so the colour lies on the straight blend between the
    // two start colours.
    float t = Random::value();
    p.color = main_.startColor == main_.startColor2
                  ? main_.startColor
                  : Color{main_.startColor.r + (main_.startColor2.r - main_.startColor.r) * t,
                          main_.startColor.g + (main_.startColor2.g - main_.startColor.g) * t,
                          main_.startColor.b + (main_.startColor2.b - main_.startColor.b) * t,
                          main_.startColor.a + (main_.startColor2.a - main_.startColor.a) * t};
    // The lower limit keeps age / lifetime in Render from dividing by zero.
    p.lifetime = std::max(1e-4f, Pick(main_.startLifetime));
    p.age = 0;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // A stopped system still passes, so particles added by a direct Emit move and age. A negative
    // or non-finite step is refused because it would spoil ages and positions.
    if (state_ == State::Paused || dt < 0 || !std::isfinite(dt)) return;
    // Age and move what is alive.
    Vector2 gravity{0, -kGravity * main_.gravityModifier};
    Vector2 extra = velocityOverLifetime_.enabled ? velocityOverLifetime_.linear : Vector2{};
    float speedMod = velocityOverLifetime_.enabled ? velocityOverLifetime_.speedModifier : 1.0f;
    const bool collide = collision_.enabled && collision_.hits;
    const bool local = main_.simulationSpace == ParticleSimulationSpace::Local;
    if (boundsPending_) {
        // The last step's bounds outlive this one only if nothing is left
        // alive after it; with one particle surviving its age they are new.
        bool survivor = false;
        // With collisions on, a hit can take extra lifetime during the step, so survival cannot be
        // foreseen and the bounds are measured now.
        if (!collide)
            for (const auto& p : particles_)
                if (!(p.age + dt >= p.lifetime)) {
                    survivor = true;
                    break;
                }
        if (survivor)
            boundsPending_ = false;
        else
            MeasureBounds();
    }
    if (!collide) {
        const Vector2 fall = gravity * dt;
        for (auto& p : particles_) {
            p.age += dt;
            p.velocity += fall;
            // speedMod and extra affect only the distance moved, not the stored velocity, so their
            // effect ends as soon as the module is turned off. Velocity has already gained this
            // step's gravity.
            p.position += (p.velocity * speedMod + extra) * dt;
        }
    } else {
        for (auto& p : particles_) {
            p.age += dt;
            p.velocity += gravity * dt;
            Vector2 from = p.position;
            p.position += (p.velocity * speedMod + extra) * dt;
            // The hit test is given world points, so local positions are transformed first.
            Vector2 a = local ? Vector2(transform().TransformPoint(Vector3(from))) : from;
            Vector2 b =
                local ? Vector2(transform().TransformPoint(Vector3(p.position))) : p.position;
            if (collision_.hits(a, b)) {
                // The loss is a share of the full lifetime: 0.5 adds 2 seconds to the age of a
                // particle that lives 4. A loss of 1 makes it expire in the erase below.
                p.age += p.lifetime * std::clamp(collision_.lifetimeLoss, 0.0f, 1.0f);
                p.position = from;  // it stops where it met the obstacle
                p.velocity = {};
            }
        }
    }
    // Erasing before emission frees room under maxParticles for this step's new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (state_ == State::Playing) {
        float duration = std::max(1e-3f, main_.duration);
        float remaining = dt;
        // Walk the cycle, wrapping for looping systems, so bursts fire once per cycle.
        for (int guard = 0; guard < 64 && state_ == State::Playing; ++guard) {
            // Stops at the end of the cycle or of dt, whichever is nearer. With time_ at 4.9, a
            // duration of 5 and 0.3 remaining, a looping system takes 0.1 here and 0.2 in the next
            // pass.
            float step = std::min(remaining, duration - time_);
            float end = time_ + step;
            if (emission_.enabled) {
                // Carries the fraction of a particle between steps: a rate of 10 over 0.25 seconds
                // adds 2.5, so two are emitted and 0.5 waits.
                emitAccumulator_ += emission_.rateOverTime * step;
                int n = static_cast<int>(std::floor(emitAccumulator_));
                emitAccumulator_ -= n;
                Emit(n);
                // The burst list can change size after Play, and the counters must match it before
                // they are indexed below.
                if (burstsDone_.size() != emission_.bursts.size())
                    burstsDone_.assign(emission_.bursts.size(), 0);
                for (size_t i = 0; i < emission_.bursts.size(); ++i) {
                    const auto& b = emission_.bursts[i];
                    // Fires each repeat that is due by the end of the step, several at once if the
                    // step is long. A burst at time 1 with interval 0.5 and three cycles fires at
                    // 1, 1.5 and 2. A cycle count below one still fires once.
                    while (burstsDone_[i] < std::max(1, b.cycles) &&
                           b.time + burstsDone_[i] * b.repeatInterval <= end) {
                        Emit(b.count);
                        ++burstsDone_[i];
                    }
                }
            }
            time_ = end;
            remaining -= step;
            if (time_ >= duration) {
                if (main_.loop) {
                    // emitAccumulator_ is not reset here, so the steady rate runs on evenly across
                    // the wrap.
                    time_ = 0;
                    burstsDone_.assign(emission_.bursts.size(), 0);
                } else {
                    time_ = duration;
                    state_ = State::Stopping;
                }
            }
            if (remaining <= 0) break;
        }
    }
    // Tested after emission, so a system that ends its cycle with nothing alive stops in the same
    // step.
    if (state_ == State::Stopping && particles_.empty()) state_ = State::Stopped;

    // Bounds for culling, in world space: measured when asked for, of the
    // particles as this step leaves them and the transform as it is now.
    if (!particles_.empty()) {
        boundsLocal_ = main_.simulationSpace == ParticleSimulationSpace::Local && gameObject();
        // The matrix is saved because the object may have moved by the time the bounds are
        // measured.
        if (boundsLocal_) boundsMatrix_ = transform().LocalToWorld();
        boundsPending_ = true;
    }
}

void ParticleSystem::MeasureBounds() const {
    if (!boundsPending_) return;
    boundsPending_ = false;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, s = 0;
    for (const auto& p : particles_) {
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
        s = std::max(s, p.size);
    }
    // Padding by the full size of the largest particle leaves room for rotation: a turned square's
    // corner lies about 0.71 of its size from the centre.
    Rect r{x0 - s, y0 - s, x1 - x0 + 2 * s, y1 - y0 + 2 * s};
    bounds_ = boundsLocal_ ? boundsMatrix_.Bounds(r) : r;
}

bool ParticleSystem::WorldBounds(Rect& out) const {
    if (particles_.empty()) return false;
    MeasureBounds();
    out = bounds_;
    return true;
}

void ParticleSystem::Render(const RenderContext& ctx) {
    if (particles_.empty()) return;
    const Sprite& sprite = sprite_ ? *sprite_ : *DefaultParticle();
    if (!sprite.texture()) return;
    bool local = main_.simulationSpace == ParticleSimulationSpace::Local;
    Transform::Affine toWorld = local ? transform().LocalToWorld() : Transform::Affine{};
    // Only the x scale affects particle size. Without the absolute value, a mirrored object would
    // give negative sizes and its particles would be skipped below.
    float scale = local ? std::fabs(transform().lossyScale().x) : 1.0f;
    float baseRotation = local ? transform().rotation() : 0.0f;
    // Written through pointers, then cut to what was written.
    vertices_.resize(particles_.size() * 4);
    indices_.resize(particles_.size() * 6);
    // Both buffers already have room for every particle, since growing them later would leave
    // these pointers dangling.
    SDL_Vertex* vout = vertices_.data();
    int* iout = indices_.data();
    const Vector2 uv[4] = {{sprite.u0(), sprite.v1()},
                           {sprite.u1(), sprite.v1()},
                           {sprite.u1(), sprite.v0()},
                           {sprite.u0(), sprite.v0()}};
    for (const auto& p : particles_) {
        // Runs from 0 at birth to just under 1, because Simulate erases a particle once its age
        // reaches its lifetime.
        float life = p.age / p.lifetime;
        Color c = p.color;
        if (colorOverLifetime_.enabled) c = c * colorOverLifetime_.color.Evaluate(life);
        if (c.a <= 0) continue;
        float size = p.size * scale;
        if (sizeOverLifetime_.enabled) size *= sizeOverLifetime_.size.Evaluate(life);
        if (size <= 0) continue;
        Vector2 centre = ctx.ToDevice(local ? toWorld.Apply(p.position) : p.position);
        float half = size * 0.5f * ctx.pixelsPerUnit;
        float rot = p.rotation + baseRotation;
        // Device y runs down: turn the corners the other way.
        Vector2 ex = Rotate({half, 0}, -rot), ey = Rotate({0, -half}, -rot);
        const Vector2 corners[4] = {centre - ex - ey, centre + ex - ey, centre + ex + ey,
                                    centre - ex + ey};
        // Taken from the write position, not the particle's index, because skipped particles leave
        // no vertices.
        int base = static_cast<int>(vout - vertices_.data());
        SDL_Color colour = ToDeviceColor(c);
        for (int i = 0; i < 4; ++i) *vout++ = MakeDeviceVertex(corners[i], colour, uv[i]);
        // Two triangles share the diagonal from the first corner to the third. The second quad
        // written has base 4 and gives 4, 5, 6 and 4, 6, 7.
        const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        for (int i : quad) *iout++ = i;
    }
    vertices_.resize(static_cast<size_t>(vout - vertices_.data()));
    indices_.resize(static_cast<size_t>(iout - indices_.data()));
    Graphics::SubmitDevice(sprite.texture().get(), vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
}

}  // namespace engine
