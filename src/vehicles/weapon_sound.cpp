/*
 * Turns a sound name into a playing source by looking it up in the shared AudioMap. PlayAt serves
 * one-shot sounds at a position, PlayLoop makes an object of its own and hands it to PlayOn, and
 * Loops tells callers which of the two ways suits a name.
 */
#include "vehicles/weapon_sound.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "ui/audio_map.h"

namespace game {

engine::AudioSource* WeaponSound::PlayAt(std::string_view name, engine::Vector3 position) {
    if (name.empty()) return nullptr;
    if (Player) return Player(name, position);
    AudioMap* map = AudioMap::instance();
    return AudioMap::PlayClipAt(map, name, position, map ? map->effectsMixerGroup() : nullptr, 0);
}

engine::AudioSource* WeaponSound::PlayLoop(std::string_view name, engine::GameObject* parent) {
    auto* obj = engine::GameObject::Create(std::string(name), parent);
    auto* source = obj->AddComponent<engine::AudioSource>();
    // The source is returned even if PlayOn finds no map and plays nothing, so the caller has an
    // object to destroy either way.
    PlayOn(source, name);
    return source;
}

void WeaponSound::PlayOn(engine::AudioSource* source, std::string_view name) {
    AudioMap* map = AudioMap::instance();
    if (!map || !source || name.empty()) return;
    if (auto* group = map->effectsMixerGroup()) source->SetOutputAudioMixerGroup(group);
    AudioMap::PlayClip((*map)[name], source);
}

// One entry that does not loop makes the answer false, as do an empty name, a missing map and an
// empty list.
bool WeaponSound::Loops(std::string_view name) {
    AudioMap* map = AudioMap::instance();
    const AudioMap::ClipList* list = map && !name.empty() ? map->GetList(name) : nullptr;
    if (!list || list->empty()) return false;
    for (const auto& entry : *list)
        if (!entry.loopingSound) return false;
    return true;
}

}  // namespace game
