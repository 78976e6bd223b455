// Landing sounds: only contacts with the ground, at most one every 0.5 s of
// game time, and none while the component is switched off.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "support/engine_fixture.h"
#include "ui/play_on_collision.h"

namespace {

using engine::GameObject;
using game::PlayOnCollision;

// Most contacts here are handed straight to the component, without physics, so their timing is
// exact; the last test lets real bodies collide.
class PlayOnCollisionTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        map->SetList("bodyThud", {audiotest::Entry("bodyThud", 3.0)});
    }
    // The layer is what the component judges a contact by; the same text also names the object.
    engine::Collider2D* Scenery(const char* layer) {
        auto* obj = GameObject::Create(layer);
        obj->SetLayer(engine::LayerMask::NameToLayer(layer));
        return obj->AddComponent<engine::BoxCollider2D>(engine::Vector2{1, 1});
    }
    // Only the other collider is filled in, so the handler under test must manage with that field
    // alone.
    static engine::Collision2D HitBy(engine::Collider2D* other) {
        engine::Collision2D c;
        c.collider = other;
        return c;
    }
    // A played sound shows up as an AudioSource in the scene, so the number of sources stands for
    // the number of sounds. A test that adds a source of its own would upset this count.
    static int Thuds() { return int(GameObject::FindObjectsOfType<engine::AudioSource>().size()); }

    // A member, so that the list set in SetUp is still there while the test body plays from it.
    audiotest::ScopedMap map;
};

TEST_F(PlayOnCollisionTest, GroundContactsAreSpacedByHalfASecond) {
    auto* body = GameObject::Create("Driver")->AddComponent<PlayOnCollision>("bodyThud");
    auto* ground = Scenery("Ground");
    struct Case {
        double gapSeconds;
        int sounds;
    };
    // The quiet time is 0.5 s, or 30 frames. After 0.3 s, 18 frames, the second contact is dropped
    // and one sound remains; after 0.6 s, 36 frames, both are heard.
    for (Case c : {Case{0.3, 1}, Case{0.6, 2}}) {
        SCOPED_TRACE(c.gapSeconds);
        // Sounds left by the earlier case go first, so that none of them can end between the two
        // counts and spoil the difference.
        for (auto* s : GameObject::FindObjectsOfType<engine::AudioSource>())
            GameObject::Destroy(s->gameObject());
        Frames(31);  // past any earlier quiet time
        const int before = Thuds();
        body->OnCollisionEnter2D(HitBy(ground));
        Frames(int(c.gapSeconds * 60 + 0.5));
        body->OnCollisionEnter2D(HitBy(ground));
        EXPECT_EQ(Thuds() - before, c.sounds);
    }
}

TEST_F(PlayOnCollisionTest, OtherLayersAndASwitchedOffComponentStayQuiet) {
    auto* body = GameObject::Create("Driver")->AddComponent<PlayOnCollision>("bodyThud");
    body->OnCollisionEnter2D(HitBy(Scenery("EnemyTank")));
    body->OnCollisionEnter2D(HitBy(Scenery("Default")));
    EXPECT_EQ(Thuds(), 0);
    EXPECT_FLOAT_EQ(body->nextTime, 0);  // ignored contacts do not count

    // The handler is called directly here, so the component has to look at its own enabled state;
    // no engine dispatch stands in between to hold the call back.
    body->SetEnabled(false);
    body->OnCollisionEnter2D(HitBy(Scenery("Ground")));
    EXPECT_EQ(Thuds(), 0);
    body->SetEnabled(true);
    body->OnCollisionEnter2D(HitBy(Scenery("Ground")));
    EXPECT_EQ(Thuds(), 1);
    // nextTime is the earliest moment for another sound: the time of the contact that was heard
    // plus 0.5 s.
    EXPECT_NEAR(body->nextTime, engine::Time::time() + 0.5f, 1e-5);
}

TEST_F(PlayOnCollisionTest, AFigureFallingOnTheHillThudsOnce) {
    auto* ground = GameObject::Create("Hill");
    ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. The circle of radius 0.3
    // starts at y = 2 and falls 1.7 before it touches.
    ground->transform().SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider2D>(engine::Vector2{50, 1});

    auto* figure = GameObject::Create("Driver");
    // The falling body is not on the ground layer itself, which shows that the layer of the other
    // collider decides.
    figure->SetLayer(engine::LayerMask::NameToLayer("Default"));
    figure->transform().SetLocalPosition({0, 2, 0});
    figure->AddComponent<engine::Rigidbody2D>();
    figure->AddComponent<engine::CircleCollider2D>(0.3f);
    figure->AddComponent<PlayOnCollision>("bodyThud");

    // 1.2 s of physics covers the fall and the rest on the hill; lying there must not add a second
    // sound.
    Frames(60, 0.02);
    ASSERT_EQ(Thuds(), 1);
    auto* thud = GameObject::FindObjectsOfType<engine::AudioSource>().front();
    EXPECT_EQ(thud->outputAudioMixerGroup(), map->effectsMixerGroup());
    EXPECT_NEAR(thud->transform().position().x, 0, 0.1);
}

}  // namespace
