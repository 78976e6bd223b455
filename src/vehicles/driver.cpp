/*
 * Looks up a uniform's sprites by name and puts them on the crew figure's renderers. A missing
 * sprite or a missing renderer is skipped.
 */
#include "vehicles/driver.h"

#include "engine/render/sprite_renderer.h"
#include "vehicles/vehicle_art.h"

namespace game {

namespace {
void Put(const engine::Ref<engine::SpriteRenderer>& renderer,
         const std::shared_ptr<engine::Sprite>& sprite) {
    if (renderer) renderer->SetSprite(sprite);
}
}  // namespace

Driver::Uniform Driver::Uniform::FromNames(const DriverUniform& names) {
    Uniform u;
    u.hat = VehicleArt::GetSprite(names.hat);
    u.torso = VehicleArt::GetSprite(names.torso);
    u.arm = VehicleArt::GetSprite(names.arm);
    u.leg = VehicleArt::GetSprite(names.leg);
    u.foot = VehicleArt::GetSprite(names.foot);
    return u;
}

// Hat and torso go on both the seated figure and the ragdoll, so the two match when one replaces
// the other. Arm, leg and foot have renderers on the ragdoll only.
void Driver::SetUniform(const Uniform& sprites) {
    if (sprites.hat) {
        Put(hatRenderer, sprites.hat);
        Put(ragdollHatRenderer, sprites.hat);
    }
    if (sprites.torso) {
        Put(torsoRenderer, sprites.torso);
        Put(ragdollTorsoRenderer, sprites.torso);
    }
    if (sprites.arm) Put(ragdollArmRenderer, sprites.arm);
    if (sprites.leg) Put(ragdollLegRenderer, sprites.leg);
    if (sprites.foot) Put(ragdollFootRenderer, sprites.foot);
}

}  // namespace game
