// The battle camera: the container carrying the in-game cameras follows its
// target with a spring, leads the player's tank, and carries a decaying
// displacement and a noise shake that weapons and blasts feed. It frames the
// action inside the part of the screen the HUD leaves free.
#include <algorithm>
#include <cmath>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/mathf.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {
// Height of the camera's lead over the player's tank.
constexpr float kPlayerLeadY = 2;
// The least height of world the HUD's free part shows: a tank on a rise and
// one in a dip both fit.
constexpr float kFreeWorldHeight = 9;
}  // namespace

float TankGame::FramingSize(float screenWidthUnits, float width, float height, float freeHeight) {
    if (!(width > 0) || !(height > 0)) return screenWidthUnits;
    // The view is 2 x screenWidth wide on every screen ...
    float size = screenWidthUnits * height / width;
    // ... unless the HUD leaves too little of it free: then it shows more.
    const float share = std::clamp(freeHeight / height, 0.05f, 1.0f);
    return std::max(size, kFreeWorldHeight * 0.5f / share);
}

void TankGame::FrameCameras(float& shiftY) {
    shiftY = 0;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!(w > 0) || !(h > 0)) return;
    engine::Rect free{0, 0, w, h};
    if (screens.freeScreenRect)
        if (auto r = screens.freeScreenRect()) free = *r;
    const float size = FramingSize(Vars().screenWidth, w, h, free.height);
    for (auto& cam : ingameCameras)
        if (cam && std::fabs(cam->orthographicSize() - size) > 1e-3f)
            cam->SetOrthographicSize(size);
    // The free part's middle, in world units below the screen's middle.
    const float worldPerPixel = 2 * size / h;
    shiftY = (h * 0.5f - (free.y + free.height * 0.5f)) * worldPerPixel;
}

void TankGame::UpdateCamera() {
    // The kicks weapons and blasts added since the last update.
    if (ProjectilePool* pool = projectiles.get()) {
        cameraShake += pool->cameraShake;
        cameraOffset += pool->cameraOffset;
        pool->cameraShake = {};
        pool->cameraOffset = {};
    }
    if (arenaIntroCamera) return;
    if (PlayerDataManager::IsSelectedGameModePvP() && !arenaIntroDone) return;
    engine::GameObject* container = cameraContainer.get();
    if (!container) return;
    const Variables& vars = Vars();
    engine::Transform& rig = container->transform();
    const engine::Vector3 at = rig.position();

    float x = 0, y = 0;
    float shiftY = 0;
    FrameCameras(shiftY);
    engine::GameObject* target = cameraFollowTransform.get();
    if (target) {
        float leadX = 0, leadY = shiftY;
        if (TankContainer* player = playerTankContainer.get())
            if (target == player->gameObject() || target == player->cameraFollowTransform.get()) {
                leadX = vars.cameraOffset;
                leadY += kPlayerLeadY;
            }
        const engine::Vector3 to = target->transform().position();
        x = engine::Mathf::Lerp(at.x, to.x + leadX, vars.cameraSpring);
        y = engine::Mathf::Lerp(at.y, to.y + leadY, vars.cameraSpring);
    }
    x += cameraOffset.x;
    y += cameraOffset.y;
    const float t = engine::Time::time() * vars.cameraShakeFrequency;
    x += cameraShake.x * (engine::Mathf::PerlinNoise(t, 0) - 0.5f);
    y += cameraShake.y * (engine::Mathf::PerlinNoise(0, t) - 0.5f);

    if (target)
        rig.SetPosition({x, y, at.z});
    else
        rig.SetPosition({at.x + x, at.y + y, at.z});

    const float damp = engine::Mathf::Clamp01(vars.cameraShakeDampening);
    cameraShake = cameraShake * (1 - damp);
    cameraOffset = cameraOffset * (1 - damp);
}

}  // namespace game
