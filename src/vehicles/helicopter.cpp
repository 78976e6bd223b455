/*
 * Flies the helicopter from one endless coroutine that advances once per physics step. SetSpeed
 * only stores targets; the routine eases the current speed and movement toward them and derives
 * position and tilt from the eased values. Destroying the body at death is what ends the routine.
 */
#include "vehicles/helicopter.h"

#include <algorithm>
#include <cmath>

#include "engine/mathf.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "vehicles/battlefield.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

// The speed loses its sign and the direction is reversed: SetSpeed(-3, 1) stores speed 3 and
// movement -1.
void Helicopter::SetSpeed(float speed, float movement) {
    targetSpeed = std::fabs(speed);
    targetMovement = -movement;
}

void Helicopter::DisableAliveStuff() {
    Vehicle::DisableAliveStuff();
    if (auto* body = GetComponent<engine::Rigidbody2D>()) engine::GameObject::Destroy(body);
}

void Helicopter::Start() {
    // No flame particles to aim: the hover is all there is to start.
    StartCoroutine(HelicopterRoutine(this));
}

engine::Routine Helicopter::HelicopterRoutine(Helicopter* self) {
    engine::Ref<engine::Rigidbody2D> rb = self->GetComponent<engine::Rigidbody2D>();
    float yVelocity = 0, angleVelocity = 0, speedVelocity = 0, movementVelocity = 0;
    // A random starting phase keeps several helicopters from bobbing in step.
    float t = engine::Random::Range(0.0f, 2 * Mathf::PI);
    float rotorTimer = 0;
    float nextWidth = 0.25f, previousWidth = 1;
    float rearAngle = 0;
    while (true) {
        co_await engine::WaitForFixedUpdate();
        // The body goes at death (or with its object): nothing left to fly.
        if (!rb || rb->gameObject()->IsMarkedForDestroy()) co_return;
        const float h = engine::Time::fixedDeltaTime();

        // A push fades toward zero over about a second; currentExtra holds the rate of that fade
        // between steps.
        self->ExtraMove =
            Mathf::SmoothDamp(self->ExtraMove, Vector2{}, self->currentExtra, 1, 1000, h);
        Vector2 pos = rb->position();
        float x = pos.x + (self->ExtraMove.x + self->currentSpeed * self->currentMovement) * h;
        float y = pos.y + h * self->ExtraMove.y;
        Battlefield* field = Battlefield::Current();
        TankContainer* player = field ? field->PlayerTank() : nullptr;
        if (player) {
            float battleX = field->OriginX();
            // The higher of the two heights wins, then the bob is added. With the player at 1 and
            // ground at 5, max(6, 7) gives 7, and the target swings between 6.5 and 7.5. Ground
            // height is asked for relative to the battle's origin, hence the subtraction.
            float target =
                std::max(player->transform().position().y + self->unitsAbovePlayer,
                         Battlefield::GroundHeightAt(pos.x - battleX, true) + 2) +
                std::cos(2 * Mathf::PI * self->heightOscillationTime * t) * self->heightOscillation;
            // This replaces the y computed above, so the push has to be added again. Without a
            // player the height changes by the push alone.
            y = Mathf::SmoothDamp(pos.y, target, yVelocity, 1, Mathf::Infinity, h) +
                h * self->ExtraMove.y;
        }
        rb->MovePosition({x, y});

        float tilt = 0;
        // Levelling out is smoothed over 1 second, tilting into a motion over 0.5.
        if (self->currentMovement != 0)
            tilt = self->currentMovement < 0 ? self->maxAngle : self->minAngle;
        float angle = Mathf::SmoothDampAngle(rb->rotation(), tilt, angleVelocity,
                                             tilt == 0 ? 1.0f : 0.5f, Mathf::Infinity, h);
        rb->MoveRotation(angle);

        self->currentSpeed = Mathf::SmoothDamp(self->currentSpeed, self->targetSpeed, speedVelocity,
                                               1.5f, Mathf::Infinity, h);
        self->currentMovement = Mathf::SmoothDamp(self->currentMovement, self->targetMovement,
                                                  movementVelocity, 1.5f, Mathf::Infinity, h);

        if (self->rearRotor) {
            rearAngle += h * 30 * 2.5f;
            // Swings the rear rotor between 45 and 70 degrees, at 75 degrees per second.
            self->rearRotor->transform().SetLocalRotation(Mathf::PingPong(rearAngle, 25) + 45);
        }
        if (self->mainRotor) {
            engine::Transform& rotor = self->mainRotor->transform();
            if (rotorTimer > 0.025f) {
                // Subtracting the interval instead of zeroing the timer keeps the remainder, so
                // the average rate holds.
                rotorTimer -= 0.025f;
                Vector3 s = rotor.localScale();
                float current = s.x;
                rotor.SetLocalScale({nextWidth, s.y, s.z});
                // The three stored values rotate, so the width cycles through 0.25, 1 and the
                // rotor's starting width.
                nextWidth = previousWidth;
                previousWidth = current;
            }
            rotorTimer += h;
        }
        t += h;
    }
}

}  // namespace game
