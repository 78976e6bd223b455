/*
 * Looks up named clips in the sound map singleton and hands them to audio sources routed through
 * the map's mixer groups. Playing on an existing source needs the map; a sound at a position is
 * attempted even without one, with no mixer group.
 */
#include "vehicles/vehicle_sound.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "ui/audio_map.h"

namespace game {

engine::AudioSource* VehicleSound::PlayClipAt(std::string_view name, engine::Vector3 position,
                                              float delay) {
    if (name.empty()) return nullptr;
    AudioMap* map = AudioMap::instance();
    return AudioMap::PlayClipAt(map, name, position, map ? map->effectsMixerGroup() : nullptr,
                                delay);
}

// The failure checks come before the source is touched, so false leaves it unchanged. Passing loop
// as false does not clear looping here.
bool VehicleSound::PlayOn(engine::AudioSource* source, std::string_view name, bool loop) {
    AudioMap* map = AudioMap::instance();
    if (!source || !map) return false;
    auto entry = (*map)[name];
    if (!entry || !entry->audioClip) return false;
    source->SetOutputAudioMixerGroup(map->effectsMixerGroup());
    AudioMap::PlayClip(entry, source);
    if (loop) source->SetLoop(true);
    return true;
}

bool VehicleSound::SetEngineLoop(engine::AudioSource* source, std::string_view name) {
    AudioMap* map = AudioMap::instance();
    if (!source || !map) return false;
    source->SetOutputAudioMixerGroup(map->engineMixerGroup());
    // A sound-map name, or the vehicles' own engine clips by clip name.
    engine::AudioClipPtr clip;
    if (AudioMap::IsSoundName(name)) {
        if (auto entry = (*map)[name]) clip = entry->audioClip;
    } else if (!name.empty()) {
        clip = engine::AudioClip::Load(name);
    }
    // The mixer group has already been switched when this fails. Success sets the clip and looping
    // but does not start playback.
    if (!clip) return false;
    source->SetClip(clip);
    source->SetLoop(true);
    return true;
}

}  // namespace game
