// The match controller's level scene: loading it next to the battle, tiling
// its background layers under the background camera and scrolling them.
#include <cmath>

#include "battle/parallax_layer.h"
#include "battle/tank_game.h"
#include "battle/theme.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::GameObject;
using engine::Vector3;

namespace {

// Tiles laid side by side for each background layer: a current one with a neighbour on either
// side, which the modulo steps in UpdateEnvironment count on.
constexpr int kTiles = 3;
// Outside PvP the ground mesh is centred this far ahead: with the player at x 100 it is built
// around 130.
constexpr float kPveMeshLead = 30;

// Level indices count from zero and scene names from one, so index 0 gives "Level 1".
std::string LevelSceneName(int index) {
    return "Level " + std::to_string(index + 1);
}

// The first root object that holds a theme wins. A null scene or one without a theme gives null,
// which SetLevelRoutine logs before carrying on.
Theme* FindTheme(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (GameObject* root : scene->GetRootGameObjects())
        if (auto* t = root->GetComponentInChildren<Theme>(true)) return t;
    return nullptr;
}

void DestroyObject(const engine::Ref<GameObject>& o) {
    if (o) GameObject::Destroy(o.get());
}

}  // namespace

// A call made while a load is under way ends at once, without running its callback.
engine::Routine TankGame::SetLevelRoutine(TankGame* self, int level, bool loadingScreen,
                                          std::function<void()> callback) {
    // 1
    if (self->levelLoading) co_return;
    // Set before the first co_await, so a second call cannot slip in while this one is suspended.
    self->levelLoading = true;
    // Kept because SelectedLevel is overwritten next and step 2 builds the old scene's name from
    // the old index. Asking for the same level again unloads its scene, if loaded, and loads it
    // afresh.
    const int oldLevel = SelectedLevel;
    SelectedLevel = level;
    self->ground.themeOffset = 0;
    if (PlayerDataManager::IsSelectedGameModePvP()) {
        const Variables& vars = self->Vars();
        const std::vector<float>* offsets =
            level >= 0 && level < static_cast<int>(vars.levels.size())
                ? &vars.levels[level].levelOffsets
                : nullptr;
        // A level out of range leaves the pointer null and is treated like an empty list: the
        // offset stays 0. The pick relies on Range leaving out its upper bound.
        if (offsets && !offsets->empty())
            self->ground.themeOffset =
                (*offsets)[engine::Random::Range(0, static_cast<int>(offsets->size()))];
        else
            engine::Log::Warningf("level {} has no arena ground offsets; using 0", level + 1);
    }
    // Without a theme UpdateEnvironment and UpdateGroundMesh return early, so neither works on the
    // old level while this routine waits.
    self->theme = nullptr;
    if (loadingScreen) co_await LoadingScreen::FadeIn();

    // 2
    const std::string oldName = LevelSceneName(oldLevel);
    if (engine::Scene* old = engine::SceneManager::GetSceneByName(oldName);
        old && old->isLoaded()) {
        engine::AsyncOperation unload = engine::SceneManager::UnloadSceneAsync(oldName);
        while (!unload.isDone()) co_await engine::NextFrame();
    }

    // 3
    const std::string name = LevelSceneName(level);
    // Additive loading keeps the battle's own scene in place beside the level.
    engine::AsyncOperation load =
        engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive, 100);
    co_await load;

    // 4
    Theme* found = FindTheme(engine::SceneManager::GetSceneByName(name));
    // A missing theme does not stop the load: no layers are tiled, the theme stays null, and the
    // callback still runs.
    if (!found)
        engine::Log::Errorf("the level scene \"{}\" has no theme; the ground stays bare", name);
    self->ConfigureGround();

    // 5
    for (auto& tiles : self->backgrounds)
        for (auto& tile : tiles) DestroyObject(tile);
    self->backgrounds.clear();
    self->currentBackgroundIndex.clear();
    GameObject* camera = self->backgroundCamera ? self->backgroundCamera->gameObject() : nullptr;
    if (found) {
        for (auto& layerRef : found->layers) {
            ParallaxLayer* layer = layerRef.get();
            std::array<engine::Ref<GameObject>, kTiles> tiles;
            if (layer) {
                // The layer's own object serves as the first tile and keeps its place. The copies
                // go to multiples of the width: at width 20 they stand at x 20 and 40, at the same
                // height and depth.
                GameObject* own = layer->gameObject();
                if (camera) own->SetParent(camera, true);
                tiles[0] = own;
                const Vector3 at = own->transform().position();
                const float w = layer->bounds.size.x;
                for (int k = 1; k < kTiles; ++k)
                    tiles[k] = layer->MakeTile(camera, {w * static_cast<float>(k), at.y, at.z});
            }
            // A missing layer is pushed too, with empty tiles, so that index i means the same
            // layer here and in the theme's list. The current tile starts as the middle one of 0,
            // 1 and 2.
            self->backgrounds.push_back(tiles);
            self->currentBackgroundIndex.push_back(1);
        }
    }

    // 6
    self->theme = found;
    // Must follow the assignment of the theme, as UpdateGroundMesh does nothing without one.
    if (!self->ingameCameras.empty() && self->ingameCameras.front())
        self->UpdateGroundMesh(self->ingameCameras.front()->transform().position().x);

    // 7
    DestroyObject(self->coinParent);
    // The boss may exist before its vehicle does, so the two are checked separately.
    if (self->boss) {
        if (self->boss->vehicleContainer)
            GameObject::Destroy(self->boss->vehicleContainer->gameObject());
        self->boss.reset();
    }
    for (auto& e : self->enemies)
        if (e && e->vehicleContainer) GameObject::Destroy(e->vehicleContainer->gameObject());
    self->enemies.clear();
    // DestroyVehicle moves the ragdoll out from under its vehicle, so destroying the vehicle alone
    // would leave the driver lying in the new level.
    for (auto& v : self->destroyedVehicles)
        if (v) {
            DestroyObject(v->driverRagdoll);
            GameObject::Destroy(v->gameObject());
        }
    self->destroyedVehicles.clear();
    if (TankContainer* player = self->playerTankContainer.get()) {
        DestroyObject(player->driverRagdoll);
        GameObject::Destroy(player->gameObject());
    }

    // 8
    if (callback) callback();

    // 9
    if (loadingScreen) {
        // levelLoading stays set through this wait and the fade-out, so no other level can start
        // loading until the screen is gone.
        co_await engine::WaitForSecondsRealtime(0.25f);
        co_await LoadingScreen::FadeOut();
    }

    // 10
    self->levelLoading = false;
}

void TankGame::UpdateEnvironment() {
    if (!theme) return;
    const bool pvp = PlayerDataManager::IsSelectedGameModePvP();

    // 1
    float centre = cameraContainer ? cameraContainer->transform().localPosition().x : 0.0f;
    // A living player sets the centre; otherwise the camera container does, or 0 if there is none.
    if (PlayerAlive()) centre = playerTankContainer->transform().localPosition().x;

    // 2
    Theme* t = theme.get();
    if (!backgrounds.empty() && !ingameCameras.empty() && ingameCameras.front()) {
        const Vector3 cam = ingameCameras.front()->transform().position();
        const Vector3 d = cam - lastCameraPos;
        lastCameraPos = cam;
        const float dt = engine::Time::deltaTime();
        for (size_t i = 0; i < backgrounds.size() && i < t->layers.size(); ++i) {
            ParallaxLayer* layer = t->layers[i].get();
            if (!layer) continue;
            const Vector3 k = layer->moveSpeedRelativeToCamera;
            const Vector3 s{d.x * k.x, d.y * k.y, d.z * k.z};
            // Layers move against the camera: with a factor of 0.1, a camera step of 2 to the
            // right shifts the tiles 0.2 to the left. movePerFrame is scaled by the frame time and
            // adds drift even when the camera rests.
            const Vector3 move = (s + layer->movePerFrame * dt) * -1.0f;
            for (auto& tile : backgrounds[i])
                if (tile) tile->transform().Translate(move);
        }
        const float cameraX = backgroundCamera ? backgroundCamera->transform().position().x : 0.0f;
        for (size_t i = 0; i < backgrounds.size(); ++i) {
            auto& tiles = backgrounds[i];
            const int c = currentBackgroundIndex[i];
            const int next = (c + 1) % kTiles;
            const int prev = (c + kTiles - 1) % kTiles;
            auto width = [&](int k) {
                auto* l = tiles[k] ? tiles[k]->GetComponent<ParallaxLayer>() : nullptr;
                return l ? l->bounds.size.x : 0.0f;
            };
            if (!tiles[next] || !tiles[prev]) continue;
            // Once the next tile's position falls behind the camera, the previous tile jumps three
            // widths ahead. At width 20 with tiles at 0, 20 and 40, a camera past 40 sends the
            // first tile to 60 and makes the one at 40 current.
            if (tiles[next]->transform().position().x < cameraX) {
                tiles[prev]->transform().Translate({kTiles * width(prev), 0, 0});
                currentBackgroundIndex[i] = next;
            } else if (tiles[prev]->transform().position().x > cameraX) {
                // The mirror case for a camera moving left: the tile on the right jumps three
                // widths back.
                tiles[next]->transform().Translate({-kTiles * width(next), 0, 0});
                currentBackgroundIndex[i] = prev;
            }
        }
    }

    // 3
    const float meshCentre = pvp ? centre : centre + kPveMeshLead;
    if (ground.NeedsRebuild(meshCentre)) UpdateGroundMesh(meshCentre);
}

}  // namespace game
