// The world matrix a transform keeps between reads must always be the one a
// fresh walk to the root gives, bit for bit, whatever moved above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

using Affine = Transform::Affine;

// The local matrix from the public values, as the transform builds it.
Affine LocalOf(const Transform& t) {
    float r = t.localRotation() * 0.017453292519943295f;
    float cs = std::cos(r), sn = std::sin(r);
    Vector3 s = t.localScale();
    Vector3 p = t.localPosition();
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

// Leaf first: parent * (... * local), and z summed the same way.
Affine Fresh(const Transform& t, float* z = nullptr) {
    Affine m = LocalOf(t);
    float sum = t.localPosition().z;
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        m = LocalOf(*p) * m;
        sum += p->localPosition().z;
    }
    if (z) *z = sum;
    return m;
}

bool SameBits(const Affine& a, const Affine& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectFresh(const Transform& t, const std::string& what) {
    float z = 0;
    const Affine want = Fresh(t, &z);
    const Affine got = t.LocalToWorld();
    EXPECT_TRUE(SameBits(got, want))
        << what << ": " << t.gameObject()->name() << " keeps (" << got.a << ' ' << got.b << ' '
        << got.c << ' ' << got.d << ' ' << got.tx << ' ' << got.ty << "), a fresh walk gives ("
        << want.a << ' ' << want.b << ' ' << want.c << ' ' << want.d << ' ' << want.tx << ' '
        << want.ty << ')';
    const Vector3 p = t.position();
    EXPECT_EQ(p.x, want.tx) << what << ": " << t.gameObject()->name();
    EXPECT_EQ(p.y, want.ty) << what << ": " << t.gameObject()->name();
    EXPECT_EQ(p.z, z) << what << ": " << t.gameObject()->name();
}

class TransformCache : public testsupport::EngineTest {
  public:  // the cases below reach the tree through a reference
    void SetUp() override {
        EngineTest::SetUp();
        // root -> mid -> leaf, and a second root with a child.
        root = GameObject::Create("root");
        mid = GameObject::Create("mid", root);
        leaf = GameObject::Create("leaf", mid);
        other = GameObject::Create("other");
        otherKid = GameObject::Create("otherKid", other);
        root->transform().SetLocalPosition({3.3f, -1.7f, 0.25f});
        root->transform().SetLocalRotation(17.5f);
        mid->transform().SetLocalPosition({1.1f, 0.9f, -0.5f});
        mid->transform().SetLocalScale({-1.3f, 0.7f, 1});
        mid->transform().SetLocalRotation(-33.3f);
        leaf->transform().SetLocalPosition({0.37f, 2.9f, 0.125f});
        leaf->transform().SetLocalRotation(71.1f);
        other->transform().SetLocalPosition({-8.1f, 4.4f, 1});
        other->transform().SetLocalRotation(-120.7f);
        otherKid->transform().SetLocalPosition({0.6f, -0.3f, 0});
    }
    std::vector<GameObject*> All() const { return {root, mid, leaf, other, otherKid}; }
    void ReadAll() {
        for (auto* o : All()) (void)o->transform().LocalToWorld();
    }
    void ExpectAllFresh(const std::string& what) {
        for (auto* o : All()) ExpectFresh(o->transform(), what);
    }

    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr,
               *otherKid = nullptr;
};

// Each change comes after every matrix was read (and so kept), and the leaf
// is read first, before the objects between it and the change.
TEST_F(TransformCache, EveryChangeReachesTheKeptMatricesBelowIt) {
    struct Case {
        const char* what;
        std::function<void(TransformCache&)> change;
    };
    const std::vector<Case> cases = {
        {"root moved",
         [](auto& f) {
             f.root->transform().SetLocalPosition({-2.2f, 5.1f, 3});
         }},
        {"root placed in the world",
         [](auto& f) {
             f.root->transform().SetPosition({7, 7, 7});
         }},
        {"middle placed in the world",
         [](auto& f) {
             f.mid->transform().SetPosition({0.3f, -4.4f, 2});
         }},
        {"root translated",
         [](auto& f) {
             f.root->transform().Translate({0.1f, 0.2f, 0.3f});
         }},
        {"root turned", [](auto& f) { f.root->transform().Rotate(12.25f); }},
        {"root turned to", [](auto& f) { f.root->transform().SetLocalRotation(-200.5f); }},
        {"middle turned in the world", [](auto& f) { f.mid->transform().SetRotation(45.5f); }},
        {"root scaled",
         [](auto& f) {
             f.root->transform().SetLocalScale({2.5f, -0.75f, 1});
         }},
        {"middle scaled",
         [](auto& f) {
             f.mid->transform().SetLocalScale({0.3f, 3.3f, 1});
         }},
        {"middle moved under the other root, staying put",
         [](auto& f) { f.mid->SetParent(f.other, true); }},
        {"middle moved under the other root as it was",
         [](auto& f) { f.mid->SetParent(f.other, false); }},
        {"middle made a root", [](auto& f) { f.mid->transform().SetParent(nullptr, false); }},
        {"leaf moved under the other root's child",
         [](auto& f) { f.leaf->transform().SetParent(&f.otherKid->transform(), false); }},
        {"other root put under the leaf", [](auto& f) { f.other->SetParent(f.leaf, false); }},
    };
    for (const auto& c : cases) {
        // A fresh engine and tree per case.
        TearDown();
        SetUp();
        ReadAll();
        c.change(*this);
        ExpectFresh(leaf->transform(), c.what);
        ExpectAllFresh(c.what);
        // And a second change on top of matrices read after the first.
        root->transform().Rotate(1.5f);
        ExpectAllFresh(std::string(c.what) + ", then the root turned");
    }
}

// A chain whose upper objects were never read: reading the bottom keeps the
// whole chain, and a later change at the top must still reach the bottom.
TEST_F(TransformCache, ReadingFromTheBottomKeepsTheChainInStep) {
    auto* deep = GameObject::Create("deep", leaf);
    deep->transform().SetLocalPosition({0.5f, 0.25f, 0});
    ExpectFresh(deep->transform(), "first read");
    root->transform().SetLocalPosition({9, 9, 0});
    ExpectFresh(deep->transform(), "root moved");
    mid->transform().Rotate(5);
    (void)mid->transform().LocalToWorld();
    root->transform().Rotate(5);
    ExpectFresh(deep->transform(), "middle turned and read, then the root turned");
    // Made under a kept parent, then the parent moves.
    auto* late = GameObject::Create("late", mid);
    late->transform().SetLocalPosition({1, 2, 3});
    ExpectFresh(late->transform(), "made under the middle");
    mid->transform().SetLocalPosition({0, 0, 0});
    ExpectFresh(late->transform(), "middle moved");
}

// Destroying an object frees its subtree; what was moved out of it first, and
// what stays elsewhere, keeps following its own parents.
TEST_F(TransformCache, DestroyedParentsLeaveNoStaleMatrices) {
    ReadAll();
    leaf->SetParent(other, true);
    GameObject::Destroy(mid);
    Frames(1);
    ExpectFresh(leaf->transform(), "leaf saved from the destroyed middle");
    other->transform().SetLocalPosition({1, 1, 1});
    ExpectFresh(leaf->transform(), "its new parent moved");
    ExpectFresh(otherKid->transform(), "its new parent moved");
    EXPECT_EQ(root->transform().childCount(), 0);
    GameObject::Destroy(other);
    Frames(1);
    root->transform().SetLocalPosition({-1, -1, 0});
    ExpectFresh(root->transform(), "root moved after the rest went");
}

// Random changes and reads over a small forest, against a fresh walk after
// every read: catches a change that fails to reach some kept matrix.
TEST_F(TransformCache, RandomChangesNeverLeaveAStaleMatrix) {
    std::mt19937 rng(1234);
    std::vector<GameObject*> objs = All();
    for (int i = 0; i < 6; ++i)
        objs.push_back(GameObject::Create("extra" + std::to_string(i),
                                          objs[static_cast<size_t>(i) % objs.size()]));
    auto pick = [&] {
        return objs[std::uniform_int_distribution<size_t>(0, objs.size() - 1)(rng)];
    };
    auto value = [&] { return std::uniform_real_distribution<float>(-5, 5)(rng); };
    for (int step = 0; step < 3000; ++step) {
        GameObject* o = pick();
        Transform& t = o->transform();
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0:
                t.SetLocalPosition({value(), value(), value()});
                break;
            case 1:
                t.SetPosition({value(), value(), value()});
                break;
            case 2:
                t.Rotate(value() * 10);
                break;
            case 3:
                t.SetRotation(value() * 30);
                break;
            case 4:
                t.SetLocalScale({value(), value(), 1});
                break;
            case 5: {
                GameObject* p = pick();
                // Never under itself (refused and logged), and now and then a root.
                if (!p->transform().IsChildOf(&t)) o->SetParent(step % 7 ? p : nullptr, step % 2);
                break;
            }
            default: {
                const std::string what = "step " + std::to_string(step);
                ExpectFresh(t, what);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    for (auto* o : objs) ExpectFresh(o->transform(), "at the end");
}

}  // namespace
