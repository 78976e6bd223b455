#include "vehicles/weapon_sound.h"

#include "vehicles/vehicle_sound.h"

namespace game {

engine::AudioSource* WeaponSound::PlayAt(std::string_view name, engine::Vector3 position) {
    if (name.empty()) return nullptr;
    if (Player) return Player(name, position);
    return VehicleSound::PlayClipAt(name, position);
}

}  // namespace game
