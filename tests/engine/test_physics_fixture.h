#pragma once
// Shared set-up for the physics tests: a fresh engine stepped one physics
// step per frame, and small builders for bodies and scenery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

namespace physics_test {

using namespace engine;

class PhysicsTest : public testsupport::EngineTest {
  protected:
    // One frame of 0.02 s is exactly one physics step.
    void Steps(int n) { Frames(n, 0.02); }

    GameObject* Make(const std::string& name, Vector2 pos, int layer = 0,
                     GameObject* parent = nullptr) {
        auto* o = GameObject::Create(name, parent);
        o->transform().SetLocalPosition({pos.x, pos.y, 0});
        o->SetLayer(layer);
        return o;
    }
    // A static box of scenery (no body).
    BoxCollider2D* Ground(Vector2 centre = {0, -0.5f}, Vector2 size = {200, 1}, int layer = 0) {
        return Make("ground", centre, layer)->AddComponent<BoxCollider2D>(size);
    }
    Rigidbody2D* Box(const std::string& name, Vector2 pos, Vector2 size = {1, 1}, int layer = 0,
                     RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        auto* o = Make(name, pos, layer);
        auto* rb = o->AddComponent<Rigidbody2D>(type);
        o->AddComponent<BoxCollider2D>(size);
        return rb;
    }
    Rigidbody2D* Ball(const std::string& name, Vector2 pos, float radius = 0.5f, int layer = 0) {
        auto* o = Make(name, pos, layer);
        auto* rb = o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>(radius);
        return rb;
    }
    static int L(const char* name) { return LayerMask::NameToLayer(name); }
    static Vector2 Pos(GameObject* o) {
        Vector3 p = o->transform().position();
        return {p.x, p.y};
    }
};

}  // namespace physics_test
