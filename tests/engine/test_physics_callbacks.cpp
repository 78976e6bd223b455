// Contact callbacks: who hears them, in which order, and what happens when
// colliders go away in the middle of it all.
#include <string>
#include <vector>

#include "test_physics_fixture.h"

namespace physics_test {
namespace {

// Shared by the recorders and the small components inside the tests, so the order of its lines is
// the order of the callbacks across all objects.
std::vector<std::string> log;

std::string NameOf(const Collider2D* c) {
    return c ? c->gameObject()->name() : std::string("?");
}

// Writes each contact callback as a line such as ball.CollisionEnter(ground): the receiver's tag,
// then the event, then the other collider's object. With stays off, the lines repeated every step
// are dropped, so a test can compare the whole log exactly.
class Recorder : public Component {
  public:
    explicit Recorder(std::string tag, bool stays = true) : tag_(std::move(tag)), stays_(stays) {}
    void OnCollisionEnter2D(const Collision2D& c) override { Add("CollisionEnter", c.collider); }
    void OnCollisionStay2D(const Collision2D& c) override {
        if (stays_) Add("CollisionStay", c.collider);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", c.collider); }
    void OnTriggerEnter2D(Collider2D* other) override { Add("TriggerEnter", other); }
    void OnTriggerStay2D(Collider2D* other) override {
        if (stays_) Add("TriggerStay", other);
    }
    void OnTriggerExit2D(Collider2D* other) override { Add("TriggerExit", other); }

  private:
    void Add(const char* what, const Collider2D* other) {
        log.push_back(tag_ + "." + what + "(" + NameOf(other) + ")");
    }
    std::string tag_;
    bool stays_;
};

std::vector<std::string> Take() {
    // A moved-from vector is valid but its contents are unspecified, so the clear below is what
    // guarantees an empty log.
    auto out = std::move(log);
    log.clear();
    return out;
}

using Lines = std::vector<std::string>;

class PhysicsCallbacks : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The log outlives each test, so lines left by an earlier one must go before the first
        // step.
        log.clear();
    }
    // Steps until something is logged (at most n steps); answers how many ran.
    int StepUntilLogged(int n) {
        // Stopping at the first step that logs keeps later stays out of the result. Reaching n
        // does not prove that something was logged, so callers check the log itself.
        for (int i = 1; i <= n; ++i) {
            Steps(1);
            if (!log.empty()) return i;
        }
        return n;
    }
};

TEST_F(PhysicsCallbacks, EnterOnceThenStayEveryStepThenExitOnBothSides) {
    auto* ground = Ground();
    ground->gameObject()->AddComponent<Recorder>("ground");
    // The ball's lowest point starts 0.1 above the ground, so no contact exists before the
    // recorders are in place.
    auto* ball = Ball("ball", {0, 0.6f});
    ball->gameObject()->AddComponent<Recorder>("ball");
    StepUntilLogged(30);
    EXPECT_EQ(Take(), (Lines{"ground.CollisionEnter(ball)", "ball.CollisionEnter(ground)"}));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"ground.CollisionStay(ball)", "ball.CollisionStay(ground)"}));
    Steps(1);
    // One stay for each side per step, and no second enter.
    EXPECT_EQ(Take().size(), 2u);
    // Teleporting away does not call back by itself here; the exits are read after the next step.
    ball->SetPosition({0, 5});
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"ground.CollisionExit(ball)", "ball.CollisionExit(ground)"}));
    Steps(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsCallbacks, CollisionCarriesContactPointsAndNormalTowardTheReceiver) {
    struct Probe : Component {
        Collision2D seen;
        bool got = false;
        void OnCollisionEnter2D(const Collision2D& c) override {
            // Copied so that it can be examined after the callback has returned; the contact
            // points must therefore belong to the copy.
            seen = c;
            got = true;
        }
    };
    Ground();
    auto* ball = Ball("ball", {0, 0.8f});
    auto* probe = ball->gameObject()->AddComponent<Probe>();
    for (int i = 0; i < 40 && !probe->got; ++i) Steps(1);
    ASSERT_TRUE(probe->got);
    EXPECT_EQ(NameOf(probe->seen.collider), "ground");
    // From the receiver's view, the other-prefixed field is its own body, while the plain one
    // belongs to what it hit. The ground has no body, so that one is null.
    EXPECT_EQ(probe->seen.otherRigidbody, ball);
    EXPECT_EQ(probe->seen.rigidbody, nullptr);
    EXPECT_EQ(probe->seen.gameObject()->name(), "ground");
    ASSERT_GE(probe->seen.contactCount(), 1) << "a kept copy carries its points";
    EXPECT_NEAR(probe->seen.GetContact(0).normal.y, 1, 1e-3f) << "from the ground toward the ball";
    EXPECT_NEAR(probe->seen.GetContact(0).point.y, 0, 0.02f);
    // Measured as the other side's velocity minus the receiver's: 0 minus a downward speed is
    // positive.
    EXPECT_GT(probe->seen.relativeVelocity.y, 0) << "the ground rises toward the falling ball";
}

TEST_F(PhysicsCallbacks, ColliderOnAChildReachesItsObjectAndTheBodysObject) {
    Ground()->gameObject()->AddComponent<Recorder>("ground", false);
    auto* tank = Make("tank", {0, 1});
    tank->AddComponent<Rigidbody2D>();
    tank->AddComponent<Recorder>("tank", false);
    // The wheel has a collider but no body, so it belongs to the tank's. The collider's own object
    // is told first and the body's object after it, and both name the ground. The ground in turn
    // hears the wheel, not the tank.
    auto* wheel = Make("wheel", {0, -0.4f}, 0, tank);
    wheel->AddComponent<CircleCollider2D>(0.5f);
    wheel->AddComponent<Recorder>("wheel", false);
    StepUntilLogged(60);
    EXPECT_EQ(Take(), (Lines{"ground.CollisionEnter(wheel)", "wheel.CollisionEnter(ground)",
                             "tank.CollisionEnter(ground)"}));
}

TEST_F(PhysicsCallbacks, TriggerEnterStayExitAsABallPassesThrough) {
    auto* zone = Make("zone", {0, 0})->AddComponent<BoxCollider2D>(Vector2{1, 1});
    // Only one side needs to be a trigger for the pair to send trigger callbacks instead of
    // collision ones.
    zone->SetIsTrigger(true);
    zone->gameObject()->AddComponent<Recorder>("zone");
    Physics2D::SetGravity({0, 0});
    auto* ball = Ball("ball", {-2, 0}, 0.25f);
    ball->gameObject()->AddComponent<Recorder>("ball");
    ball->SetVelocity({5, 0});
    // Contact begins when the centre reaches -0.75, after 1.25 units or about 13 steps, well
    // within the 30 allowed.
    StepUntilLogged(30);
    EXPECT_EQ(Take(), (Lines{"zone.TriggerEnter(ball)", "ball.TriggerEnter(zone)"}));
    int stays = 0;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        for (auto& line : Take()) {
            if (line.find("Stay") != std::string::npos) ++stays;
            // Raising the counter ends the outer loop once the lines of this step have been
            // counted.
            if (line == "zone.TriggerExit(ball)") i = 100;
        }
    }
    // Crossing takes 0.3 s, or about 15 steps, and two recorders give about 30 lines; 20 leaves
    // room for the edges.
    EXPECT_GE(stays, 2 * 10) << "stays every step while inside (1.5 m at 5 m/s)";
    EXPECT_GT(ball->position().x, 0.75f);
    EXPECT_FALSE(zone->IsTouching(ball->GetComponent<Collider2D>()));
}

TEST_F(PhysicsCallbacks, FixedUpdateOfAStepRunsBeforeItsCallbacks) {
    struct Stepper : Component {
        void FixedUpdate() override { log.push_back("FixedUpdate"); }
        void OnCollisionEnter2D(const Collision2D&) override { log.push_back("Enter"); }
    };
    Ground();
    // A gap of 0.02 makes the first touch fall within the three steps.
    auto* ball = Ball("ball", {0, 0.52f});
    ball->gameObject()->AddComponent<Stepper>();
    Steps(3);
    auto lines = Take();
    ASSERT_GE(lines.size(), 2u);
    auto enter = std::find(lines.begin(), lines.end(), "Enter");
    ASSERT_NE(enter, lines.end());
    // The line directly before the enter must come from the same step, which shows that forces set
    // in FixedUpdate are in place before the contact is reported.
    EXPECT_EQ(*(enter - 1), "FixedUpdate");
}

TEST_F(PhysicsCallbacks, DestroyedObjectTellsTheOtherSideAtTheEndOfTheFrame) {
    Ground()->gameObject()->AddComponent<Recorder>("ground", false);
    auto* ball = Ball("ball", {0, 0.5f});
    ball->gameObject()->AddComponent<Recorder>("ball", false);
    Steps(3);
    // Throws away the enter lines, so that only what the destruction causes is compared.
    Take();
    GameObject::Destroy(ball->gameObject());
    Steps(1);
    // The destroyed ball's own recorder stays silent. Its name can still be read, so the exit has
    // to be sent before the collider is freed.
    EXPECT_EQ(Take(), (Lines{"ground.CollisionExit(ball)"}))
        << "the other side hears the exit, naming the collider while it still exists";
    // The pair must be forgotten after its exit, or it would be reported again.
    Steps(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsCallbacks, DestroyingYourselfInsideACallbackIsSafe) {
    struct SelfDestruct : Component {
        void OnCollisionEnter2D(const Collision2D& c) override {
            log.push_back("boom");
            // The object is still in use by the running callback, so destruction has to wait until
            // the callbacks are done; a repeated request must not queue it twice.
            GameObject::Destroy(gameObject());
            GameObject::Destroy(gameObject());  // twice is harmless
        }
    };
    Ground()->gameObject()->AddComponent<Recorder>("ground", false);
    auto* ball = Ball("ball", {0, 0.6f});
    ball->gameObject()->AddComponent<SelfDestruct>();
    Ref<GameObject> ref(ball->gameObject());
    StepUntilLogged(30);
    // All three lines come from one frame: the ground's enter, the ball's own callback, and the
    // exit when the ball is removed at the end.
    EXPECT_EQ(Take(), (Lines{"ground.CollisionEnter(ball)", "boom", "ground.CollisionExit(ball)"}));
    // The reference turns false once its object is gone, which shows that the ball was really
    // destroyed and not just switched off.
    EXPECT_FALSE(ref);
    Steps(5);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsCallbacks, DisablingAColliderInsideACallbackEndsThePairAtOnce) {
    // A pick-up that switches its collider off when touched: the toucher hears
    // the exit right away and neither side hears a stay.
    struct Pickup : Component {
        void OnTriggerEnter2D(Collider2D*) override {
            log.push_back("picked");
            GetComponent<Collider2D>()->SetEnabled(false);
        }
    };
    auto* pack = Make("pack", {0, 0.3f});
    auto* packCollider = pack->AddComponent<CircleCollider2D>(0.5f);
    packCollider->SetIsTrigger(true);
    // Added before the recorder, and components hear in that order, so the collider is already off
    // when the pack's recorder gets its enter. Swapping the two lines would change the expected
    // log.
    pack->AddComponent<Pickup>();
    pack->AddComponent<Recorder>("pack");
    Ground();
    // The tank stands on the ground and overlaps the pack from the start, so one step is enough.
    // Its ground contacts are filtered out below.
    auto* tank = Box("tank", {0, 0.5f});
    tank->gameObject()->AddComponent<Recorder>("tank", false);
    Steps(1);
    Lines lines;
    for (auto& l : Take())
        if (l.find("ground") == std::string::npos) lines.push_back(l);
    // The enter under way is still delivered to both sides, and the exit follows in the same step.
    EXPECT_EQ(lines, (Lines{"picked", "pack.TriggerEnter(tank)", "tank.TriggerEnter(pack)",
                            "tank.TriggerExit(pack)"}));
    // The side that switched itself off hears no exit; only the tank does.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "pack.TriggerExit(tank)"), lines.end());
    Steps(3);
    for (auto& l : Take()) EXPECT_EQ(l.find("pack"), std::string::npos) << l;
}

TEST_F(PhysicsCallbacks, GrowingTriggerEntersOnceAndStays) {
    // A shock wave grows every step; rebuilding its shape must not look like
    // leaving and entering again.
    struct Grow : Component {
        // The scale starts at 1 and is multiplied by the collider's radius of 1. The target's near
        // face is at 2.5, so it is reached in the eighth step, when the radius is 2.6.
        float r = 1;
        void FixedUpdate() override {
            r += 0.2f;
            transform().SetLocalScale({r, r, 1});
        }
    };
    Physics2D::SetGravity({0, 0});
    auto* wave = Make("wave", {0, 0});
    wave->AddComponent<CircleCollider2D>(1.0f)->SetIsTrigger(true);
    wave->AddComponent<Grow>();
    wave->AddComponent<Recorder>("wave");
    auto* target = Box("target", {3, 0});
    (void)target;
    int enters = 0, stays = 0, exits = 0;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        for (auto& l : Take()) {
            if (l == "wave.TriggerEnter(target)") ++enters;
            if (l == "wave.TriggerStay(target)") ++stays;
            if (l == "wave.TriggerExit(target)") ++exits;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    // Some 22 steps remain after the enter, so 15 stays leave a margin while still ruling out long
    // gaps.
    EXPECT_GE(stays, 15);
}

TEST_F(PhysicsCallbacks, WheelOnTwoChainSegmentsIsOneTouch) {
    auto* ground = Make("ground", {0, 0});
    // The ground's top is split at x = 0, right below the wheel, so the wheel touches two segments
    // of one collider. Contacts must be counted per pair of colliders, or the ground would hear
    // two enters.
    ground->AddComponent<ChainCollider2D>(
        std::vector<Vector2>{{-5, -2}, {5, -2}, {5, 0}, {0, 0}, {-5, 0}});
    ground->AddComponent<Recorder>("ground");
    auto* wheel = Ball("wheel", {0, 0.55f}, 0.5f);
    wheel->gameObject()->AddComponent<Recorder>("wheel", false);
    Steps(10);
    int enters = 0;
    for (auto& l : Take())
        if (l == "ground.CollisionEnter(wheel)") ++enters;
    EXPECT_EQ(enters, 1);
    EXPECT_NEAR(wheel->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsCallbacks, SimulatedOffEndsContactsForBothSides) {
    Ground()->gameObject()->AddComponent<Recorder>("ground", false);
    auto* ball = Ball("ball", {0, 0.5f});
    ball->gameObject()->AddComponent<Recorder>("ball", false);
    Steps(3);
    Take();
    ball->SetSimulated(false);
    // No step runs after the switch, so the exits must be sent from within the call. The ball
    // still exists, so unlike after a destruction both sides hear it.
    EXPECT_EQ(Take(), (Lines{"ground.CollisionExit(ball)", "ball.CollisionExit(ground)"}));
}

}  // namespace
}  // namespace physics_test
