/*
 * Turns JSON into a clip and poses objects from it. FromJson resolves property and sprite names
 * while loading, so Sample only has to find each target by path, evaluate the curves and pick the
 * sprite keys. Sample keeps no state and takes the time as given; wrapping a looping clip is up to
 * the caller. Events are only stored here, in time order, for the player to fire.
 */
#include "engine/render/animation_clip.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/render/art.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
// The property names accepted in JSON. A new AnimatedProperty needs a row here to be loadable and
// a case in Apply to have an effect.
const PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::PositionX},
    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},
    {"localRotation", AnimatedProperty::Rotation},
    {"localScale.x", AnimatedProperty::ScaleX},
    {"localScale.y", AnimatedProperty::ScaleY},
    {"active", AnimatedProperty::Active},
    {"color.a", AnimatedProperty::Alpha},
};

// Looks the path up again for every sample, so objects added or renamed later are picked up. A
// null answer makes Sample skip that binding.
GameObject* Target(GameObject& root, const std::string& path) {
    if (path.empty()) return &root;
    Transform* t = root.transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

// Position and scale are read, changed in one component and written back, so separate x and y
// curves combine and an axis without a curve keeps its value.
void Apply(GameObject& o, AnimatedProperty p, float v) {
    Transform& t = o.transform();
    switch (p) {
        case AnimatedProperty::PositionX: {
            Vector3 l = t.localPosition();
            l.x = v;
            t.SetLocalPosition(l);
            break;
        }
        case AnimatedProperty::PositionY: {
            Vector3 l = t.localPosition();
            l.y = v;
            t.SetLocalPosition(l);
            break;
        }
        case AnimatedProperty::PositionZ: {
            Vector3 l = t.localPosition();
            l.z = v;
            t.SetLocalPosition(l);
            break;
        }
        case AnimatedProperty::Rotation:
            t.SetLocalRotation(v);
            break;
        case AnimatedProperty::ScaleX: {
            Vector3 s = t.localScale();
            s.x = v;
            t.SetLocalScale(s);
            break;
        }
        case AnimatedProperty::ScaleY: {
            Vector3 s = t.localScale();
            s.y = v;
            t.SetLocalScale(s);
            break;
        }
        case AnimatedProperty::Active:
            // Exactly 0.5 counts as off. The comparison keeps SetActive from being called on every
            // sample while the state stays the same.
            if (o.activeSelf() != (v > 0.5f)) o.SetActive(v > 0.5f);
            break;
        case AnimatedProperty::Alpha:
            if (auto* r = o.GetComponent<SpriteRenderer>()) r->SetColor(r->color().WithAlpha(v));
            break;
    }
}

}  // namespace

void AnimationClip::Sample(GameObject& root, float time) const {
    for (const auto& c : curves)
        if (GameObject* o = Target(root, c.path)) Apply(*o, c.property, c.curve.Evaluate(time));
    for (const auto& s : sprites) {
        if (s.keys.empty()) continue;
        GameObject* o = Target(root, s.path);
        auto* r = o ? o->GetComponent<SpriteRenderer>() : nullptr;
        if (!r) continue;
        // Starting from the first key shows its sprite even before its own time. With keys at 0.2
        // and 0.5, times 0.1 and 0.3 both give the first and 0.5 gives the second. The last match
        // wins, so the keys must be in time order, as FromJson leaves them.
        const SpriteKeyframe* key = &s.keys.front();
        for (const auto& k : s.keys)
            if (k.time <= time) key = &k;
        if (r->sprite() != key->sprite) r->SetSprite(key->sprite);
    }
}

// Stable, so events at the same time keep their listed order. Animator fires events in the order
// of this vector, so code that fills it by hand must sort it afterwards.
void AnimationClip::SortEvents() {
    std::stable_sort(
        events.begin(), events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// Gives both ends of each segment the slope of the line between them. For (0, 0), (0.5, 20), (1,
// 0) the slopes are 40 and -40, so the middle key gets inTangent 40 and outTangent -40 and the
// corner stays sharp. The points may come in any order.
AnimationCurve AnimationClip::LinearCurve(const std::vector<std::pair<float, float>>& points) {
    std::vector<Keyframe> keys;
    for (auto [t, v] : points) keys.emplace_back(t, v);
    std::sort(keys.begin(), keys.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            float dt = keys[i].time - keys[i - 1].time;
            // Two points at the same time have no slope; 0 avoids dividing by zero.
            float slope = dt > 0 ? (keys[i].value - keys[i - 1].value) / dt : 0;
            keys[i].inTangent = slope;
            keys[i - 1].outTangent = slope;
        }
    }
    return AnimationCurve(std::move(keys));
}

// The first problem rejects the whole clip, so a caller never gets one that is half read. Wrong
// types and missing required fields surface as JSON exceptions and end in the same kind of
// message.
std::optional<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AnimationClip> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("a clip must be an object");
    AnimationClip clip;
    try {
        clip.name = j.value("name", "");
        clip.length = j.value("length", 1.0f);
        clip.loop = j.value("loop", true);
        // Playback divides by the length, so zero and negative values are refused here.
        if (!(clip.length > 0)) return fail("clip " + clip.name + ": length must be above 0");
        for (const auto& c : j.value("curves", nlohmann::json::array())) {
            CurveBinding b;
            b.path = c.value("path", "");
            std::string prop = c.at("property").get<std::string>();
            auto it = std::find_if(std::begin(kProperties), std::end(kProperties),
                                   [&](const PropertyName& p) { return prop == p.name; });
            if (it == std::end(kProperties))
                return fail("clip " + clip.name + ": unknown property \"" + prop + "\"");
            b.property = it->property;
            const auto& keys = c.at("keys");
            if (!keys.is_array() || keys.empty())
                return fail("clip " + clip.name + ": a curve needs keys");
            // The first key decides the form for the whole curve. An object after a first pair
            // makes k.at(0) throw, which rejects the clip.
            if (keys[0].is_array()) {
                std::vector<std::pair<float, float>> pts;
                for (const auto& k : keys)
                    pts.emplace_back(k.at(0).get<float>(), k.at(1).get<float>());
                if (c.value("linear", false)) {
                    b.curve = LinearCurve(pts);
                } else {
                    std::vector<Keyframe> ks;
                    for (auto [t, v] : pts) ks.emplace_back(t, v);
                    b.curve = AnimationCurve(std::move(ks));
                }
            } else {
                std::string why;
                // Wraps the bare array in an object with a "keys" field, the shape handed to
                // AnimationCurve::FromJson.
                auto curve = AnimationCurve::FromJson(nlohmann::json{{"keys", keys}}, &why);
                if (!curve) return fail("clip " + clip.name + ": " + why);
                b.curve = std::move(*curve);
            }
            clip.curves.push_back(std::move(b));
        }
        for (const auto& s : j.value("sprites", nlohmann::json::array())) {
            SpriteBinding b;
            b.path = s.value("path", "");
            for (const auto& k : s.at("keys")) {
                std::string name = k.at(1).get<std::string>();
                // Sprites are resolved now and held by the clip, so the art library must already
                // know the name when the clip is loaded.
                auto sprite = Art::GetSprite(name);
                if (!sprite) return fail("clip " + clip.name + ": no sprite \"" + name + "\"");
                b.keys.push_back({k.at(0).get<float>(), std::move(sprite)});
            }
            // Sample relies on this order. Being stable, it lets the later listed of two keys with
            // equal times win.
            std::stable_sort(b.keys.begin(), b.keys.end(),
                             [](const auto& x, const auto& y) { return x.time < y.time; });
            clip.sprites.push_back(std::move(b));
        }
        for (const auto& e : j.value("events", nlohmann::json::array())) {
            AnimationEvent ev;
            ev.time = e.at("time").get<float>();
            ev.functionName = e.at("function").get<std::string>();
            ev.floatParameter = e.value("float", 0.0f);
            ev.intParameter = e.value("int", 0);
            ev.stringParameter = e.value("string", "");
            clip.events.push_back(std::move(ev));
        }
    } catch (const nlohmann::json::exception& ex) {
        // The clip is declared outside the try block so that its name, if already read, can be
        // part of the message.
        return fail("clip " + clip.name + ": " + ex.what());
    }
    clip.SortEvents();
    return clip;
}

}  // namespace engine
