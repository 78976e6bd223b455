/*
 * Turns a parsed blueprint into a live tree of game objects: one root carrying the vehicle
 * component, hull body and collider, with parts, wheels, weapon nodes, crew, wreck pieces and
 * effects hung below it. The build steps share a small state object that holds the root, the
 * vehicle component, a map from part names to nodes and the mirror factor, and each step fills in
 * fields of the vehicle as it goes. Their order matters: the component comes first because later
 * steps write to it, and parts come before the steps that look them up by name. The root stays
 * switched off until the tree is complete and its layers are set. Blueprints are read by template
 * name once and kept in a cache, failed reads included.
 */
#include "vehicles/vehicle_builder.h"

#include <map>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/render/animation_clip.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "vehicles/chain.h"
#include "vehicles/chain_way_point.h"
#include "vehicles/driver.h"
#include "vehicles/helicopter.h"
#include "vehicles/mech.h"
#include "vehicles/scrap.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_art.h"
#include "vehicles/vehicle_config.h"
#include "vehicles/vehicle_sound.h"
#include "vehicles/walker.h"
#include "vehicles/weapon_effects.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector2;
using engine::Vector3;

namespace {

using Blueprint = VehicleBlueprint;

// Everything one build needs to share between its steps.
struct Build {
    // Holds the blueprint by reference, so the blueprint must outlive the build.
    explicit Build(const Blueprint& blueprint) : b(blueprint) {}

    const Blueprint& b;
    GameObject* root = nullptr;
    Vehicle* vehicle = nullptr;
    // Stays null for a helicopter, so the steps test it before touching fields that only
    // TankContainer has.
    TankContainer* tank = nullptr;  // also for walkers and mechs
    // Filled by BuildParts alone. Wheels, rollers and crew nodes are not entered, so a blueprint
    // name can't reach them through Part.
    std::map<std::string, GameObject*> parts;
    float mirror = 1;  // -1 builds the vehicle facing left

    // Mirrors a point given for a right-facing vehicle: with mirror -1, {0.6, -0.5} becomes {-0.6,
    // -0.5}. Applied to the local position at each level of the tree, together with Turn, it
    // mirrors the whole vehicle without a negative scale.
    Vector2 Place(Vector2 p) const { return {p.x * mirror, p.y}; }
    // A mirror image turns the other way, so 30 degrees becomes -30 on a left-facing vehicle.
    float Turn(float degrees) const { return degrees * mirror; }
    // Answers null for an empty name as well as for one not built yet, so optional blueprint
    // entries can be passed straight in.
    GameObject* Part(const std::string& name) const {
        if (name.empty()) return nullptr;
        auto it = parts.find(name);
        return it == parts.end() ? nullptr : it->second;
    }
    // Falls back to the root, which is how an empty parent name comes to mean the vehicle itself.
    GameObject* ParentOr(const std::string& name) const {
        GameObject* p = Part(name);
        return p ? p : root;
    }
    // Null in two cases: there is no such part, or the part is a bare node without a sprite.
    engine::SpriteRenderer* Renderer(const std::string& name) const {
        GameObject* p = Part(name);
        return p ? p->GetComponent<engine::SpriteRenderer>() : nullptr;
    }
    // Takes position and rotation as the blueprint gives them, for a right-facing vehicle, and
    // mirrors them here. Passing values that went through Place or Turn already would undo the
    // mirroring.
    GameObject* Node(const std::string& name, GameObject* parent, Vector2 local,
                     float rotation = 0) const {
        GameObject* o = GameObject::Create(name, parent ? parent : root);
        Vector2 p = Place(local);
        o->transform().SetLocalPosition({p.x, p.y, 0});
        o->transform().SetLocalRotation(Turn(rotation));
        return o;
    }
    // The node keeps its positive scale, so the picture itself has to be flipped for a left-facing
    // vehicle; otherwise the parts would sit in mirrored places but still look to the right.
    engine::SpriteRenderer* AddSprite(GameObject* o, const std::string& sprite, int order) const {
        auto* r = o->AddComponent<engine::SpriteRenderer>(VehicleArt::GetSprite(sprite));
        r->SetSortingOrder(order);
        r->SetFlipX(mirror < 0);
        return r;
    }
};

// Maps a blueprint's skin name to the list on the tank that holds the renderers for that skin
// part. Null, for a helicopter or a name not listed here, means the renderer joins no skin list.
std::vector<Vehicle::Sprite>* SkinArray(TankContainer* tank, const std::string& skin) {
    if (!tank) return nullptr;
    if (skin == "gun") return &tank->gunSprite;
    if (skin == "gunRecoil") return &tank->gunRecoilSprite;
    if (skin == "turret") return &tank->turretSprite;
    if (skin == "chassisLower") return &tank->chassisLowerSprite;
    if (skin == "chassisTop") return &tank->chassisTopSprite;
    if (skin == "cogwheel") return &tank->cogwheelSprite;
    if (skin == "smallWheel") return &tank->smallWheelSprite;
    if (skin == "wheel") return &tank->wheelSprite;
    if (skin == "suspension") return &tank->suspensionSprite;
    return nullptr;
}

// Does nothing when there is no matching list, so callers need not check the skin name first.
void AddToSkin(Build& k, const std::string& skin, engine::SpriteRenderer* r) {
    if (auto* list = SkinArray(k.tank, skin)) list->emplace_back(r);
}

// ---- effects ----

engine::Gradient Fade(Color color, float startAlpha) {
    // Alpha runs from startAlpha through 60% of it at half life to zero at the end: 0.7 gives 0.7,
    // 0.42, 0. Particles thus thin out rather than vanish at once.
    return engine::Gradient({{color, 0}}, {{startAlpha, 0}, {startAlpha * 0.6f, 0.5f}, {0, 1}});
}

// The shared start of the effects below: only picture and draw order are set, and each caller sets
// its own timing, emission and shape.
ParticleSystem* MakeParticles(GameObject* o, const std::string& sprite, int order) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->SetSprite(VehicleArt::GetSprite(sprite));
    ps->SetSortingOrder(order);
    return ps;
}

// Exhaust: grey puffs rising from the pipe, their colour set by the health.
ParticleSystem* MakeFumes(GameObject* o, float mirror) {
    // The system loops but its rate is left at zero with no bursts, so it shows nothing until
    // other code raises the rate.
    auto* ps = MakeParticles(o, "veh_fx_smoke_puff", -5);
    auto& m = ps->main();
    m.loop = true;
    m.startLifetime = {0.6f, 1.0f};
    m.startSpeed = {0.4f, 0.8f};
    m.startSize = {0.15f, 0.3f};
    m.startColor = m.startColor2 = Color(0.85f, 0.86f, 0.88f, 1);
    // World space leaves puffs already emitted behind in the air as the vehicle drives on, instead
    // of dragging them along with it.
    m.simulationSpace = engine::ParticleSimulationSpace::World;
    m.maxParticles = 60;
    ps->emission().rateOverTime = 0;
    ps->shape().angle = 15;
    ps->shape().radius = 0.03f;
    // The shape points up at zero. Thirty degrees counter-clockwise leans it to the left, which is
    // backward when facing right; the mirror factor leans it to the right on a left-facing
    // vehicle.
    ps->shape().rotation = 30 * mirror;  // up and backward
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().color = Fade(Color::white(), 0.7f);
    ps->sizeOverLifetime().enabled = true;
    // Each puff grows from 0.6 to 1.6 times its start size while it fades, so it spreads as it
    // thins.
    ps->sizeOverLifetime().size = engine::AnimationClip::LinearCurve({{0, 0.6f}, {1, 1.6f}});
    return ps;
}

// Dust thrown up by the wheels while pulling away.
ParticleSystem* MakeDust(GameObject* o) {
    auto* ps = MakeParticles(o, "veh_fx_dust_puff", 30);
    auto& m = ps->main();
    m.loop = true;
    m.startLifetime = {0.4f, 0.8f};
    m.startSpeed = {0.5f, 1.5f};
    m.startSize = {0.12f, 0.28f};
    m.startColor = m.startColor2 = Color(0.82f, 0.72f, 0.52f, 1);
    m.gravityModifier = 0.05f;
    m.simulationSpace = engine::ParticleSimulationSpace::World;
    m.maxParticles = 80;
    // As with the fumes, a zero rate keeps the dust silent until other code raises it, while the
    // looping system stays ready.
    ps->emission().rateOverTime = 0;
    ps->shape().angle = 40;
    ps->shape().radius = 0.1f;
    ps->velocityOverLifetime().enabled = true;
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().color = Fade(Color::white(), 0.8f);
    return ps;
}

// A short burst (muzzle smoke, sparks, footfall dust), played on demand.
ParticleSystem* MakeBurst(GameObject* o, const std::string& sprite, int count, Color color,
                          float speed, float size, int order) {
    // Neither loops nor starts by itself: the particles come from one burst at time zero each time
    // the system is played. The size and speed passed in are upper limits, so a speed of 4 gives
    // particles between 2 and 4.
    auto* ps = MakeParticles(o, sprite, order);
    auto& m = ps->main();
    m.loop = false;
    m.playOnAwake = false;
    m.duration = 0.3f;
    m.startLifetime = {0.2f, 0.5f};
    m.startSpeed = {speed * 0.5f, speed};
    m.startSize = {size * 0.6f, size};
    m.startColor = m.startColor2 = color;
    m.simulationSpace = engine::ParticleSimulationSpace::World;
    // Leaves room for four overlapping bursts, so rapid replays aren't cut short: a count of 8
    // allows 32 particles.
    m.maxParticles = count * 4;
    ps->emission().rateOverTime = 0;
    ps->emission().bursts = {engine::ParticleBurst{0, count, 1, 0.01f}};
    ps->shape().angle = 30;
    ps->shape().radius = 0.05f;
    // This direction ignores the facing. A caller whose effect must point forward on a left-facing
    // vehicle has to set the rotation again afterwards.
    ps->shape().rotation = -90;  // along local right
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().color = Fade(Color::white(), 1);
    return ps;
}

// Smoke or fire shown from a health fraction on.
ParticleSystem* MakeDamageEffect(GameObject* o, bool fire) {
    // Unlike the fumes and dust this has a running emission rate, so it plays as soon as its
    // object is active. Callers must therefore switch the object off or clear playOnAwake to hold
    // it back. Fire sorts one step above smoke, so flames stay visible where both overlap.
    auto* ps = MakeParticles(o, fire ? "veh_fx_flame_puff" : "veh_fx_smoke_puff", fire ? 12 : 11);
    auto& m = ps->main();
    m.loop = true;
    m.startLifetime = {0.6f, 1.2f};
    m.startSpeed = {0.6f, 1.2f};
    m.startSize = fire ? engine::ParticleRange(0.15f, 0.3f) : engine::ParticleRange(0.25f, 0.45f);
    m.startColor = fire ? Color(1, 0.62f, 0.2f, 1) : Color(0.25f, 0.24f, 0.24f, 1);
    m.startColor2 = fire ? Color(1, 0.85f, 0.3f, 1) : Color(0.4f, 0.39f, 0.38f, 1);
    m.simulationSpace = engine::ParticleSimulationSpace::World;
    m.maxParticles = 60;
    ps->emission().rateOverTime = fire ? 18 : 10;
    ps->shape().angle = 12;
    ps->shape().radius = 0.08f;
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().color = Fade(Color::white(), 0.85f);
    return ps;
}

// ---- steps ----

void BuildBody(Build& k) {
    // Runs before the wheels are made, which puts the hull body and hull collider first in the
    // vehicle's lists.
    const Blueprint& b = k.b;
    engine::Rigidbody2DDef def;
    def.bodyType =
        b.kinematic ? engine::RigidbodyType2D::Kinematic : engine::RigidbodyType2D::Dynamic;
    def.mass = b.mass;
    def.angularDrag = 0.5f;
    auto* body = k.root->AddComponent<engine::Rigidbody2D>(def);
    std::vector<Vector2> shape;
    // Mirroring x also reverses the winding: points listed counter-clockwise in the blueprint
    // reach the collider clockwise on a left-facing vehicle.
    for (Vector2 p : b.shape) shape.push_back(k.Place(p));
    engine::Collider2DDef cdef;
    cdef.friction = b.friction;
    auto* hull = k.root->AddComponent<engine::PolygonCollider2D>(shape, cdef);
    k.vehicle->rigidbodies.emplace_back(body);
    k.vehicle->collider2Ds.emplace_back(hull);
    k.vehicle->recoilRigidbody = body;
    // Groups the vehicle's sprites for sorting, so the orders in the blueprint and in the steps
    // below count within one vehicle and two overlapping vehicles don't interleave their parts.
    auto* group = k.root->AddComponent<engine::SortingGroup>();
    group->SetSortingLayerName("Default");
}

// Works through the list in order and finds each parent among the parts made so far. A parent must
// therefore stand before its children in the blueprint, or the child ends up on the root.
void BuildParts(Build& k) {
    for (const auto& p : k.b.parts) {
        GameObject* o = k.Node(p.name, k.ParentOr(p.parent), p.position, p.rotation);
        // The scale is not mirrored; AddSprite flips the picture instead, which keeps the node's
        // own axes unmirrored.
        o->transform().SetLocalScale({p.scale.x, p.scale.y, 1});
        k.parts[p.name] = o;
        // A part without a sprite is still registered above, so it can serve as a parent, pivot or
        // shoot point.
        if (p.sprite.empty()) continue;
        auto* r = k.AddSprite(o, p.sprite, p.order);
        // A hidden part keeps its renderer and its place in the lists, only disabled, so other
        // code can show it later.
        if (p.hidden) r->SetEnabled(false);
        AddToSkin(k, p.skin, r);
        k.vehicle->spriteRenderers.emplace_back(r);
    }
}

// Builds a wheel as a body of its own, tied to the hull by a joint on the root. The joint's anchor
// is the wheel's position in the root's space, so the parent passed in must sit unrotated at the
// root's origin, as the root itself and the "Tracks" node do.
GameObject* MakeWheel(Build& k, const Blueprint::Wheel& w, GameObject* parent) {
    GameObject* o = k.Node(w.name, parent, w.position);
    engine::Rigidbody2DDef def;
    def.mass = w.mass;
    def.angularDrag = 0.05f;
    auto* body = o->AddComponent<engine::Rigidbody2D>(def);
    engine::Collider2DDef cdef;
    cdef.friction = w.friction;
    auto* circle = o->AddComponent<engine::CircleCollider2D>(w.radius, cdef);
    // A wheel without a sprite still gets its body, collider and joint but adds nothing to the
    // vehicle's wheels list, so that list and wheelJoints need not match index by index.
    if (!w.sprite.empty()) {
        auto* r = k.AddSprite(o, w.sprite, w.order);
        AddToSkin(k, w.skin, r);
        k.vehicle->wheels.emplace_back(r);
    }
    k.vehicle->rigidbodies.emplace_back(body);
    k.vehicle->collider2Ds.emplace_back(circle);

    engine::JointSuspension2D suspension;
    // The suspension axis is a direction, not a turn, so it is mirrored about the vertical: 80
    // becomes 100 and 90 stays 90. Negating it as Turn does would give -80 and point the axis
    // downward.
    suspension.angle = k.mirror < 0 ? 180 - w.suspensionAngle : w.suspensionAngle;
    suspension.frequency = VehicleVariables().wheelSuspensionFrequency;
    suspension.dampingRatio = VehicleVariables().wheelSuspensionDampening;
    engine::JointMotor2D motor;
    motor.maxMotorTorque = w.maxMotorTorque;
    auto* joint = k.root->AddComponent<engine::WheelJoint2D>(body, k.Place(w.position), suspension,
                                                             motor, w.motor);
    k.vehicle->wheelJoints.emplace_back(joint);
    return o;
}

void BuildWheelsAndTrack(Build& k) {
    const Blueprint& b = k.b;
    // Marks the wheels made while walking the track loop, so the last pass adds only those the
    // track doesn't touch.
    std::vector<bool> built(b.wheels.size(), false);
    if (b.track) {
        GameObject* tracks = k.Node("Tracks", k.root, {0, 0});
        for (const auto& point : b.track->loop) {
            GameObject* o = nullptr;
            // A roller has no collider of its own, so the strip lies at its full radius. Wheels
            // replace this value below.
            float offset = point.radius;
            if (point.wheel >= 0) {
                // The index is used directly on both lists, so it must be below the number of
                // wheels. A wheel should appear only once in the loop, since each mention builds
                // it anew.
                o = MakeWheel(k, b.wheels[point.wheel], tracks);
                built[point.wheel] = true;
                // The collider takes in the track: the strip's inner edge runs
                // at the rim, its outer edge where the wheel meets the ground.
                offset = std::max(0.01f, b.wheels[point.wheel].radius - Chain::size);
            } else {
                o = k.Node(point.name, tracks, point.position);
                if (!point.sprite.empty()) {
                    auto* r = k.AddSprite(o, point.sprite, point.order);
                    AddToSkin(k, point.skin, r);
                    k.vehicle->spriteRenderers.emplace_back(r);
                }
            }
            auto* wayPoint = o->AddComponent<ChainWayPoint>();
            wayPoint->offset = offset;
            // Angles are directions relative to the node, so they are mirrored along with the
            // positions.
            for (float a : point.angles) wayPoint->pointAngles.push_back(k.Turn(a));
        }
        GameObject* strip = GameObject::Create("Track", tracks);
        auto* mesh = strip->AddComponent<engine::MeshRenderer>();
        // If the sprite isn't found the strip is still built, only without a texture.
        if (auto sprite = VehicleArt::GetSprite(b.track->sprite))
            mesh->SetTexture(sprite->texture());
        mesh->SetSortingOrder(b.track->order);
        k.vehicle->chains.emplace_back(strip->AddComponent<Chain>());
    }
    // Wheels outside the track hang directly on the root; for a vehicle without a track that is
    // the whole list.
    for (size_t i = 0; i < b.wheels.size(); ++i)
        if (!built[i]) MakeWheel(k, b.wheels[i], k.root);
}

// Needs the parts in place, since it finds its nodes by name. Names the blueprint leaves empty
// give null nodes.
void BuildWeapon(Build& k) {
    const Blueprint& b = k.b;
    Vehicle& v = *k.vehicle;
    v.turret = k.Part(b.turret);
    v.turretMarker = k.Part(b.turretMarker);
    v.rotateBarrel = k.Part(b.rotateBarrel);
    // Null results are added too, here and for muzzles and shoot points, so each list keeps the
    // blueprint's length and order and an index means the same entry in both.
    for (const auto& name : b.cannons) v.cannons.emplace_back(k.Renderer(name));
    // The offset is along x, so its sign follows the facing: -0.08 moves the barrel left on a
    // right-facing vehicle, and 0.08 moves it right on a mirrored one.
    v.cannonOffset = b.cannonOffset * k.mirror;
    for (const auto& name : b.muzzles) {
        engine::SpriteRenderer* r = k.Renderer(name);
        // Muzzle flashes start disabled, so they don't show before a shot.
        if (r) r->SetEnabled(false);
        v.bulletMuzzles.emplace_back(r);
    }
    for (const auto& name : b.shootPoints) v.bulletShootTransforms.emplace_back(k.Part(name));

    // Muzzle smoke at the main shoot point.
    if (GameObject* at = k.Part(b.turretMarker)) {
        GameObject* o = GameObject::Create("ShootSmoke", at);
        auto* smoke =
            MakeBurst(o, "veh_fx_smoke_puff", 8, Color(0.9f, 0.9f, 0.9f, 0.9f), 1.5f, 0.3f, 25);
        // MakeBurst aims right. With mirror -1 this becomes 90, which aims left, the way the
        // barrel points.
        smoke->shape().rotation = -90 * k.mirror;
        v.shootParticles.emplace_back(smoke);
    }

    // Adds the nodes that only one weapon type needs. Types without a case here make do with the
    // shared nodes above.
    switch (b.weapon) {
        case BulletType::Small: {
            GameObject* tracers = GameObject::Create("Tracers", k.root);
            // The six lines are made once and kept in bulletLines, so a shot can reuse them
            // instead of creating objects. Each is a single straight segment between two points.
            for (int i = 0; i < 6; ++i) {
                auto* line =
                    GameObject::Create("Tracer", tracers)->AddComponent<engine::LineRenderer>();
                line->SetPositionCount(2);
                line->SetWidth(0.04f, 0.02f);
                line->SetColors(Color(1, 0.95f, 0.6f, 1), Color(1, 0.8f, 0.3f, 1));
                line->SetSortingOrder(26);
                v.bulletLines.emplace_back(line);
            }
            GameObject* sparks = GameObject::Create("Sparks", k.root);
            v.bulletSparks.emplace_back(
                MakeBurst(sparks, "veh_fx_spark", 10, Color(1, 0.85f, 0.4f, 1), 3, 0.08f, 27));
            GameObject* ground = GameObject::Create("GroundSparks", k.root);
            v.bulletGroundSparks.emplace_back(MakeBurst(ground, "veh_fx_dust_puff", 10,
                                                        Color(0.8f, 0.7f, 0.5f, 1), 2, 0.15f, 27));
            auto* source = k.root->AddComponent<engine::AudioSource>();
            source->SetOutputAudioMixerGroup(engine::AudioMixer::Current().FindGroup("Effects"));
            v.audioSourceShoot = source;
            break;
        }
        case BulletType::Flame: {
            GameObject* at = k.Part(b.flamethrower);
            v.flamethrower = at;
            GameObject* o = GameObject::Create("Flame", at);
            auto* ps = MakeParticles(o, "veh_fx_flame_puff", 26);
            auto& m = ps->main();
            m.loop = true;
            m.startLifetime = {0.35f, 0.55f};
            // At 9 to 12 units a second for 0.35 to 0.55 seconds, flames reach from about 3.2 to
            // 6.6 units, so speed and lifetime together set how long the jet looks.
            m.startSpeed = {9, 12};
            m.startSize = {0.25f, 0.5f};
            m.startColor = Color(1, 0.55f, 0.15f, 1);
            m.startColor2 = Color(1, 0.85f, 0.3f, 1);
            m.simulationSpace = engine::ParticleSimulationSpace::World;
            m.maxParticles = 200;
            // The emitter starts at zero, and its working rate of 90 is noted in
            // flamerEmissionRates instead, at the same index as the emitter. At 90 a second and at
            // most 0.55 seconds of life about 50 particles are alive, well under the limit of 200.
            ps->emission().rateOverTime = 0;
            ps->shape().angle = 8;
            ps->shape().radius = 0.05f;
            ps->shape().rotation = -90 * k.mirror;
            ps->colorOverLifetime().enabled = true;
            ps->colorOverLifetime().color = Fade(Color::white(), 1);
            ps->sizeOverLifetime().enabled = true;
            ps->sizeOverLifetime().size =
                engine::AnimationClip::LinearCurve({{0, 0.5f}, {1, 2.2f}});
            v.flamerParticles.emplace_back(ps);
            v.flamerEmissionRates.push_back(90);
            break;
        }
        case BulletType::Lightning: {
            if (GameObject* at = k.Part(b.electricity)) {
                // The bolt runs along the emitter's right, unlike the other
                // weapons not turned round for a left-facing unit: the emitter
                // itself is turned to point the way the art does.
                if (k.mirror < 0)
                    at->transform().SetLocalRotation(at->transform().localRotation() + 180);
                auto* bolt = at->AddComponent<engine::LineRenderer>();
                bolt->SetWidth(0.09f, 0.05f);
                bolt->SetColors(Color(0.75f, 0.92f, 1, 1), Color(0.45f, 0.75f, 1, 0.9f));
                bolt->SetSortingOrder(28);
                GameObject* end = GameObject::Create("LightningEnd", at);
                // Lies 15 units along the emitter's own right. It is set directly rather than
                // through Node, because on a left-facing vehicle the half turn above already
                // carries it to the left; mirroring it as well would put it behind.
                end->transform().SetLocalPosition({15, 0, 0});
                auto* electricity = at->AddComponent<Electricity>();
                electricity->lightningBolt = bolt;
                electricity->lightningEnd = end;
                v.electricity = electricity;
                GameObject* o = GameObject::Create("Sparkles", at);
                auto* ps =
                    MakeBurst(o, "veh_fx_spark", 10, Color(0.6f, 0.85f, 1, 1), 2.5f, 0.1f, 27);
                // Sparkles fly off in a ring around the emitter, so they need no direction for the
                // facing.
                ps->shape().shapeType = engine::ParticleShapeType::Circle;
                v.lightningSparkles = ps;
            }
            // Set outside the emitter check, so the liquid tank works from its own blueprint
            // entry.
            v.lightningLiquidTank = k.Part(b.lightningTank);
            v.lightningLiquidTankMoveFrom = b.lightningTankFrom;
            v.lightningLiquidTankMoveTo = b.lightningTankTo;
            break;
        }
        default:
            break;
    }
}

void BuildCrew(Build& k) {
    // Without a crew the torso, hats and ragdoll of the vehicle stay unset.
    if (!k.b.crew) return;
    const auto& c = *k.b.crew;
    Vehicle& v = *k.vehicle;
    GameObject* crew = k.Node("Crew", k.ParentOr(c.parent), c.position);
    crew->transform().SetLocalScale({c.scale, c.scale, 1});
    auto* driver = crew->AddComponent<Driver>();

    GameObject* seated = k.Node("Torso", crew, {0, 0});
    driver->torsoRenderer = k.AddSprite(seated, "veh_crew_torso", c.order);
    v.torso = seated;
    const char* hatSprites[] = {"veh_crew_hat", "veh_crew_helmet"};
    for (int i = 0; i < 2; ++i) {
        GameObject* hat = k.Node(i == 0 ? "Hat" : "Helmet", seated, {0.0f, 0.2f});
        auto* r = k.AddSprite(hat, hatSprites[i], c.order + 1);
        engine::Rigidbody2DDef def;
        // The hat has a body and a box from the start, but both are off, so it simply rides on the
        // torso. Switching them on lets it move as an object of its own.
        def.simulated = false;
        def.mass = 0.05f;
        hat->AddComponent<engine::Rigidbody2D>(def);
        auto* box = hat->AddComponent<engine::BoxCollider2D>(Vector2{0.16f, 0.08f});
        box->SetEnabled(false);
        if (i == 0) driver->hatRenderer = r;
        // Both kinds of headgear are built and only the hat is shown, so changing to the helmet
        // means toggling objects.
        hat->SetActive(i == 0);
        v.hats.emplace_back(hat);
    }

    // The ragdoll waits, hidden, for the unit's death.
    GameObject* ragdoll = k.Node("Ragdoll", k.root, k.b.crew->position + Vector2{0, 0.1f});
    // The ragdoll hangs on the root rather than on the crew's part, so it doesn't inherit the
    // crew's scale.
    ragdoll->SetActive(false);
    engine::Rigidbody2DDef def;
    def.mass = 0.1f;
    def.simulated = false;
    // One body and one box carry the whole figure. The limbs added below are only sprites fixed to
    // it.
    v.ragdollRigidbody = ragdoll->AddComponent<engine::Rigidbody2D>(def);
    ragdoll->AddComponent<engine::BoxCollider2D>(Vector2{0.14f, 0.3f});
    struct Limb {
        const char* name;
        const char* sprite;
        Vector2 at;
        // Points at the driver's own field, so the loop below can hand each new renderer to the
        // right one.
        engine::Ref<engine::SpriteRenderer>* slot;
    };
    Limb limbs[] = {{"Leg", "veh_crew_leg", {0.0f, -0.16f}, &driver->ragdollLegRenderer},
                    {"Foot", "veh_crew_foot", {0.04f, -0.27f}, &driver->ragdollFootRenderer},
                    {"Torso", "veh_crew_torso", {0, 0}, &driver->ragdollTorsoRenderer},
                    {"Arm", "veh_crew_arm", {0.05f, 0.0f}, &driver->ragdollArmRenderer}};
    // Counts up through the limbs and then the hats: the leg gets 40, the arm 43, the hat 44 and
    // the helmet 45, so later entries are drawn over earlier ones.
    int order = 40;
    for (auto& limb : limbs) {
        auto* r = k.AddSprite(k.Node(limb.name, ragdoll, limb.at), limb.sprite, order++);
        *limb.slot = r;
        v.ragdollRenderers.emplace_back(r);
    }
    for (int i = 0; i < 2; ++i) {
        GameObject* hat = k.Node(i == 0 ? "Hat" : "Helmet", ragdoll, {0, 0.2f});
        auto* r = k.AddSprite(hat, hatSprites[i], order++);
        if (i == 0) driver->ragdollHatRenderer = r;
        v.ragdollRenderers.emplace_back(r);
        hat->SetActive(i == 0);
        v.ragdollHats.emplace_back(hat);
    }
    v.driverRagdoll = ragdoll;
}

// Wreck pieces are made along with the vehicle but kept dormant: body not simulated, collider and
// sprite disabled. All three must be switched on for a piece to show and fall.
void BuildScraps(Build& k) {
    if (k.b.scraps.empty()) return;
    GameObject* holder = k.Node("Scraps", k.root, {0, 0});
    int i = 0;
    for (const auto& s : k.b.scraps) {
        GameObject* o = k.Node("Scrap" + std::to_string(i++), holder, s.position, s.rotation);
        auto* scrap = o->AddComponent<Scrap>();
        engine::Rigidbody2DDef def;
        def.mass = s.mass;
        def.simulated = false;
        def.angularDrag = 0.2f;
        scrap->body = o->AddComponent<engine::Rigidbody2D>(def);
        // The box is symmetric, so its size needs no mirroring; Node has already mirrored its
        // place and tilt.
        auto* box = o->AddComponent<engine::BoxCollider2D>(s.size);
        box->SetEnabled(false);
        scrap->collider2d = box;
        if (!s.sprite.empty()) {
            auto* r = k.AddSprite(o, s.sprite, s.order);
            r->SetEnabled(false);
            scrap->sprite = r;
        }
        k.vehicle->scraps.emplace_back(scrap);
    }
}

void BuildIndicators(Build& k) {
    const Blueprint& b = k.b;
    Vehicle& v = *k.vehicle;
    if (b.reloadLights) {
        const auto& l = *b.reloadLights;
        GameObject* holder = k.Node("ReloadLights", k.ParentOr(l.parent), l.position);
        for (size_t r = 0; r < l.rows.size(); ++r) {
            // The lights go into one flat list, row after row, and this records how many belong to
            // each row. Rows of 3 and 2 give five lights, the second row starting at index 3.
            v.lightsPerBatch.push_back(l.rows[r]);
            // Column and row set the place. With both spacings at 0.09, the second light of the
            // second row sits at {0.09, -0.09} from the holder. The row is cast before it is
            // negated because negating an unsigned value would wrap round.
            for (int j = 0; j < l.rows[r]; ++j) {
                GameObject* o =
                    k.Node("Light", holder, {j * l.spacing, -static_cast<float>(r) * l.rowSpacing});
                v.reloadLights.emplace_back(k.AddSprite(o, "veh_reload_light", l.order));
            }
        }
    }
    if (b.healthBar) {
        GameObject* holder = k.Node("HealthBar", k.root, *b.healthBar);
        // Base and bar are made without Node and AddSprite, so neither their places nor their
        // pictures are mirrored on a left-facing vehicle.
        GameObject* base = GameObject::Create("Base", holder);
        base->AddComponent<engine::SpriteRenderer>(VehicleArt::GetSprite("veh_healthbar_base"))
            ->SetSortingOrder(50);
        GameObject* bar = GameObject::Create("Bar", holder);
        // Sits half a unit to the left of the holder in both facings; only the holder's own place
        // is mirrored.
        bar->transform().SetLocalPosition({-0.5f, 0, 0});
        bar->AddComponent<engine::SpriteRenderer>(VehicleArt::GetSprite("veh_healthbar_fill"))
            ->SetSortingOrder(51);
        v.healthBarBase = base;
        v.healthBar = bar;
        // The bar reads left to right on either side of an arena.
        if (k.tank) k.tank->componentsToFlip.emplace_back(holder);
    }
}

void BuildEffects(Build& k) {
    const Blueprint& b = k.b;
    Vehicle& v = *k.vehicle;
    for (Vector2 at : b.fumes)
        v.fumes.emplace_back(MakeFumes(k.Node("Fumes", k.root, at), k.mirror));
    for (Vector2 at : b.dust) v.dustParticles.emplace_back(MakeDust(k.Node("Dust", k.root, at)));
    for (const auto& d : b.damage) {
        GameObject* o =
            k.Node(d.effect == "fire" ? "Fire" : "Smoke", k.ParentOr(d.parent), d.position);
        MakeDamageEffect(o, d.effect == "fire");
        // The effect would start at once on an active object. The entry added next pairs the
        // object with its health fraction, so it can be switched on later.
        o->SetActive(false);
        v.setActiveAtHealth.push_back({true, d.health, o});
    }
    GameObject* explosion = k.Node("Explosion", k.root, {0, 0.2f});
    v.explosionParticles.emplace_back(
        MakeBurst(explosion, "veh_fx_flame_puff", 30, Color(1, 0.7f, 0.25f, 1), 4, 0.6f, 60));
    // An explosion throws its particles outward all round instead of along the barrel.
    v.explosionParticles.back()->shape().shapeType = engine::ParticleShapeType::Circle;
    GameObject* smoke = k.Node("BlackSmoke", k.root, {0, 0.3f});
    auto* black = MakeDamageEffect(smoke, false);
    // This object stays active, unlike the damage effects above, so automatic start has to be
    // turned off to keep the smoke for later.
    black->main().playOnAwake = false;
    v.blackSmoke.emplace_back(black);

    // These are empty nodes: they only mark places that move with the vehicle.
    v.cameraFollowTransform = k.Node("CameraFollow", k.root, b.cameraFollow);
    v.circleSawContainer = k.Node("CircleSaw", k.root, b.circleSaw);
    v.forceFieldScale = b.forceFieldScale;
    if (k.tank)
        k.tank->airControlPointBack = k.Node("AirControlPointBack", k.root, b.airControlPointBack);

    // Helicopters get no engine source in this step, so audioSourceEngine isn't set here for them.
    if (b.kind != VehicleKind::Helicopter) {
        auto* engineSound = k.root->AddComponent<engine::AudioSource>();
        engineSound->SetVolume(VehicleVariables().engineMinVolume);
        VehicleSound::SetEngineLoop(engineSound, b.engineSound);
        v.audioSourceEngine = engineSound;
    }
    // Only left-facing vehicles, the PvE enemies, get a source for the aiming sound.
    if (b.facingLeft) {
        auto* aim = k.root->AddComponent<engine::AudioSource>();
        aim->SetOutputAudioMixerGroup(engine::AudioMixer::Current().FindGroup("Effects"));
        v.audioSourceAimSound = aim;
    }
}

// Builds a two-state controller that switches on IsWalking alone and starts in Idle. Walk is tied
// to the Speed parameter, which begins at 0, so code driving the walker has to set both
// parameters.
std::shared_ptr<engine::AnimatorController> WalkController(const Blueprint::Legs& legs) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {{"Speed", engine::AnimatorParameterType::Float, 0},
                              {"IsWalking", engine::AnimatorParameterType::Bool, 0}};
    auto walk = engine::AnimationClip::FromJson(legs.walkClip);
    // An idle clip is optional. When it is missing or can't be read the Idle state has no clip,
    // and the walk clip is treated the same way if reading fails.
    auto idle =
        legs.idleClip.is_null() ? std::nullopt : engine::AnimationClip::FromJson(legs.idleClip);
    engine::AnimatorState idleState{
        "Idle", idle ? std::make_shared<engine::AnimationClip>(*idle) : nullptr, 1, ""};
    engine::AnimatorState walkState{
        "Walk", walk ? std::make_shared<engine::AnimationClip>(*walk) : nullptr, 1, "Speed"};
    controller->states = {idleState, walkState};
    controller->transitions = {
        {"Idle", "Walk", {{engine::AnimatorConditionMode::If, "IsWalking", 0}}, false, 1},
        {"Walk", "Idle", {{engine::AnimatorConditionMode::IfNot, "IsWalking", 0}}, false, 1}};
    controller->defaultState = "Idle";
    return controller;
}

// The caller must have checked that the blueprint has legs, since they are read without a test
// here.
void BuildLegs(Build& k, Walker& w) {
    const auto& legs = *k.b.legs;
    w.pivotBack = k.Part(legs.pivotBack);
    w.pivotFront = k.Part(legs.pivotFront);
    w.chassis = k.Part(legs.chassis);
    k.root->AddComponent<engine::Animator>(WalkController(legs));
    // The first point is the back foot and the second the front. With only one given, the front
    // falls back to {0.6, -0.5}. Node mirrors the points afterwards, defaults included.
    Vector2 backAt = legs.stepDust.size() > 0 ? legs.stepDust[0] : Vector2{-0.6f, -0.5f};
    Vector2 frontAt = legs.stepDust.size() > 1 ? legs.stepDust[1] : Vector2{0.6f, -0.5f};
    w.backStepParticlePosition = k.Node("BackStep", k.root, backAt);
    w.frontStepParticlePosition = k.Node("FrontStep", k.root, frontAt);
    GameObject* dust = GameObject::Create("StepDust", k.root);
    auto* ps = MakeBurst(dust, "veh_fx_dust_puff", 6, Color(0.82f, 0.72f, 0.52f, 1), 1, 0.25f, 30);
    // Replaces the sideways aim from MakeBurst with a wide spray pointing up, which looks the same
    // for both facings.
    ps->shape().rotation = 0;
    ps->shape().angle = 70;
    w.walkParticles.emplace_back(ps);
}

void BuildRack(Build& k, Mech& m) {
    const auto& rack = *k.b.rack;
    // Drops the shoot points BuildWeapon added, so the rack's slots alone decide the firing order.
    // This step must therefore run after BuildWeapon.
    m.bulletShootTransforms.clear();
    for (const auto& slot : rack.slots) {
        GameObject* at = k.Part(slot);
        m.bulletShootTransforms.emplace_back(at);
        Mech::ParticleSystemGroup group;
        if (at) {
            GameObject* o = GameObject::Create("LaunchSmoke", at);
            group.group.emplace_back(MakeBurst(o, "veh_fx_smoke_puff", 6,
                                               Color(0.9f, 0.9f, 0.9f, 0.9f), 1.2f, 0.25f, 25));
        }
        // A group is added even when the slot's part is missing, only empty, so group i keeps
        // belonging to shoot point i.
        m.shootParticleGroups.push_back(std::move(group));
    }
    for (const auto& missile : rack.missiles) m.missileSprites.emplace_back(k.Renderer(missile));
}

// Walkers and mechs are stored as tanks too, so the steps that fill in skins, the flip list or the
// air control point treat them alike.
Vehicle* MakeBodyComponent(Build& k) {
    switch (k.b.kind) {
        case VehicleKind::Tank:
            return k.tank = k.root->AddComponent<TankContainer>();
        case VehicleKind::Walker:
            return k.tank = k.root->AddComponent<Walker>();
        case VehicleKind::Mech:
            return k.tank = k.root->AddComponent<Mech>();
        case VehicleKind::Helicopter:
            return k.root->AddComponent<Helicopter>();
    }
    return nullptr;
}

// The helicopter test comes first, so a left-facing helicopter also lands on "Flying".
std::string DefaultLayer(const Blueprint& b) {
    if (b.kind == VehicleKind::Helicopter) return "Flying";
    return b.facingLeft ? "EnemyTank" : "PlayerTank";
}

// Overwrites the layer of the whole subtree, so it has to run after the last node is made and
// before a single node is given a different one.
void SetLayerRecursive(GameObject* o, int layer) {
    o->SetLayer(layer);
    for (auto& child : o->children()) SetLayerRecursive(child.get(), layer);
}

}  // namespace

// Answers the vehicle component on the new root. With options.activate off the tree is returned
// still switched off, and the caller has to activate it.
Vehicle* VehicleBuilder::Build(const VehicleBlueprint& b, GameObject* parent, Vector3 position,
                               const Options& options) {
    ::game::Build k(b);
    k.mirror = b.facingLeft ? -1.0f : 1.0f;
    // Created inactive, so components added step by step don't come to life on a half-built
    // vehicle.
    k.root = GameObject::Create(b.name, parent, false);
    k.root->transform().SetPosition(position);
    // Must come before the steps, since they write through k.vehicle and test k.tank.
    k.vehicle = MakeBodyComponent(k);
    if (k.tank) k.tank->tankType = b.tankType;
    k.vehicle->BulletDef.type = b.weapon;

    BuildBody(k);
    BuildParts(k);
    BuildWheelsAndTrack(k);
    BuildWeapon(k);
    BuildCrew(k);
    BuildScraps(k);
    BuildIndicators(k);
    BuildEffects(k);
    // The type checks keep an optional blueprint section from being applied to the wrong kind:
    // legs on a plain tank are ignored.
    if (auto* walker = dynamic_cast<Walker*>(k.vehicle); walker && b.legs) {
        BuildLegs(k, *walker);
        // A kinematic body takes no torque: the walk keeps the kick visual.
        walker->recoilRigidbody = k.root->GetComponent<engine::Rigidbody2D>();
    }
    if (auto* mech = dynamic_cast<Mech*>(k.vehicle); mech && b.rack) BuildRack(k, *mech);
    if (auto* heli = dynamic_cast<Helicopter*>(k.vehicle); heli && b.rotors) {
        heli->mainRotor = k.Renderer(b.rotors->main);
        heli->rearRotor = k.Renderer(b.rotors->rear);
        // Both limits change sign for a left-facing helicopter: -8 and 8 become 8 and -8, so
        // minAngle then holds the larger number.
        heli->minAngle = b.rotors->minAngle * k.mirror;
        heli->maxAngle = b.rotors->maxAngle * k.mirror;
        heli->unitsAbovePlayer = b.rotors->unitsAbovePlayer;
    }

    // A layer named in the options replaces the default. It also skips the "EnemyTankMain" step
    // below, so the hull then shares the layer of its parts.
    int layer =
        engine::LayerMask::NameToLayer(options.layer.empty() ? DefaultLayer(b) : options.layer);
    // A negative result means the layer name is unknown, and the vehicle goes on layer 0.
    SetLayerRecursive(k.root, layer < 0 ? 0 : layer);
    // A PvE unit's hull is its main body: blasts, rays and beams look for
    // "EnemyTankMain", so on plain "EnemyTank" only a direct shell hit would
    // ever hurt it. The wheels and parts keep "EnemyTank".
    if (options.layer.empty() && DefaultLayer(b) == "EnemyTank")
        k.root->SetLayer(engine::LayerMask::NameToLayer("EnemyTankMain"));
    // Comes last, so the vehicle wakes with its tree, references and layers complete.
    if (options.activate) k.root->SetActive(true);
    return k.vehicle;
}

namespace {
// A static inside a function is created on first use, so lookups work even during the start-up of
// other static objects. An empty optional records a template that failed to load.
std::map<std::string, std::optional<VehicleBlueprint>>& Cache() {
    static std::map<std::string, std::optional<VehicleBlueprint>> cache;
    return cache;
}
}  // namespace

// Reads a template on first request and answers from the cache afterwards. Failures are cached
// too, so a bad blueprint logs its errors once and isn't read again until ClearCache. The pointer
// stays valid while other templates are added, because map entries don't move.
const VehicleBlueprint* VehicleBuilder::Find(const std::string& templateName) {
    auto& cache = Cache();
    auto it = cache.find(templateName);
    if (it == cache.end()) {
        std::vector<std::string> errors;
        auto blueprint = VehicleBlueprint::Load(templateName, errors);
        for (const auto& e : errors) engine::Log::Error("vehicle blueprint " + e);
        it = cache.emplace(templateName, std::move(blueprint)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Answers null when the template can't be loaded, so callers must check the result; Find has
// already logged why.
Vehicle* VehicleBuilder::Instantiate(const std::string& templateName, GameObject* parent,
                                     Vector3 position, const Options& options) {
    const VehicleBlueprint* b = Find(templateName);
    return b ? Build(*b, parent, position, options) : nullptr;
}

// Makes pointers handed out by Find invalid, so they must not be kept across this call. The next
// Find reads the file again.
void VehicleBuilder::ClearCache() {
    Cache().clear();
}

}  // namespace game
