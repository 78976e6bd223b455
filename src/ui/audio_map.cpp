/*
 * Turns a JSON description into named lists of clips and plays them, either on a throwaway object
 * or on a source the caller owns. One shared map is loaded on first use, and the name-based calls
 * draw a random variant from a map and hand it on as an optional entry. An empty optional stands
 * for every kind of absence, so the playing methods test for it in one way. Parsing never fails as
 * a whole: it always yields a map, if need be an empty one.
 */
#include "ui/audio_map.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace game {

namespace {

// The one owner of the map in use. As a local static it is built on the first call, whatever the
// order in which other statics are set up.
std::shared_ptr<AudioMap>& Current() {
    static std::shared_ptr<AudioMap> map;
    return map;
}

// Checks for a running engine before asking for its mixer, so a map can be built and queried
// without one. The lookup is repeated on each call, so the answer belongs to the engine that is
// current now.
engine::AudioMixerGroup* Group(const std::string& name) {
    if (!engine::Engine::TryCurrent()) return nullptr;
    return engine::AudioMixer::Current().FindGroup(name);
}

// The log line is built first because the text is moved into the list afterwards.
void Report(std::vector<std::string>* problems, std::string line) {
    engine::Log::Warning("audio map: " + line);
    if (problems) problems->push_back(std::move(line));
}

// Volume follows the entry's level from `from` down to 0 over what is left of
// the clip after `fadeStart`.
engine::Routine FadeOutRoutine(engine::Ref<engine::AudioSource> source, float from,
                               float clipLength, float fadeStart) {
    // For a 3 s clip with a fade start of 2, the fade lasts 1 s; from volume 0.8 it stands at 0.6
    // after 0.25 s. A fade start at or past the clip's end skips the loop and goes straight to 0.
    co_await engine::WaitForSeconds(fadeStart);
    const float length = clipLength - fadeStart;
    float elapsed = 0;
    while (elapsed < length) {
        // The source can be removed during any of the waits, so the reference is tested again
        // before each use.
        if (!source) co_return;
        source->SetVolume(from + (0 - from) * std::clamp(elapsed / length, 0.0f, 1.0f));
        co_await engine::WaitForEndOfFrame();
        elapsed += engine::Time::deltaTime();
    }
    if (source) source->SetVolume(0);
}

}  // namespace

bool AudioMap::IsSoundName(std::string_view name) {
    return std::find(kSoundNames.begin(), kSoundNames.end(), name) != kSoundNames.end();
}

AudioMap* AudioMap::instance() {
    auto& map = Current();
    // A failed load also gives a non-null, empty map, so the file is not tried again on every
    // sound; only setting a null instance causes another load. The caller gets a borrowed pointer.
    if (!map) map = LoadDefault();
    return map.get();
}

void AudioMap::SetInstance(std::shared_ptr<AudioMap> map) {
    // Drops this file's hold on the previous map. Pointers got earlier from instance() stay valid
    // only if someone else still owns that map.
    Current() = std::move(map);
}

std::shared_ptr<AudioMap> AudioMap::LoadDefault() {
    auto doc = engine::Resources::LoadJson("audio/audio_map.json");
    if (!doc) {
        engine::Log::Error("audio map: assets/audio/audio_map.json cannot be read; no sound plays");
        return std::make_shared<AudioMap>();
    }
    return FromJson(*doc);
}

// Reads the group names before the sounds, so a map with a broken sound list still keeps its
// routing.
std::shared_ptr<AudioMap> AudioMap::FromJson(const nlohmann::json& doc,
                                             std::vector<std::string>* problems) {
    auto map = std::make_shared<AudioMap>();
    if (!doc.is_object()) {
        Report(problems, "the map is not a JSON object");
        return map;
    }
    // On entry `out` holds the default group. A missing key keeps it silently; a key that is not a
    // string, or is empty, keeps it with a report.
    auto groupName = [&](const char* key, std::string& out) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (it->is_string() && !it->get<std::string>().empty())
            out = it->get<std::string>();
        else
            Report(problems,
                   fmt::format("\"{}\" must name a mixer group; \"{}\" is kept", key, out));
    };
    groupName("effectsMixerGroup", map->effectsGroup_);
    groupName("engineMixerGroup", map->engineGroup_);
    groupName("uiMixerGroup", map->uiGroup_);

    auto sounds = doc.find("sounds");
    if (sounds == doc.end() || !sounds->is_array()) {
        Report(problems, "\"sounds\" must be a list");
        return map;
    }
    for (const auto& s : *sounds) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            Report(problems, "a sound without a name is left out");
            continue;
        }
        const std::string name = s["name"].get<std::string>();
        if (!IsSoundName(name)) {
            Report(problems, fmt::format("\"{}\" is not a sound of the game; left out", name));
            continue;
        }
        // A name counts as listed even if its first list ended up empty, so a later list of the
        // same name does not fill the gap.
        if (map->lists_.count(name)) {
            Report(problems, fmt::format("\"{}\" is listed twice; the first list is kept", name));
            continue;
        }
        ClipList list;
        auto clips = s.find("clips");
        if (clips == s.end() || !clips->is_array()) {
            Report(problems, fmt::format("\"{}\" has no list of clips", name));
            // Brings a missing list and one of the wrong type to the same state. The name is still
            // entered below with an empty list, so GetList finds it while operator[] answers
            // nothing.
            clips = s.end();
        }
        if (clips != s.end()) {
            for (const auto& c : *clips) {
                if (!c.is_object() || !c.contains("clip") || !c["clip"].is_string()) {
                    Report(problems, fmt::format("an entry of \"{}\" names no clip", name));
                    continue;
                }
                const std::string clipName = c["clip"].get<std::string>();
                AudioClipWithVolume entry;
                // Clips are loaded while parsing, so a missing one is reported here and dropped,
                // and the random pick is made among usable clips only.
                entry.audioClip = engine::AudioClip::Load(clipName);
                if (!entry.audioClip) {
                    Report(problems,
                           fmt::format("the clip \"{}\" of \"{}\" is missing", clipName, name));
                    continue;
                }
                if (auto v = c.find("volume"); v != c.end()) {
                    // The type is tested first because reading a string as a number would throw. A
                    // value out of range is not clamped: 1.2 is reported and the entry keeps its
                    // default of 1.
                    if (v->is_number() && std::isfinite(v->get<double>()) &&
                        v->get<double>() >= 0 && v->get<double>() <= 1)
                        entry.volume = v->get<float>();
                    else
                        Report(problems,
                               fmt::format("the volume of \"{}\" must be 0 to 1; 1 is used",
                                           clipName));
                }
                if (auto l = c.find("loop"); l != c.end()) {
                    if (l->is_boolean())
                        entry.loopingSound = l->get<bool>();
                    else
                        Report(problems,
                               fmt::format("\"loop\" of \"{}\" must be true or false", clipName));
                }
                list.push_back(std::move(entry));
            }
        }
        map->lists_.emplace(name, std::move(list));
    }
    return map;
}

std::optional<AudioMap::AudioClipWithVolume> AudioMap::operator[](std::string_view name) const {
    const ClipList* list = GetList(name);
    // An empty list counts as absent rather than an index into nothing.
    if (!list || list->empty()) return std::nullopt;
    // The clamp keeps the index inside the list whatever the generator does at its upper end: with
    // three clips it is 0, 1 or 2. The entry is returned as a copy, so it does not depend on the
    // list afterwards.
    int index = engine::Random::Range(0, int(list->size()));
    return (*list)[size_t(std::clamp(index, 0, int(list->size()) - 1))];
}

// The map's transparent comparison lets a string_view be looked up without building a string. The
// result points into the map, so a later SetList of that name changes what the holder sees.
const AudioMap::ClipList* AudioMap::GetList(std::string_view name) const {
    auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : &it->second;
}

// Replaces the whole list rather than adding to it; an empty list makes the sound absent.
bool AudioMap::SetList(std::string_view name, ClipList list) {
    if (!IsSoundName(name)) return false;
    lists_[std::string(name)] = std::move(list);
    return true;
}

engine::AudioMixerGroup* AudioMap::effectsMixerGroup() const {
    return Group(effectsGroup_);
}
engine::AudioMixerGroup* AudioMap::engineMixerGroup() const {
    return Group(engineGroup_);
}
engine::AudioMixerGroup* AudioMap::uiMixerGroup() const {
    return Group(uiGroup_);
}

engine::AudioSource* AudioMap::PlayClipAt(const std::optional<AudioClipWithVolume>& clip,
                                          engine::Vector3 pos, engine::AudioMixerGroup* mixerGroup,
                                          float delay) {
    if (!clip || !clip->audioClip) {
        engine::Log::Warning("CLIP NULL");
        return nullptr;
    }
    engine::GameObject* parent = nullptr;
    if (SoundParent) parent = SoundParent();
    auto* obj = engine::GameObject::Create(clip->audioClip->name(), parent);
    obj->transform().SetPosition(pos);
    auto* source = obj->AddComponent<engine::AudioSource>(clip->audioClip);
    // Loop flag, volume and group are set before playback starts, so the first samples already
    // come out as the entry asks.
    source->SetLoop(clip->loopingSound);
    source->SetVolume(clip->volume);
    source->SetOutputAudioMixerGroup(mixerGroup);
    // The delay feeds both the start and the removal time, so a negative, infinite or NaN value is
    // made 0 before either uses it.
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    if (delay > 0)
        source->PlayDelayed(delay);
    else
        source->Play();
    // The delay counts towards the lifetime: 0.5 s plus a 2 s clip gives 2.5 s. Without it the
    // last half second would be cut off.
    if (!clip->loopingSound) engine::GameObject::Destroy(obj, delay + clip->audioClip->length());
    return source;
}

engine::AudioSource* AudioMap::PlayClipAt(std::string_view name, engine::Vector3 pos,
                                          engine::AudioMixerGroup* mixerGroup, float delay) {
    return PlayClipAt(instance(), name, pos, mixerGroup, delay);
}

engine::AudioSource* AudioMap::PlayClipAt(const AudioMap* audioMap, std::string_view name,
                                          engine::Vector3 pos, engine::AudioMixerGroup* mixerGroup,
                                          float delay) {
    std::optional<AudioClipWithVolume> entry;
    // A null map leaves the entry empty, which the overload below handles like an unknown name.
    if (audioMap) entry = (*audioMap)[name];
    return PlayClipAt(entry, pos, mixerGroup, delay);
}

void AudioMap::PlayClip(const std::optional<AudioClipWithVolume>& clip,
                        engine::AudioSource* audioSource) {
    if (!clip || !clip->audioClip) {
        engine::Log::Warning("CLIP NULL");
        return;
    }
    if (!audioSource) return;
    // Overwrites what the source held before, but not its output group, which stays as the owner
    // set it.
    audioSource->SetClip(clip->audioClip);
    audioSource->SetVolume(clip->volume);
    audioSource->SetLoop(clip->loopingSound);
    audioSource->Play();
}

void AudioMap::PlayAndFadeOut(const std::optional<AudioClipWithVolume>& clip,
                              engine::AudioSource* audioSource, float fadeStart) {
    PlayClip(clip, audioSource);
    // PlayClip does not tell whether it played, so its conditions are tested again before a fade
    // is started.
    if (!clip || !clip->audioClip || !audioSource) return;
    engine::Component* host = RoutineHost ? RoutineHost() : nullptr;
    // The host may be a different object from the source, which is why the fade holds the source
    // by a checked reference.
    if (!host) host = audioSource;
    host->StartCoroutine(FadeOutRoutine(engine::Ref<engine::AudioSource>(audioSource), clip->volume,
                                        clip->audioClip->length(), fadeStart));
}

}  // namespace game
