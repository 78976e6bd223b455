/*
 * Each physics step sets the foot points on the terrain, derives the body's height and slope from
 * them and moves it by Movement. Each frame turns the recorded contacts and level limits into left
 * and right flags, which the next physics step reads to slow or stop the walker. Awake measures
 * the body's offset from the feet, which Start needs to place it. Walking and contact tracking
 * cease in the garage or once PreDestroy has run, while reloading is still updated.
 */
#include "vehicles/walker.h"

#include <cmath>
#include <limits>

#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "engine/mathf.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/spring_joint2d.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "vehicles/battlefield.h"
#include "vehicles/enemy.h"

namespace game {

using engine::LayerMask;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 Pos2(const Vehicle::Node& node) {
    Vector3 p = node->transform().position();
    return {p.x, p.y};
}

}  // namespace

// Takes the world direction of the local x axis; a negative determinant means a mirror, whose half
// turn is cancelled. An unrotated node with x scale -1 gives 180 + 180 = 360, the same direction
// as 0, so callers must accept unwrapped results.
float Walker::VisualAngle(const engine::Transform& t) {
    engine::Transform::Affine m = t.LocalToWorld();
    float angle = std::atan2(m.b, m.a) * Mathf::Rad2Deg;
    if (m.a * m.d - m.b * m.c < 0) angle += 180;
    return angle;
}

// Inverts VisualAngle by removing the parent's angle, then reversing the turn under a mirrored
// parent. With such a parent at 360, asking for 10 gives (10 - 360) * -1 = 350, wrapped to a local
// -10.
void Walker::SetVisualAngle(engine::Transform& t, float degrees) {
    float parentAngle = 0;
    float parentSign = 1;
    if (engine::Transform* p = t.parent()) {
        parentAngle = VisualAngle(*p);
        engine::Transform::Affine m = p->LocalToWorld();
        parentSign = m.a * m.d - m.b * m.c < 0 ? -1.0f : 1.0f;
    }
    t.SetLocalRotation(Mathf::DeltaAngle(0, (degrees - parentAngle) * parentSign));
}

void Walker::Awake() {
    TankContainer::Awake();
    if (Rigidbody && pivotBack && pivotFront) {
        // Measured once in the initial pose: x from the back foot, y from the front foot less
        // 0.25. A body 2 above the foot gets a y offset of 1.75.
        Vector2 body = Rigidbody->position();
        centerOffset = {body.x - Pos2(pivotBack).x, body.y - Pos2(pivotFront).y - 0.25f};
    }
    animator = GetComponent<engine::Animator>();
}

void Walker::Start() {
    WalkerStart();
}

void Walker::WalkerStart() {
    VehicleStart();
    inGarage =
        gameObject()->layer() == LayerMask::NameToLayer("GarageTank") || !Battlefield::Current();
    if (inGarage) return;
    if (animator) animator->SetFloat("Speed", 0);
    // Body and transform are both placed, because WalkingStep below reads the foot points through
    // their transforms.
    if (Rigidbody) {
        Vector2 p = Rigidbody->position();
        Vector2 placed{p.x, Battlefield::GroundHeightAt(p.x, true) + centerOffset.y};
        Rigidbody->SetPosition(placed);
        Vector3 t = transform().position();
        transform().SetPosition({placed.x, placed.y, t.z});
    }
    Battlefield* field = Battlefield::Current();
    engine::GameObject* backBlocker = field->BackBlocker();
    float min = backBlocker ? backBlocker->transform().position().x
                            : -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
    // Only PvP has a right limit; otherwise max stays infinite, which UpdateCollisions treats as
    // no wall.
    if (PlayerDataManager::IsSelectedGameModePvP())
        if (engine::GameObject* frontBlocker = field->FrontBlocker())
            max = frontBlocker->transform().position().x;
    moveBoundaries = MinMaxFloat(min, max);
    activeCollisions.clear();
    WalkingStep();
    if (tankType == PlayerTankType::Crawler && chassis) {
        SetChassisAngle(chassisRotationTarget);
        StartCoroutine(ChassisRotationRoutine(this));
    }
}

void Walker::FixedUpdate() {
    if (inGarage || destroyed) return;
    WalkingStep();
}

void Walker::WalkingStep() {
    if (!pivotBack || !pivotFront || !Rigidbody) return;
    back = Pos2(pivotBack);
    front = Pos2(pivotFront);
    back.y = Battlefield::GroundHeightAt(back.x, false);
    front.y = Battlefield::GroundHeightAt(front.x, false);
    // Feet at (0, 1) and (4, 2) give a slope of atan(1 / 4), about 14 degrees. Using atan rather
    // than atan2 keeps the body upright when the front foot is on the left.
    Vector2 s = front - back;
    Vector2 n = Vector2{-s.y, s.x}.Normalized();
    // The absolute value keeps the height offset pointing up whichever way the feet face. Only the
    // height of this point is used; x stays the body's own.
    Vector2 c =
        back + s.Normalized() * centerOffset.x + Vector2{n.x, std::fabs(n.y)} * centerOffset.y;
    center = {Rigidbody->position().x, c.y};
    // Feet at one x give no slope: stand level rather than at a right angle.
    chassisRotationTarget = s.x != 0 ? std::atan(s.y / s.x) * 57.29578f : 0.0f;
    // Taken from the full Movement before any slowing below; otherwise a movable obstacle would
    // slow the animation twice, to 0.04 instead of 0.2 with the default multiplier.
    animationSpeed = -(Movement * animationSpeedMultiplier);

    bool immovable = false, movable = false;
    if (Movement < 0) {
        immovable = Flipped ? collisionMatrix.immovableLeft : collisionMatrix.immovableRight;
        movable = Flipped ? collisionMatrix.movableLeft : collisionMatrix.movableRight;
    } else if (Movement > 0) {
        immovable = Flipped ? collisionMatrix.immovableRight : collisionMatrix.immovableLeft;
        movable = Flipped ? collisionMatrix.movableRight : collisionMatrix.movableLeft;
    }
    if (immovable) {
        Movement = 0;
        animationSpeed *= collisionSpeedMultiplier;
    } else if (movable) {
        animationSpeed *= collisionSpeedMultiplier;
        Movement *= collisionSpeedMultiplier;
    }

    float h = engine::Time::fixedDeltaTime();
    Rigidbody->MoveRotation(chassisRotationTarget);
    // Positive Movement goes left: 1 at a maxSpeed of 5 over a 0.02 s step shifts the body by
    // -0.1.
    Rigidbody->MovePosition(center + Vector2{-Movement * Stats().maxSpeed * h, 0});
}

void Walker::Update() {
    WalkerUpdate();
}

void Walker::WalkerUpdate() {
    UpdateReload();
    if (inGarage || destroyed) return;
    // The left limit is read again every frame so that it follows the blocker; the right one stays
    // as set at the start.
    if (Battlefield* field = Battlefield::Current())
        if (engine::GameObject* backBlocker = field->BackBlocker())
            moveBoundaries.min = backBlocker->transform().position().x;
    UpdateCollisions();
    UpdateAnimation();
}

void Walker::UpdateCollisions() {
    Vector3 self = transform().position();
    const float a = self.x;
    // Contacts end by distance, not by an exit callback. A partner met 3 units away is stored as 9
    // and, with radius 2, dropped once the squared distance exceeds 11, about 3.3 units. Gone or
    // dead partners are dropped too, so the loop below can dereference every entry.
    std::erase_if(activeCollisions, [&](const auto& entry) {
        TankContainer* t = entry.first.get();
        if (!t || t->CurrentHealth <= 0) return true;
        Vector3 d = t->transform().position() - self;
        return Vector2(d.x, d.y).SqrMagnitude() > collisionRadius + entry.second;
    });
    CollisionMatrix m;
    Battlefield* field = Battlefield::Current();
    std::shared_ptr<::game::Enemy> boss = field ? field->Boss() : nullptr;
    for (auto& [partner, q] : activeCollisions) {
        bool left = partner->transform().position().x <= a;
        // An empty record equals an empty boss, as the rule was written.
        bool immovable = partner->Enemy == boss;
        if (left)
            (immovable ? m.immovableLeft : m.movableLeft) = true;
        else
            (immovable ? m.immovableRight : m.movableRight) = true;
    }
    // A wall blocks from collisionRadius away: at x 5 with radius 2, a left limit of 3 already
    // counts.
    if (moveBoundaries.min >= a - collisionRadius)
        m.immovableLeft = true;
    else if (std::isfinite(moveBoundaries.max) && moveBoundaries.max <= a + collisionRadius)
        m.immovableRight = true;
    collisionMatrix = m;
}

void Walker::UpdateAnimation() {
    if (!animator) return;
    animator->SetBool("IsWalking", Movement != 0);
    animator->SetFloat("Speed", animationSpeed * (Flipped ? -1.0f : 1.0f));
}

void Walker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (inGarage || destroyed) return;
    engine::GameObject* other = collision.gameObject();
    if (!other) return;
    int layer = other->layer();
    int mask = enemyLayerMask | LayerMask::GetMask("EnemyTank", "EnemyTankMain", "Flying");
    // The range check must precede the shift, which is undefined for a negative or too large
    // layer.
    if (layer < 0 || layer > 31 || !(mask & (1 << layer))) return;
    TankContainer* tank = other->GetComponent<TankContainer>();
    if (!tank)
        tank =
            Extensions::GetComponentInParents<TankContainer>(other, 4, static_cast<uint32_t>(mask));
    if (!tank || tank == this) return;
    // A partner already listed keeps its first contact distance, so repeated hits do not move the
    // release threshold.
    for (auto& entry : activeCollisions)
        if (entry.first.get() == tank) return;
    Vector3 d = tank->transform().position() - transform().position();
    activeCollisions.emplace_back(tank, Vector2(d.x, d.y).SqrMagnitude());
}

// Storing the movement afresh also undoes the slowing or stop that WalkingStep wrote into
// Movement.
void Walker::SetSpeed(float speed, float movement) {
    TankSetSpeed(speed, movement);
    Movement = movement;
}

void Walker::AddRecoil(Vector2 force) {
    // The torque is the squared length of the force, so its direction has no effect: (3, 4) gives
    // 25.
    if (recoilRigidbody)
        recoilRigidbody->AddTorque(force.SqrMagnitude(), engine::ForceMode2D::Impulse);
}

// The passed time is ignored in favour of the bullet's own time per missile.
void Walker::DoCannonMove(float) {
    StartCannonMove(BulletDef.perMissileTime);
}

void Walker::OnAnimationEvent(const engine::AnimationEvent& e) {
    if (e.functionName == "OnAnimationStep") OnAnimationStep();
}

void Walker::OnAnimationStep() {
    const Node& at = Movement < 0 ? frontStepParticlePosition : backStepParticlePosition;
    for (auto& ps : walkParticles) {
        if (!ps) continue;
        if (at) ps->transform().SetPosition(at->transform().position());
        // Stopping first restarts a puff that is still playing from the previous step.
        ps->Stop();
        ps->Play();
    }
}

void Walker::PreDestroy() {
    if (destroyed) return;
    destroyed = true;
    int scrapLayer = LayerMask::NameToLayer("Scrap");
    // Each part changes layer before its simulation starts, so it joins the physics already as
    // scrap.
    for (auto& body : rigidbodies) {
        if (!body) continue;
        body->gameObject()->SetLayer(scrapLayer);
        body->SetSimulated(true);
    }
    if (Rigidbody) Rigidbody->SetSimulated(false);
    if (animator) animator->SetEnabled(false);
    for (auto& joint : springJoints)
        if (joint) engine::GameObject::Destroy(joint.get());
    springJoints.clear();
}

float Walker::ChassisAngle() const {
    float visual = VisualAngle(chassis->transform());
    return Mathf::Repeat(Flipped ? -visual : visual, 360);
}

void Walker::SetChassisAngle(float degrees) {
    SetVisualAngle(chassis->transform(), Flipped ? -degrees : degrees);
}

engine::Routine Walker::ChassisRotationRoutine(Walker* self) {
    while (true) {
        // Waiting comes before the chassis check, so a missing chassis skips a frame instead of
        // spinning forever.
        co_await engine::WaitForEndOfFrame();
        if (!self->chassis) continue;
        float a = self->ChassisAngle();
        float g = self->chassisRotationTarget * (self->Flipped ? -1.0f : 1.0f);
        // The share turned grows with the gap, so small errors ease out: from 10 towards 7 at 1/60
        // s, t is 3 / 60 * 10 = 0.5, giving 8.5. The clamp prevents overshooting.
        float t = Mathf::Clamp01(std::fabs(a - g) * engine::Time::deltaTime() * 10);
        self->SetChassisAngle(Mathf::LerpAngle(a, g, t));
    }
}

}  // namespace game
