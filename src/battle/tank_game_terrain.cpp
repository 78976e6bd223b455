// The match controller's terrain: heights and their cache, the ground meshes
// and collider around a moving centre, the walls standing on the ground, the
// wheel checks and the arena AI's samples.
#include <algorithm>

#include "battle/tank_game.h"
#include "battle/theme.h"
#include "core/player_data_manager.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/mesh_renderer.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {
// The wheel checks act on wheels sunk deeper than this under the surface.
constexpr float kWheelSink = 0.33f;
// Gap left between a wheel and the surface or wall it is pushed out of, so that it does not touch
// again at once.
constexpr float kWheelClearance = 0.1f;
// The stretch around the front wall, from 20 before it to 50 beyond, that GroundHeight levels out
// in PvP.
constexpr float kPlateauBefore = 20, kPlateauBeyond = 50;
// Outside PvP the back wall follows at most this far behind the player.
constexpr float kBackWallTrail = 50;
// Probes start this far above the point asked for, so any hill is below them.
constexpr float kGroundProbeHeight = 1000.0f;
}  // namespace

// Static access for code without a battle at hand; gives 0 when no battle exists.
float TankGame::GetGroundHeight(float x, bool approximate) {
    TankGame* game = instance.get();
    return game ? game->GroundHeight(x, approximate) : 0.0f;
}

float TankGame::GroundHeight(float x, bool approximate) {
    if (!groundReady_) {
        // No match has set the ground up: read it off the colliders.
        const int mask = engine::LayerMask::GetMask("Ground");
        // The ray starts at y 1000 and is 2000 long, so it finds ground down to -1000. A miss
        // gives 0.
        engine::RaycastHit2D hit = engine::Physics2D::Raycast({x, kGroundProbeHeight}, {0, -1},
                                                              2 * kGroundProbeHeight, mask);
        return hit ? hit.point.y : 0.0f;
    }
    if (PlayerDataManager::IsSelectedGameModePvP()) {
        if (engine::GameObject* front = frontBlockerContainer.get()) {
            const float f = front->transform().position().x;
            const float d = x - f;
            // Points near the front wall all read the height 20 before it, which makes the ground
            // flat there. With the wall at 300, x 290 and x 340 both give the height at 280, while
            // x 350 is looked up as it is.
            if (d > -kPlateauBefore && d < kPlateauBeyond) x = f - kPlateauBefore;
        }
    }
    return ground.Height(x, approximate, static_cast<bool>(playerTankContainer));
}

// World or local height of the ground mesh's holder, to be added to ground heights. Without a
// theme or a mesh it is 0.
float TankGame::GroundHolderY(bool local) const {
    Theme* t = theme.get();
    if (!t || !t->groundMesh) return 0;
    const engine::Transform& holder = t->groundMesh->transform();
    return local ? holder.localPosition().y : holder.position().y;
}

void TankGame::UpdateGroundHeightCache() {
    if (TankContainer* player = playerTankContainer.get())
        ground.UpdateCache(player->transform().position().x);
}

void TankGame::UpdateGroundMesh(float offset) {
    Theme* t = theme.get();
    if (!t) return;
    // Built from exact heights through GroundHeight, so the levelled stretch at the arena wall
    // shows up in the mesh too. If nothing was built, the present meshes and collider stay as they
    // are.
    if (!ground.BuildMesh(offset, [this](float x) { return GroundHeight(x, false); })) return;
    if (engine::MeshRenderer* r = t->groundMesh.get()) {
        engine::Mesh& mesh = r->mesh();
        // Cleared before refilling, so old triangles never point at vertices that the new list may
        // lack.
        mesh.Clear();
        mesh.SetVertices(ground.groundVertices);
        mesh.SetTriangles(ground.groundIndices);
        mesh.SetUVs(ground.groundUvs);
    }
    if (engine::MeshRenderer* r = t->middleGroundMesh.get()) {
        engine::Mesh& mesh = r->mesh();
        mesh.Clear();
        mesh.SetVertices(ground.middleGroundMaskVertices);
        // Both meshes share one triangle list, so their vertex lists must keep the same layout and
        // length.
        mesh.SetTriangles(ground.groundIndices);
        mesh.SetUVs(ground.middleGroundUvs);
    }
    if (engine::PolygonCollider2D* c = t->groundCollider.get())
        c->SetPath(0, ground.groundColliderVertices);
}

void TankGame::InitAiSamplePoints() {
    // The samples span the stretch between the two walls, so both must exist.
    if (!backBlockerContainer || !frontBlockerContainer) return;
    ground.InitAiSamplePoints(backBlockerContainer->transform().position().x,
                              frontBlockerContainer->transform().position().x,
                              [this](float x) { return GroundHeight(x, true); });
}

// Lifts wheels that have sunk through the ground. With the surface at 5 the limit is 4.67; a wheel
// of radius 0.4 at 4.5 has its body set to 4.67 + 0.4 + 0.1 = 5.17.
void TankGame::CheckWheels(Vehicle* v) {
    if (!v) return;
    const float base = GroundHolderY(false) - kWheelSink;
    const float battleX = transform().position().x;
    for (auto& ref : v->wheelColliders) {
        engine::CircleCollider2D* wheel = ref.get();
        if (!wheel) continue;
        const engine::Vector3 at = wheel->transform().position();
        // Ground heights are looked up relative to the battle, so its own x is taken off the
        // wheel's world position first.
        const float g = base + GroundHeight(at.x - battleX, true);
        if (!(at.y < g)) continue;
        if (engine::Rigidbody2D* body = wheel->attachedRigidbody())
            body->SetPosition({body->position().x, g + wheel->radius() + kWheelClearance});
    }
}

// Puts wheels that got past a wall back on the inner side. With the back wall at 50, a wheel of
// radius 0.4 has its body set to x 50.5. The front wall holds vehicles back in PvP alone.
void TankGame::CheckBlockerWheels(Vehicle* v) {
    if (!v || !backBlockerContainer) return;
    const float back = backBlockerContainer->transform().position().x;
    const bool pvp = PlayerDataManager::IsSelectedGameModePvP();
    const float front = frontBlockerContainer ? frontBlockerContainer->transform().position().x
                                              : std::numeric_limits<float>::infinity();
    const float battleX = transform().position().x;
    for (auto& ref : v->wheelColliders) {
        engine::CircleCollider2D* wheel = ref.get();
        if (!wheel) continue;
        engine::Rigidbody2D* body = wheel->attachedRigidbody();
        if (!body) continue;
        // The wheel's place relative to the battle against the walls' world
        // x; the battle stands at the origin, where the two agree.
        const float r = wheel->transform().position().x - battleX;
        if (r < back)
            body->SetPosition({back + wheel->radius() + kWheelClearance, body->position().y});
        else if (pvp && frontBlockerContainer && r > front)
            body->SetPosition({front - wheel->radius() - kWheelClearance, body->position().y});
    }
}

// Keeps the walls standing on the ground and, outside PvP, draws the back wall along behind the
// player.
void TankGame::UpdateMovement() {
    if (!backBlockerContainer) return;
    const float a = GroundHolderY(true);
    auto h = [this](float x) { return GroundHeight(x, true); };
    engine::Transform& back = backBlockerContainer->transform();
    const bool pvp = PlayerDataManager::IsSelectedGameModePvP();
    TankContainer* player = playerTankContainer.get();
    const float playerX = player ? player->transform().localPosition().x : 0.0f;

    float x = back.localPosition().x;
    // The wall moves forward but not back: with the player at 120 a wall at 60 goes to 70, and it
    // stays at 70 when the player returns to 100.
    if (!pvp && player) x = std::max(playerX - kBackWallTrail, x);
    back.SetLocalPosition({x, a + h(x), 0});

    // Arena walls keep their x; just their height is matched to the ground.
    if (pvp) {
        if (engine::GameObject* f = frontBlockerContainer.get()) {
            engine::Vector3 p = f->transform().localPosition();
            f->transform().SetLocalPosition({p.x, a + h(p.x), p.z});
        }
        return;
    }
    if (!player) return;
    // The search starts from the place just chosen, and the wall is set a second time if it yields
    // another x, with the height looked up again for that spot.
    const float e = GroundGenerator::BackWallSearch(x, playerX, a, h);
    if (e != x) back.SetLocalPosition({e, a + h(e), 0});
}

}  // namespace game
