#include "vehicles/vehicle_sound.h"

#include <set>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"

namespace game {

namespace {

engine::AudioClipPtr FindClip(std::string_view name) {
    if (name.empty()) return nullptr;
    static std::set<std::string, std::less<>> missing;
    if (missing.count(name)) return nullptr;
    engine::AudioClipPtr clip = engine::AudioClip::Load(name);
    if (!clip) missing.emplace(name);
    return clip;
}

engine::AudioMixerGroup* EffectsGroup() {
    return engine::AudioMixer::Current().FindGroup("Effects");
}

}  // namespace

engine::AudioClipPtr VehicleSound::Clip(std::string_view name) {
    return FindClip(name);
}

engine::AudioSource* VehicleSound::PlayClipAt(std::string_view name, engine::Vector3 position,
                                              float delay) {
    engine::AudioClipPtr clip = FindClip(name);
    if (!clip) return nullptr;
    auto* obj = engine::GameObject::Create("One shot audio");
    obj->transform().SetPosition(position);
    auto* source = obj->AddComponent<engine::AudioSource>(clip);
    source->SetOutputAudioMixerGroup(EffectsGroup());
    if (delay > 0)
        source->PlayDelayed(delay);
    else
        source->Play();
    engine::GameObject::Destroy(obj, clip->length() + (delay > 0 ? delay : 0) + 0.05f);
    return source;
}

bool VehicleSound::PlayOn(engine::AudioSource* source, std::string_view name, bool loop) {
    if (!source) return false;
    engine::AudioClipPtr clip = FindClip(name);
    if (!clip) return false;
    source->SetClip(clip);
    source->SetLoop(loop);
    source->SetOutputAudioMixerGroup(EffectsGroup());
    source->Play();
    return true;
}

}  // namespace game
