/*
 * Reads a level's look from JSON, checks it and builds the scene tree from it. ForLevel looks in a
 * process-wide cache first, then parses the file and hands it to FromJson, which walks the
 * surfaces and layers with Reader objects that share one error list. A single problem rejects the
 * whole file, and ForLevel then keeps a plain fallback in its place. Build creates the ground
 * holders and calls BuildLayer for each layer, whose parallax component can call BuildLayer again
 * for more tiles. The ground meshes and the collider leave here without a shape.
 */
#include "battle/level_blueprint.h"

#include <fstream>
#include <map>

#include "battle/parallax_layer.h"
#include "battle/theme.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/render/art.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using json = nlohmann::json;

namespace {

constexpr float kGroundFriction = 0.8f;

// Reads the members of one object, noting every problem with its path.
class Reader {
  public:
    // Keeps references to the JSON value and the error list, so both must outlive the reader. An
    // absent key leaves the caller's default untouched, and a value of the wrong type also leaves
    // it but adds a problem. Reading therefore carries on after a mistake, and one pass can report
    // several.
    Reader(const json& j, std::string path, std::vector<std::string>& errors)
        : j_(j), path_(std::move(path)), errors_(errors) {}

    // The readers below ask this before they use j_[key]: on a const JSON value, operator[]
    // requires the key to be there. It also answers false when the value is not an object at all.
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
    void Problem(const std::string& key, const std::string& what) const {
        errors_.push_back(path_ + "." + key + ": " + what);
    }
    std::string Path(const std::string& key) const { return path_ + "." + key; }
    const json& At(const char* key) const { return j_.at(key); }

    void Text(const char* key, std::string& out) const {
        if (!Has(key)) return;
        if (!j_[key].is_string()) return Problem(key, "not a text");
        out = j_[key].get<std::string>();
    }
    // Checks the resulting name, not the key, so a default already in `out` is checked too. An
    // empty optional sprite passes without a problem.
    void Sprite(const char* key, std::string& out, bool required) const {
        Text(key, out);
        if (out.empty()) {
            if (required) Problem(key, "a sprite is needed");
            return;
        }
        if (!engine::Art::Has(out)) Problem(key, "no sprite \"" + out + "\"");
    }
    void Number(const char* key, float& out) const {
        if (!Has(key)) return;
        if (!j_[key].is_number()) return Problem(key, "not a number");
        // The finite check comes after the conversion, so that a number too large for a float,
        // such as 1e39, is reported as well.
        const float v = j_[key].get<float>();
        if (!std::isfinite(v)) return Problem(key, "not a finite number");
        out = v;
    }
    // The test runs on whatever `out` holds after reading, so a missing key passes as long as the
    // default is above 0.
    void Positive(const char* key, float& out) const {
        Number(key, out);
        if (!(out > 0)) Problem(key, "must be above 0");
    }
    void Int(const char* key, int& out) const {
        if (!Has(key)) return;
        // The JSON type decides, not the value: 3 is accepted and 3.0 is refused.
        if (!j_[key].is_number_integer()) return Problem(key, "not a whole number");
        out = j_[key].get<int>();
    }
    void Bool(const char* key, bool& out) const {
        if (!Has(key)) return;
        if (!j_[key].is_boolean()) return Problem(key, "not true or false");
        out = j_[key].get<bool>();
    }
    template <class V, int N>
    void Vec(const char* key, V& out) const {
        if (!Has(key)) return;
        const json& a = j_[key];
        if (!a.is_array() || a.size() != N)
            return Problem(key, "needs " + std::to_string(N) + " numbers");
        // Values are gathered here first, so a list with a bad entry leaves `out` as it was
        // instead of half written. Only N of 2 or 3 is ever stored.
        float v[N];
        for (int i = 0; i < N; ++i) {
            if (!a[i].is_number() || !std::isfinite(a[i].get<float>()))
                return Problem(key, "needs " + std::to_string(N) + " numbers");
            v[i] = a[i].get<float>();
        }
        if constexpr (N == 2) out = {v[0], v[1]};
        if constexpr (N == 3) out = {v[0], v[1], v[2]};
    }
    void Range(const char* key, MinMaxFloat& out) const {
        if (!Has(key)) return;
        // A lone number stands for a range without spread: 2 gives {2, 2}, while [1, 3] gives {1,
        // 3}.
        if (j_[key].is_number()) {
            out = {j_[key].get<float>(), j_[key].get<float>()};
            return;
        }
        // Starts from the current range, because Vec leaves its target alone on failure and the
        // result is written back either way.
        Vector2 v{out.min, out.max};
        Vec<Vector2, 2>(key, v);
        out = {v.x, v.y};
    }
    // Unlike Range, this takes no single number; the list needs exactly two whole numbers.
    void IntRange(const char* key, MinMaxInt& out) const {
        if (!Has(key)) return;
        const json& a = j_[key];
        if (!a.is_array() || a.size() != 2 || !a[0].is_number_integer() ||
            !a[1].is_number_integer())
            return Problem(key, "needs two whole numbers");
        out = {a[0].get<int>(), a[1].get<int>()};
    }
    void Colour(const char* key, Color& out) const {
        if (!Has(key)) return;
        if (!j_[key].is_string()) return Problem(key, "not a colour");
        auto c = engine::Art::ParseColor(j_[key].get<std::string>());
        if (!c) return Problem(key, "unknown colour \"" + j_[key].get<std::string>() + "\"");
        out = *c;
    }

  private:
    const json& j_;
    std::string path_;
    std::vector<std::string>& errors_;
};

LevelBlueprint::Surface ReadSurface(const Reader& r) {
    LevelBlueprint::Surface s;
    r.Sprite("sprite", s.sprite, true);
    r.Colour("tint", s.tint);
    r.Int("order", s.order);
    return s;
}

LevelBlueprint::Particles ReadParticles(const Reader& r) {
    LevelBlueprint::Particles p;
    r.Sprite("sprite", p.sprite, false);
    r.Vec<Vector2, 2>("position", p.position);
    r.Text("shape", p.shape);
    // An unknown shape is refused here, since AddParticles would quietly treat it as Edge.
    if (p.shape != "Edge" && p.shape != "Cone" && p.shape != "Circle")
        r.Problem("shape", "Edge, Cone or Circle");
    r.Number("radius", p.radius);
    r.Number("angle", p.angle);
    r.Number("rotation", p.rotation);
    r.Number("rate", p.rate);
    r.Range("lifetime", p.lifetime);
    r.Range("speed", p.speed);
    r.Range("size", p.size);
    r.Range("spin", p.spin);
    r.Colour("color", p.color);
    // Must stand between the two reads: without a "color2" the particles then keep the one colour
    // given, instead of mixing it with the white default.
    p.color2 = p.color;
    r.Colour("color2", p.color2);
    r.Bool("fade", p.fade);
    r.Number("gravity", p.gravity);
    r.Vec<Vector2, 2>("velocity", p.velocity);
    r.Int("maxParticles", p.maxParticles);
    r.Number("prewarm", p.prewarm);
    r.Int("order", p.order);
    if (p.rate < 0) r.Problem("rate", "must not be negative");
    // Only the lower end is tested. The default of 5 passes when the key is absent.
    if (!(p.lifetime.min > 0)) r.Problem("lifetime", "must be above 0");
    if (p.maxParticles < 0) r.Problem("maxParticles", "must not be negative");
    return p;
}

// The error list is passed beside the reader because each sprite and particle entry gets a reader
// of its own, which has to write to the same list.
LevelBlueprint::Layer ReadLayer(const Reader& r, std::vector<std::string>& errors) {
    LevelBlueprint::Layer l;
    r.Text("name", l.name);
    r.Vec<Vector3, 3>("position", l.position);
    r.Positive("width", l.width);
    r.Positive("height", l.height);
    r.Vec<Vector3, 3>("moveSpeedRelativeToCamera", l.moveSpeedRelativeToCamera);
    r.Vec<Vector3, 3>("movePerFrame", l.movePerFrame);
    r.IntRange("particleCountLimits", l.particleCountLimits);
    r.Int("order", l.order);
    // Runs `read` on each entry of an optional list. The index goes into the path, so a problem
    // reads like "level_3.layers[1].sprites[0].sprite: a sprite is needed".
    auto list = [&](const char* key, auto&& read) {
        if (!r.Has(key)) return;
        const json& a = r.At(key);
        if (!a.is_array()) return r.Problem(key, "not a list");
        for (size_t i = 0; i < a.size(); ++i)
            read(Reader(a[i], r.Path(key) + "[" + std::to_string(i) + "]", errors));
    };
    list("sprites", [&](const Reader& s) {
        LevelBlueprint::SpritePart part;
        s.Sprite("sprite", part.sprite, true);
        s.Vec<Vector2, 2>("position", part.position);
        // A single number scales both axes, so 2 becomes {2, 2}. Anything else goes to Vec, which
        // reports a value that is not a pair.
        if (s.Has("scale") && s.At("scale").is_number()) {
            const float k = s.At("scale").get<float>();
            part.scale = {k, k};
        } else {
            s.Vec<Vector2, 2>("scale", part.scale);
        }
        s.Colour("tint", part.tint);
        s.Int("order", part.order);
        s.Bool("flipX", part.flipX);
        l.sprites.push_back(part);
    });
    list("particles", [&](const Reader& p) { l.particles.push_back(ReadParticles(p)); });
    return l;
}

// Has no layers, so Build makes only the ground from it. ParseColor must know both colour names,
// as its results are dereferenced directly.
LevelBlueprint Fallback(int number) {
    LevelBlueprint b;
    b.name = "Level " + std::to_string(number);
    b.ground = {"white_square", *engine::Art::ParseColor("grass"), -10};
    b.middleGround = {"white_square", *engine::Art::ParseColor("dirt"), -9};
    return b;
}

std::shared_ptr<engine::Texture> TextureOf(const std::string& sprite) {
    auto s = engine::Art::GetSprite(sprite);
    return s ? s->texture() : nullptr;
}

engine::MeshRenderer* AddSurface(GameObject* o, const LevelBlueprint::Surface& s) {
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetTexture(TextureOf(s.sprite));
    r->SetColor(s.tint);
    r->SetSortingOrder(s.order);
    // The texture repeats along x only. That fits the ground generator's coordinates, where u is x
    // itself and v stays between 0 at the bottom and 1 at the surface.
    r->SetRepeat(true, false);
    return r;
}

engine::ParticleSystem* AddParticles(GameObject* parent, const LevelBlueprint::Particles& d,
                                     int layerOrder, int physicsLayer) {
    auto* o = GameObject::Create("Particles", parent);
    o->SetLayer(physicsLayer);
    o->transform().SetLocalPosition({d.position.x, d.position.y, 0});
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    auto& main = ps->main();
    main.loop = true;
    main.duration = 5;
    main.startLifetime = {d.lifetime.min, d.lifetime.max};
    main.startSpeed = {d.speed.min, d.speed.max};
    main.startSize = {d.size.min, d.size.max};
    main.startRotation = {d.spin.min, d.spin.max};
    main.startColor = d.color;
    main.startColor2 = d.color2;
    main.gravityModifier = d.gravity;
    main.maxParticles = d.maxParticles;
    // Local space makes living particles travel with their tile as the layer scrolls.
    main.simulationSpace = engine::ParticleSimulationSpace::Local;
    ps->emission().rateOverTime = d.rate;
    auto& shape = ps->shape();
    shape.shapeType = d.shape == "Cone"     ? engine::ParticleShapeType::Cone
                      : d.shape == "Circle" ? engine::ParticleShapeType::Circle
                                            : engine::ParticleShapeType::Edge;
    shape.radius = d.radius;
    shape.angle = d.angle;
    shape.rotation = d.rotation;
    // The opacity rises until 20 percent of the life, holds until 75 percent and then falls to
    // nothing. For a particle that lives 5 seconds, this means fully visible from 1 to 3.75
    // seconds.
    if (d.fade) {
        ps->colorOverLifetime().enabled = true;
        ps->colorOverLifetime().color = engine::Gradient({{Color::white(), 0}, {Color::white(), 1}},
                                                         {{0, 0}, {1, 0.2f}, {1, 0.75f}, {0, 1}});
    }
    if (d.velocity.x != 0 || d.velocity.y != 0) {
        ps->velocityOverLifetime().enabled = true;
        ps->velocityOverLifetime().linear = d.velocity;
    }
    // With no sprite named, the system keeps the look it was created with.
    if (!d.sprite.empty()) ps->SetSprite(engine::Art::GetSprite(d.sprite));
    ps->SetSortingOrder(layerOrder + d.order);
    return ps;
}

// A function-local static is created on first use. A std::map does not move its entries when
// others are added, which lets ForLevel hand out references.
std::map<int, LevelBlueprint>& Cache() {
    static std::map<int, LevelBlueprint> cache;
    return cache;
}

}  // namespace

std::filesystem::path LevelBlueprint::Folder() {
    return engine::Paths::AssetsDir() / "levels";
}

// Counts on disk at every call and stops at the first gap: with files for levels 1, 2 and 4 it
// answers 2.
int LevelBlueprint::ShippedCount() {
    int n = 0;
    while (std::filesystem::exists(Folder() / ("level_" + std::to_string(n + 1) + ".json"))) ++n;
    return n;
}

// References that ForLevel gave out before are invalid after this; the next call reads the file
// again.
void LevelBlueprint::ClearCache() {
    Cache().clear();
}

std::optional<LevelBlueprint> LevelBlueprint::FromJson(const json& j, const std::string& name,
                                                       std::vector<std::string>& errors) {
    // The caller's list may already hold entries, so success means that this call added none, not
    // that the list is empty.
    const size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(name + ": not an object");
        return std::nullopt;
    }
    Reader r(j, name, errors);
    LevelBlueprint b;
    r.Text("name", b.name);
    r.Number("groundY", b.groundY);
    // Either one missing is a problem, filed under "ground". The one that is present is still read
    // below, so its own mistakes are listed too.
    if (!r.Has("ground") || !r.Has("middleGround"))
        r.Problem("ground", "both \"ground\" and \"middleGround\" are needed");
    if (r.Has("ground")) b.ground = ReadSurface(Reader(r.At("ground"), name + ".ground", errors));
    if (r.Has("middleGround"))
        b.middleGround = ReadSurface(Reader(r.At("middleGround"), name + ".middleGround", errors));
    if (r.Has("layers")) {
        const json& a = r.At("layers");
        if (!a.is_array()) {
            r.Problem("layers", "not a list");
        } else {
            for (size_t i = 0; i < a.size(); ++i) {
                const std::string path = name + ".layers[" + std::to_string(i) + "]";
                b.layers.push_back(ReadLayer(Reader(a[i], path, errors), errors));
            }
        }
    }
    if (errors.size() != before) return std::nullopt;
    return b;
}

// The reference stays valid until ClearCache. A fallback is cached like a good file, so a file
// repaired while the game runs is not picked up before the cache is cleared.
const LevelBlueprint& LevelBlueprint::ForLevel(int number) {
    auto& cache = Cache();
    if (auto it = cache.find(number); it != cache.end()) return it->second;
    const std::string name = "level_" + std::to_string(number);
    std::vector<std::string> errors;
    std::optional<LevelBlueprint> b;
    std::ifstream in(Folder() / (name + ".json"));
    if (!in) {
        errors.push_back(name + ": no such file in " + Folder().string());
    } else {
        // With exceptions turned off, a syntax error comes back as a discarded value, which is
        // tested before FromJson sees it.
        json j = json::parse(in, nullptr, false);
        if (j.is_discarded())
            errors.push_back(name + ": not valid JSON");
        else
            b = FromJson(j, name, errors);
    }
    if (!b) {
        for (const auto& e : errors) engine::Log::Warning("level look: " + e);
        engine::Log::Warningf("level {} is drawn plain", number);
        b = Fallback(number);
    }
    return cache.emplace(number, std::move(*b)).first->second;
}

GameObject* LevelBlueprint::BuildLayer(const Layer& layer, GameObject* parent, Vector3 position) {
    const int background = engine::LayerMask::NameToLayer("Background");
    // Created inactive and switched on only after the parallax fields, sprites and particle
    // systems are in place, so that nothing runs half set up.
    auto* root = GameObject::Create("Layer " + layer.name, parent, false);
    root->SetLayer(background);
    // This is a world position, unlike those of the sprites and particles, which are local to this
    // root.
    root->transform().SetPosition(position);
    auto* p = root->AddComponent<ParallaxLayer>();
    p->moveSpeedRelativeToCamera = layer.moveSpeedRelativeToCamera;
    p->movePerFrame = layer.movePerFrame;
    p->bounds = {position, {layer.width, layer.height, 0}};
    p->particleCountLimits = layer.particleCountLimits;
    // Captures the layer by value: the function is stored in the component and may be called long
    // after the reference passed in here, perhaps into the cache, is gone. Each tile made this way
    // gets its own makeTile.
    p->makeTile = [layer](GameObject* tileParent, Vector3 at) {
        return BuildLayer(layer, tileParent, at);
    };
    for (const auto& s : layer.sprites) {
        auto* o = GameObject::Create(s.sprite, root);
        o->SetLayer(background);
        o->transform().SetLocalPosition({s.position.x, s.position.y, 0});
        o->transform().SetLocalScale({s.scale.x, s.scale.y, 1});
        auto* r = o->AddComponent<engine::SpriteRenderer>(engine::Art::GetSprite(s.sprite));
        r->SetColor(s.tint);
        r->SetFlipX(s.flipX);
        // Part orders are relative: layer order -50 with part order 2 gives -48. Particles are
        // offset in the same way.
        r->SetSortingOrder(layer.order + s.order);
    }
    // Filled in the order of layer.particles, one system per entry, because the warm-up below
    // pairs the two lists by index.
    std::vector<engine::ParticleSystem*> systems;
    for (const auto& d : layer.particles)
        systems.push_back(AddParticles(root, d, layer.order, background));
    root->SetActive(true);
    // Ambient effects are already under way when the level appears.
    // A system moves its particles once per call, so the warm-up runs in
    // frame-sized steps.
    constexpr float kWarmStep = 1.0f / 30;
    // A prewarm of 1 second takes about 30 steps; one of 0 takes none.
    for (size_t i = 0; i < systems.size(); ++i)
        for (float t = 0; t < layer.particles[i].prewarm; t += kWarmStep)
            systems[i]->Simulate(kWarmStep);
    return root;
}

Theme* LevelBlueprint::Build() const {
    auto* root = GameObject::Create("Theme", nullptr, false);
    auto* theme = root->AddComponent<Theme>();

    // This local hides the member of the same name, hence `this->ground` for the surface below.
    auto* ground = GameObject::Create("Ground", root);
    ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    ground->transform().SetLocalPosition({0, groundY, 0});
    theme->groundMesh = AddSurface(ground, this->ground);
    theme->groundCollider = ground->AddComponent<engine::PolygonCollider2D>();
    theme->groundCollider->SetFriction(kGroundFriction);

    // As a child of the ground holder it inherits groundY, so both meshes can use heights in the
    // same frame.
    auto* middle = GameObject::Create("Middle Ground", ground);
    middle->SetLayer(ground->layer());
    theme->middleGroundMesh = AddSurface(middle, middleGround);

    // The theme's ground pointers are set before the root is switched on. The layers follow
    // afterwards, each switched on by BuildLayer itself, and are listed in the theme in blueprint
    // order.
    root->SetActive(true);
    for (const auto& layer : layers)
        if (GameObject* o = BuildLayer(layer, root, layer.position))
            theme->layers.emplace_back(o->GetComponent<ParallaxLayer>());
    return theme;
}

}  // namespace game
