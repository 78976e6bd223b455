/*
 * Turns a JSON description of a vehicle into a VehicleBlueprint, or into a list of messages that
 * say where the description is wrong. Load turns a name into a file and parses it, and FromJson
 * copies the fields through Reader objects that know their place in the document. A bad field is
 * noted and reading goes on, so one run can report several mistakes. Check then tests how the
 * fields fit together, but only when the reading added no error. Success is judged by whether the
 * shared error list grew, so callers may pass a list that already holds messages.
 */
#include "vehicles/vehicle_blueprint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <set>

#include "engine/files.h"
#include "engine/render/animation_clip.h"

namespace game {

using nlohmann::json;

namespace {

// Reads fields of one object, noting every problem with its JSON path. A
// missing optional field keeps its default.
class Reader {
  public:
    // Keeps references to the JSON value and the error list, so both must outlive the reader and
    // its children; the path and the prefix are its own copies.
    Reader(const json& j, std::string path, std::vector<std::string>& errors, std::string prefix)
        : j_(j), path_(std::move(path)), errors_(errors), prefix_(std::move(prefix)) {}

    // The child reports into the same list under a longer path: key "loop[2]" below "track" gives
    // "track.loop[2]".
    Reader Child(const json& j, const std::string& key) const {
        return Reader(j, Join(key), errors_, prefix_);
    }
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
    // Answers null for a missing key and also when the value is no object. A key written with an
    // explicit JSON null does count as present, so the typed reads report it as a wrong type
    // instead of keeping the default.
    const json* Get(const char* key) const {
        return j_.is_object() && j_.contains(key) ? &j_.at(key) : nullptr;
    }
    // Builds messages such as "scout: wheels[0].radius: expected a finite number" from the prefix,
    // the path and the key.
    void Error(const std::string& key, const std::string& message) const {
        errors_.push_back(prefix_ + ": " + Join(key) + ": " + message);
    }

    // The pattern of the single-value reads: a missing key returns silently, a wrong type adds an
    // error and leaves `out` as it was, and only a good value is stored.
    void Read(const char* key, float& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>()))
            return Error(key, "expected a finite number");
        out = v->get<float>();
    }
    void Read(const char* key, int& out) const {
        const json* v = Get(key);
        if (!v) return;
        // A number written with a decimal point, such as 3.0, is held as floating point by the
        // JSON library and is refused here.
        if (!v->is_number_integer()) return Error(key, "expected a whole number");
        out = v->get<int>();
    }
    void Read(const char* key, bool& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_boolean()) return Error(key, "expected true or false");
        out = v->get<bool>();
    }
    void Read(const char* key, std::string& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_string()) return Error(key, "expected a text");
        out = v->get<std::string>();
    }
    void Read(const char* key, engine::Vector2& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!ToVector(*v, out)) Error(key, "expected [x, y]");
    }
    void Read(const char* key, std::optional<engine::Vector2>& out) const {
        // The optional is filled only when the key is present, so a field left out stays distinct
        // from one given as [0, 0].
        if (!Get(key)) return;
        engine::Vector2 v;
        Read(key, v);
        out = v;
    }
    void Read(const char* key, std::vector<engine::Vector2>& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Error(key, "expected a list of [x, y]");
        // A list in the file replaces the default list; it is not appended to it.
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            engine::Vector2 p;
            // A bad point is reported with its index and a point is still pushed, so the loop goes
            // on and reports later bad points too. The error already ensures that the blueprint is
            // rejected.
            if (!ToVector((*v)[i], p))
                Error(std::string(key) + "[" + std::to_string(i) + "]", "expected [x, y]");
            out.push_back(p);
        }
    }
    void Read(const char* key, std::vector<float>& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Error(key, "expected a list of numbers");
        out.clear();
        for (auto& e : *v) {
            // Unlike the point list, this stops at the first bad element and leaves a partly
            // filled list, which FromJson discards because of the error.
            if (!e.is_number()) return Error(key, "expected a list of numbers");
            out.push_back(e.get<float>());
        }
    }
    void Read(const char* key, std::vector<int>& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Error(key, "expected a list of whole numbers");
        out.clear();
        for (auto& e : *v) {
            if (!e.is_number_integer()) return Error(key, "expected a list of whole numbers");
            out.push_back(e.get<int>());
        }
    }
    void Read(const char* key, std::vector<std::string>& out) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Error(key, "expected a list of texts");
        out.clear();
        for (auto& e : *v) {
            if (!e.is_string()) return Error(key, "expected a list of texts");
            out.push_back(e.get<std::string>());
        }
    }
    template <class E>
    void ReadEnum(const char* key, E& out) const {
        const json* v = Get(key);
        if (!v) return;
        // A value that is not text takes the same error path as an unknown name; dump() prints it
        // as it stands in the JSON, quotes included.
        std::optional<E> e = v->is_string() ? ParseEnum<E>(v->get<std::string>()) : std::nullopt;
        if (!e) return Error(key, "unknown value " + v->dump());
        out = *e;
    }
    // Calls fn(reader, index) for each object of a list.
    template <class Fn>
    void ForEach(const char* key, Fn fn) const {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Error(key, "expected a list");
        for (size_t i = 0; i < v->size(); ++i) {
            // The index is the position in the file, so messages and default names built from it
            // match what the person editing the file sees.
            std::string k = std::string(key) + "[" + std::to_string(i) + "]";
            if (!(*v)[i].is_object()) {
                Error(k, "expected an object");
                // A skipped entry makes the resulting list shorter than the one in the file. Later
                // indices would then be shifted, which does no harm because the error keeps Check
                // from running.
                continue;
            }
            fn(Child((*v)[i], k), i);
        }
    }
    // The object at `key` as a reader, when there is one.
    std::optional<Reader> Object(const char* key) const {
        const json* v = Get(key);
        if (!v) return std::nullopt;
        // A wrong type is reported here and then looks absent to the caller. "body": 5 therefore
        // gives two messages, "expected an object" and "missing".
        if (!v->is_object()) {
            Error(key, "expected an object");
            return std::nullopt;
        }
        return Child(*v, key);
    }
    const json& raw() const { return j_; }

  private:
    std::string Join(const std::string& key) const {
        // The root reader has an empty path, so top-level keys appear without a leading dot.
        return path_.empty() ? key : path_ + "." + key;
    }
    // Accepts exactly two numbers and also refuses a pair whose values are not finite once stored
    // as floats.
    static bool ToVector(const json& v, engine::Vector2& out) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
        out = {v[0].get<float>(), v[1].get<float>()};
        return std::isfinite(out.x) && std::isfinite(out.y);
    }

    // Refers into the parsed document without copying it, which keeps child readers cheap but ties
    // them to its lifetime.
    const json& j_;
    std::string path_;
    std::vector<std::string>& errors_;
    std::string prefix_;
};

std::optional<VehicleKind> ParseKind(const std::string& s) {
    if (s == "Tank") return VehicleKind::Tank;
    if (s == "Walker") return VehicleKind::Walker;
    if (s == "Mech") return VehicleKind::Mech;
    if (s == "Helicopter") return VehicleKind::Helicopter;
    return std::nullopt;
}

// The accepted spellings of a `skin` field, compared exactly, including case.
constexpr const char* kSkinParts[] = {"gun",          "gunRecoil",  "turret",
                                      "chassisLower", "chassisTop", "cogwheel",
                                      "smallWheel",   "wheel",      "suspension"};

bool IsSkinPart(const std::string& s) {
    return std::find(std::begin(kSkinParts), std::end(kSkinParts), s) != std::end(kSkinParts);
}

// Tests the rules that span several fields. It expects a blueprint that was read without errors,
// and it collects every violation it meets instead of stopping at the first.
void Check(const VehicleBlueprint& b, std::vector<std::string>& errors) {
    const std::string& n = b.name;
    std::set<std::string> names;
    for (size_t i = 0; i < b.parts.size(); ++i) {
        const auto& p = b.parts[i];
        std::string at = n + ": parts[" + std::to_string(i) + "]";
        if (p.name.empty()) errors.push_back(at + ".name: missing");
        // insert() answers false in `second` when the name is already in the set. `names` ends up
        // holding all part names and serves the reference checks further down.
        if (!names.insert(p.name).second) errors.push_back(at + ".name: \"" + p.name + "\" twice");
        if (!p.skin.empty() && !IsSkinPart(p.skin))
            errors.push_back(at + ".skin: unknown skin part \"" + p.skin + "\"");
    }
    // Parents must come first, so the tree can be built in list order.
    std::set<std::string> seen;
    // A part's own name joins `seen` only after its parent was looked up, so a part can name
    // neither itself nor a later part as parent. This also rules out cycles.
    for (size_t i = 0; i < b.parts.size(); ++i) {
        const auto& p = b.parts[i];
        if (!p.parent.empty() && !seen.count(p.parent))
            errors.push_back(n + ": parts[" + std::to_string(i) + "].parent: no part \"" +
                             p.parent + "\" before it");
        seen.insert(p.name);
    }
    // An empty reference means the vehicle does without that part and passes; fields that must be
    // filled are tested separately below. Only parts count here: the name of a wheel is not found.
    auto needPart = [&](const std::string& field, const std::string& part) {
        if (!part.empty() && !names.count(part))
            errors.push_back(n + ": " + field + ": no part \"" + part + "\"");
    };
    auto needParts = [&](const std::string& field, const std::vector<std::string>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            needPart(field + "[" + std::to_string(i) + "]", list[i]);
    };
    needPart("turret", b.turret);
    needPart("turretMarker", b.turretMarker);
    needPart("rotateBarrel", b.rotateBarrel);
    needPart("flamethrower", b.flamethrower);
    needPart("electricity", b.electricity);
    needPart("lightningTank", b.lightningTank);
    needParts("cannons", b.cannons);
    needParts("muzzles", b.muzzles);
    needParts("shootPoints", b.shootPoints);
    if (b.crew) needPart("crew.parent", b.crew->parent);
    if (b.reloadLights) needPart("reloadLights.parent", b.reloadLights->parent);
    for (size_t i = 0; i < b.damage.size(); ++i)
        needPart("damage[" + std::to_string(i) + "].parent", b.damage[i].parent);

    if (b.shape.size() < 3) errors.push_back(n + ": shape: a hull needs three points or more");
    // Written as "not above 0" so that a NaN would be refused along with zero and negative values.
    for (size_t i = 0; i < b.wheels.size(); ++i)
        if (!(b.wheels[i].radius > 0))
            errors.push_back(n + ": wheels[" + std::to_string(i) + "].radius: must be above 0");

    // The weapon kind needs its nodes.
    switch (b.weapon) {
        // Only asks that the field is filled in; whether the named part exists was already tested
        // by needPart above. The same holds for the other weapon kinds.
        case BulletType::Cannon:
        case BulletType::Grenade:
        case BulletType::Missile:
        case BulletType::Laser:
            if (b.turretMarker.empty())
                errors.push_back(n + ": turretMarker: a " + std::string(EnumName(b.weapon)) +
                                 " needs a shoot point");
            break;
        case BulletType::Small:
        case BulletType::Battery:
            if (b.shootPoints.empty())
                errors.push_back(n + ": shootPoints: a " + std::string(EnumName(b.weapon)) +
                                 " needs at least one");
            break;
        case BulletType::Flame:
            if (b.flamethrower.empty()) errors.push_back(n + ": flamethrower: missing");
            break;
        case BulletType::Lightning:
            if (b.electricity.empty()) errors.push_back(n + ": electricity: missing");
            break;
    }

    if (b.track) {
        // The remaining track checks still run for a body of another kind, so its other mistakes
        // are listed as well.
        if (b.kind != VehicleKind::Tank) errors.push_back(n + ": track: only wheeled tanks");
        if (b.track->loop.empty()) errors.push_back(n + ": track.loop: needs a way point");
        std::set<int> used;
        for (size_t i = 0; i < b.track->loop.size(); ++i) {
            const auto& p = b.track->loop[i];
            std::string at = n + ": track.loop[" + std::to_string(i) + "]";
            // The size is cast to int because comparing -1 with an unsigned size would turn it
            // into a huge number and report it as out of range. A negative index ties the point to
            // no wheel. With four wheels, 0 to 3 pass and 4 gives "no wheel 4".
            if (p.wheel >= static_cast<int>(b.wheels.size()))
                errors.push_back(at + ".wheel: no wheel " + std::to_string(p.wheel));
            else if (p.wheel >= 0 && !used.insert(p.wheel).second)
                errors.push_back(at + ".wheel: wheel " + std::to_string(p.wheel) + " twice");
            if (p.angles.empty()) errors.push_back(at + ".angles: needs one angle or more");
        }
    }

    bool legged = b.kind == VehicleKind::Walker || b.kind == VehicleKind::Mech;
    if (legged) {
        // The leg fields are read only when the section exists, so its absence is reported once
        // instead of once for each field.
        if (!b.legs) {
            errors.push_back(n + ": legs: a walker needs its foot points and walk cycle");
        } else {
            if (b.legs->pivotBack.empty() || b.legs->pivotFront.empty())
                errors.push_back(n + ": legs: pivotBack and pivotFront are needed");
            needPart("legs.pivotBack", b.legs->pivotBack);
            needPart("legs.pivotFront", b.legs->pivotFront);
            // The chassis reference may stay empty, unlike the two pivots.
            needPart("legs.chassis", b.legs->chassis);
            std::string error;
            // The clip is parsed only to find its errors and the result is dropped; the blueprint
            // itself keeps the raw JSON.
            if (!engine::AnimationClip::FromJson(b.legs->walkClip, &error))
                errors.push_back(n + ": legs.walkClip: " + error);
            // An idle clip is optional: a null value means there is none and is not parsed. The
            // walk clip has no such exemption.
            if (!b.legs->idleClip.is_null() &&
                !engine::AnimationClip::FromJson(b.legs->idleClip, &error))
                errors.push_back(n + ": legs.idleClip: " + error);
        }
        if (b.tankType != PlayerTankType::Crawler && b.tankType != PlayerTankType::Golem)
            errors.push_back(n + ": tankType: a legged body is a Crawler or a Golem");
    }
    if (b.kind == VehicleKind::Mech) {
        // The order of the test matters: the slots are looked at only when there is a rack.
        if (!b.rack || b.rack->slots.empty())
            errors.push_back(n + ": rack.slots: a mech needs at least one");
        if (b.rack) {
            needParts("rack.slots", b.rack->slots);
            needParts("rack.missiles", b.rack->missiles);
        }
    }
    if (b.kind == VehicleKind::Helicopter) {
        if (!b.rotors) errors.push_back(n + ": rotors: missing");
        if (b.rotors) {
            // Both rotor names may be empty; only a name that matches no part is an error.
            needPart("rotors.main", b.rotors->main);
            needPart("rotors.rear", b.rotors->rear);
        }
        // A helicopter with a track gets this message in addition to the one about wheeled tanks.
        if (!b.wheels.empty() || b.track) errors.push_back(n + ": a helicopter has no wheels");
    }
    // An empty list of rows passes, while a row of zero or fewer lights is refused with one
    // message per such row.
    if (b.reloadLights)
        for (int r : b.reloadLights->rows)
            if (r <= 0) errors.push_back(n + ": reloadLights.rows: every row needs a light");
}

}  // namespace

// Searches in list order and answers null when nothing matches. The pointer leads into `parts`, so
// it is good only until that vector changes or the blueprint goes away.
const VehicleBlueprint::Part* VehicleBlueprint::FindPart(std::string_view partName) const {
    for (const auto& p : parts)
        if (p.name == partName) return &p;
    return nullptr;
}

std::optional<VehicleBlueprint> VehicleBlueprint::FromJson(const json& j, const std::string& name,
                                                           std::vector<std::string>& errors) {
    // Remembers how long the list was on entry, since it may hold messages from blueprints loaded
    // earlier. With 3 on entry, any count other than 3 later means this one failed.
    size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(name + ": expected an object");
        return std::nullopt;
    }
    VehicleBlueprint b;
    b.name = name;
    Reader r(j, "", errors, name);

    // The text starts as the default, so a file without "kind" describes a tank. A misspelt kind
    // is an error and does not fall back to one.
    std::string kind = "Tank";
    r.Read("kind", kind);
    if (auto k = ParseKind(kind))
        b.kind = *k;
    else
        r.Error("kind", "unknown kind \"" + kind + "\"");
    r.ReadEnum("tankType", b.tankType);
    r.ReadEnum("weapon", b.weapon);
    std::string facing = "right";
    r.Read("facing", facing);
    if (facing != "right" && facing != "left") r.Error("facing", "right or left");
    // Stored as a flag; a file that leaves the facing out describes a vehicle that faces right.
    b.facingLeft = facing == "left";

    if (auto body = r.Object("body")) {
        body->Read("mass", b.mass);
        body->Read("kinematic", b.kinematic);
        body->Read("friction", b.friction);
        body->Read("shape", b.shape);
    } else {
        // The body is the one section whose absence is an error at this stage. Whether legs, a
        // rack or rotors are needed depends on the kind, so Check decides that.
        r.Error("body", "missing");
    }

    // The parts keep their order from the file, which the rule that parents come first depends on.
    r.ForEach("parts", [&](const Reader& p, size_t) {
        Part part;
        p.Read("name", part.name);
        p.Read("parent", part.parent);
        p.Read("sprite", part.sprite);
        p.Read("skin", part.skin);
        p.Read("position", part.position);
        p.Read("rotation", part.rotation);
        // A single number scales both axes, so 2 becomes (2, 2). Anything else goes to the vector
        // read, which accepts [x, y] or reports the error.
        if (const json* s = p.Get("scale"); s && s->is_number())
            part.scale = {s->get<float>(), s->get<float>()};
        else
            p.Read("scale", part.scale);
        p.Read("order", part.order);
        p.Read("hidden", part.hidden);
        b.parts.push_back(std::move(part));
    });
    r.ForEach("wheels", [&](const Reader& w, size_t i) {
        Wheel wheel;
        // The default name is set before the read, so a wheel without a name keeps "Wheel0",
        // "Wheel1" and so on by its position in the list. Track points use the same pattern.
        wheel.name = "Wheel" + std::to_string(i);
        w.Read("name", wheel.name);
        w.Read("sprite", wheel.sprite);
        w.Read("skin", wheel.skin);
        w.Read("position", wheel.position);
        w.Read("radius", wheel.radius);
        w.Read("mass", wheel.mass);
        w.Read("friction", wheel.friction);
        w.Read("suspensionAngle", wheel.suspensionAngle);
        w.Read("motor", wheel.motor);
        w.Read("maxMotorTorque", wheel.maxMotorTorque);
        w.Read("order", wheel.order);
        // Tested here, where the reader still knows the path of the wheel; the skins of parts are
        // tested in Check.
        if (!wheel.skin.empty() && !IsSkinPart(wheel.skin))
            w.Error("skin", "unknown skin part \"" + wheel.skin + "\"");
        b.wheels.push_back(std::move(wheel));
    });
    if (auto t = r.Object("track")) {
        Track track;
        t->Read("sprite", track.sprite);
        t->Read("order", track.order);
        // The loop keeps its order from the file. The `wheel` values are indices into the wheel
        // list and can be checked only after everything is read.
        t->ForEach("loop", [&](const Reader& p, size_t i) {
            TrackPoint point;
            point.name = "Roller" + std::to_string(i);
            p.Read("wheel", point.wheel);
            p.Read("name", point.name);
            p.Read("sprite", point.sprite);
            p.Read("skin", point.skin);
            p.Read("position", point.position);
            p.Read("radius", point.radius);
            p.Read("order", point.order);
            p.Read("angles", point.angles);
            track.loop.push_back(std::move(point));
        });
        // Set even when the loop is empty, so that Check can tell a track without points from a
        // vehicle without a track.
        b.track = std::move(track);
    }

    r.Read("turret", b.turret);
    r.Read("turretMarker", b.turretMarker);
    r.Read("rotateBarrel", b.rotateBarrel);
    r.Read("flamethrower", b.flamethrower);
    r.Read("electricity", b.electricity);
    // One object in the file is spread over three fields of the blueprint. Check reports a wrong
    // part name as "lightningTank", without the inner key.
    if (auto lt = r.Object("lightningTank")) {
        lt->Read("part", b.lightningTank);
        lt->Read("from", b.lightningTankFrom);
        lt->Read("to", b.lightningTankTo);
    }
    r.Read("cannons", b.cannons);
    r.Read("muzzles", b.muzzles);
    r.Read("shootPoints", b.shootPoints);
    r.Read("cannonOffset", b.cannonOffset);

    if (auto c = r.Object("crew")) {
        Crew crew;
        c->Read("parent", crew.parent);
        c->Read("position", crew.position);
        c->Read("order", crew.order);
        c->Read("scale", crew.scale);
        // The optional is filled whenever the section is present, so an empty object {} still
        // gives a crew, with default values.
        b.crew = crew;
    }
    r.ForEach("scraps", [&](const Reader& s, size_t) {
        Scrap scrap;
        s.Read("sprite", scrap.sprite);
        s.Read("position", scrap.position);
        s.Read("rotation", scrap.rotation);
        s.Read("size", scrap.size);
        s.Read("mass", scrap.mass);
        s.Read("order", scrap.order);
        b.scraps.push_back(scrap);
    });
    if (auto l = r.Object("reloadLights")) {
        Lights lights;
        l->Read("parent", lights.parent);
        l->Read("position", lights.position);
        l->Read("rows", lights.rows);
        l->Read("spacing", lights.spacing);
        l->Read("rowSpacing", lights.rowSpacing);
        l->Read("order", lights.order);
        b.reloadLights = lights;
    }
    r.Read("healthBar", b.healthBar);
    r.Read("fumes", b.fumes);
    r.Read("dust", b.dust);
    r.ForEach("damage", [&](const Reader& d, size_t) {
        DamageState state;
        d.Read("health", state.health);
        d.Read("effect", state.effect);
        d.Read("parent", state.parent);
        d.Read("position", state.position);
        // Tests the value held after the read, so an effect that was left out is judged by its
        // default.
        if (state.effect != "smoke" && state.effect != "fire") d.Error("effect", "smoke or fire");
        b.damage.push_back(state);
    });
    r.Read("cameraFollow", b.cameraFollow);
    r.Read("airControlPointBack", b.airControlPointBack);
    r.Read("circleSaw", b.circleSaw);
    r.Read("forceFieldScale", b.forceFieldScale);
    r.Read("engineSound", b.engineSound);

    if (auto l = r.Object("legs")) {
        Legs legs;
        l->Read("pivotBack", legs.pivotBack);
        l->Read("pivotFront", legs.pivotFront);
        l->Read("chassis", legs.chassis);
        // Copied as raw JSON without looking inside; for a legged body, Check has the clip parser
        // judge its content.
        if (const json* c = l->Get("walkClip")) legs.walkClip = *c;
        if (const json* c = l->Get("idleClip")) legs.idleClip = *c;
        l->Read("stepDust", legs.stepDust);
        b.legs = std::move(legs);
    }
    if (auto k = r.Object("rack")) {
        Rack rack;
        k->Read("slots", rack.slots);
        k->Read("missiles", rack.missiles);
        b.rack = std::move(rack);
    }
    if (auto ro = r.Object("rotors")) {
        Rotors rotors;
        ro->Read("main", rotors.main);
        ro->Read("rear", rotors.rear);
        ro->Read("minAngle", rotors.minAngle);
        ro->Read("maxAngle", rotors.maxAngle);
        ro->Read("unitsAbovePlayer", rotors.unitsAbovePlayer);
        b.rotors = rotors;
    }

    // Skipped after a reading error, because a field left at its default or a skipped list entry
    // would cause misleading follow-up messages, such as a reference to a part that was merely
    // unreadable.
    if (errors.size() == before) Check(b, errors);
    // Covers both stages: errors from reading and those just added by Check. No partly valid
    // blueprint is ever returned.
    if (errors.size() != before) return std::nullopt;
    return b;
}

std::filesystem::path VehicleBlueprint::Folder() {
    return engine::Paths::AssetsDir() / "vehicles";
}

std::optional<VehicleBlueprint> VehicleBlueprint::Load(const std::string& name,
                                                       std::vector<std::string>& errors) {
    // Names are plain file names: nothing outside the folder is read.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes. A dot is refused too, so the name comes without its
        // extension: "scout", not "scout.json".
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plain) {
        errors.push_back("\"" + name + "\": not a blueprint name");
        return std::nullopt;
    }
    std::filesystem::path path = Folder() / (name + ".json");
    std::ifstream in(path);
    if (!in) {
        errors.push_back(name + ": no blueprint at " + path.string());
        return std::nullopt;
    }
    // The last argument turns exceptions off: broken text gives a discarded value, which the next
    // line tests, instead of throwing.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(name + ": not valid JSON");
        return std::nullopt;
    }
    return FromJson(j, name, errors);
}

std::vector<std::string> VehicleBlueprint::ShippedNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and so an empty list of names.
    for (auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory iteration has no defined order; sorting gives the same list on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace game
