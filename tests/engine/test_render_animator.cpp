// The animator: clips posing transforms and swapping sprites, parameters and
// transitions, signed speed and events in both directions.
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// Steps an animator by hand and checks the state it is in, the pose it gives a child object and
// the events it sends. The fixture puts the animator and an event receiver on one object, with a
// controller of three states joined by parameters. Parameters or Play pick the state, Advance
// moves its time, and the receiver's list shows which events were passed and in what order. The
// last test leaves the animator out and samples a clip directly.
class StepCounter : public Component, public AnimationEventReceiver {
  public:
    std::vector<int> steps;
    void OnAnimationEvent(const AnimationEvent& e) override {
        if (e.functionName == "OnAnimationStep") steps.push_back(e.intParameter);
    }
};

// Position x runs evenly from 0 to 2 over the second, so x is twice the clip time, while the
// rotation climbs to 30 and falls back. The events carry 1 and 2, so a list of numbers tells which
// was passed.
std::shared_ptr<AnimationClip> WalkClip() {
    std::string error;
    auto clip = AnimationClip::FromJson(json::parse(R"({
        "name": "walk", "length": 1, "loop": true,
        "curves": [{"path": "leg", "property": "localPosition.x", "linear": true,
                    "keys": [[0, 0], [1, 2]]},
                   {"path": "leg", "property": "localRotation", "linear": true,
                    "keys": [[0, 0], [0.5, 30], [1, 0]]}],
        "events": [{"time": 0.25, "function": "OnAnimationStep", "int": 1},
                   {"time": 0.75, "function": "OnAnimationStep", "int": 2}]})"),
                                        &error);
    EXPECT_TRUE(clip) << error;
    return std::make_shared<AnimationClip>(*clip);
}

class AnimatorTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto ctrl = std::make_shared<AnimatorController>();
        // Speed starts at 1, so Walk plays forwards at its normal rate until a test changes it.
        ctrl->parameters = {{"Speed", AnimatorParameterType::Float, 1},
                            {"IsWalking", AnimatorParameterType::Bool, 0},
                            {"Hit", AnimatorParameterType::Trigger, 0}};
        auto idle = std::make_shared<AnimationClip>();
        idle->name = "idle";
        // Walk names Speed as its multiplier. Idle and Flinch share one clip without curves or
        // events, so they leave the leg and the step list alone.
        ctrl->states = {
            {"Idle", idle, 1, ""}, {"Walk", WalkClip(), 1, "Speed"}, {"Flinch", idle, 1, ""}};
        // The transition into Flinch has an empty source name, and the trigger test takes it from
        // Idle. The way back has no condition and waits for exit time 1 instead.
        ctrl->transitions = {
            {"Idle", "Walk", {{AnimatorConditionMode::If, "IsWalking", 0}}, false, 1},
            {"Walk", "Idle", {{AnimatorConditionMode::IfNot, "IsWalking", 0}}, false, 1},
            {"", "Flinch", {{AnimatorConditionMode::If, "Hit", 0}}, false, 1},
            {"Flinch", "Idle", {}, true, 1},
        };
        walker = GameObject::Create("walker");
        // The child's name has to match the path "leg" in the curves, or the clip would find
        // nothing to pose.
        leg = GameObject::Create("leg", walker);
        steps = walker->AddComponent<StepCounter>();
        animator = walker->AddComponent<Animator>(ctrl);
    }
    GameObject* walker = nullptr;
    GameObject* leg = nullptr;
    StepCounter* steps = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolParameterSwitchesStatesAndTheClipPosesChildren) {
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetBool("IsWalking", true);
    // A step of zero length takes the transition without using up time, so the 0.5 below starts
    // from the beginning of Walk.
    animator->Advance(0);
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->Advance(0.5f);
    EXPECT_NEAR(leg->transform().localPosition().x, 1.0f, 1e-3);
    EXPECT_NEAR(leg->transform().localRotation(), 30.0f, 1e-3);
    animator->Advance(0.75f);  // wraps: 1.25 s -> 0.25
    EXPECT_NEAR(leg->transform().localPosition().x, 0.5f, 1e-3);
    // Normalized time keeps counting whole passes, 1.25 here, while the pose uses the wrapped 0.25
    // and gives x = 0.5.
    EXPECT_NEAR(animator->normalizedTime(), 1.25f, 1e-4);
    animator->SetBool("IsWalking", false);
    animator->Advance(0.1f);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, EventsFireOncePerPassForwardsAndBackwards) {
    // Set before Play, because a false IsWalking would send Walk straight back to Idle on the next
    // step.
    animator->SetBool("IsWalking", true);
    animator->Play("Walk");
    animator->Advance(0.2f);
    EXPECT_TRUE(steps->steps.empty());
    animator->Advance(0.1f);  // passes 0.25
    EXPECT_EQ(steps->steps, (std::vector<int>{1}));
    animator->Advance(1.0f);  // 0.3 -> 1.3: passes 0.75, wraps, passes 1.25
    EXPECT_EQ(steps->steps, (std::vector<int>{1, 2, 1}));

    // A negative speed plays the cycle backwards: events in reverse order.
    steps->steps.clear();
    animator->SetFloat("Speed", -1);
    animator->Advance(0.6f);  // 1.3 -> 0.7: passes 1.25 and 0.75
    // Going back from 1.3, the first event met is 1.25, which is event 1 of the second pass, and
    // then event 2 at 0.75.
    EXPECT_EQ(steps->steps, (std::vector<int>{1, 2}));
    EXPECT_NEAR(leg->transform().localPosition().x, 1.4f, 1e-3);
    animator->Advance(0.6f);  // 0.7 -> 0.1: passes 0.25
    EXPECT_EQ(steps->steps, (std::vector<int>{1, 2, 1}));

    std::vector<std::string> heard;
    // Added just before the last step, so it hears that step's single event and none of the
    // earlier ones.
    animator->animationEvent.Add([&](const AnimationEvent& e) { heard.push_back(e.functionName); });
    animator->Advance(0.4f);  // 0.1 -> -0.3: wraps to 0.7, passes 0.75
    EXPECT_EQ(steps->steps.back(), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnAnimationStep"}));
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndExitTimesWait) {
    Frames(1);
    animator->SetTrigger("Hit");
    animator->Advance(0.1f);
    EXPECT_EQ(animator->currentState(), "Flinch");
    EXPECT_FALSE(animator->GetBool("Hit"));  // used by the transition
    animator->Advance(0.5f);
    EXPECT_EQ(animator->currentState(), "Flinch");  // exit time 1 not reached yet
    // Together with the 0.5 before, this takes Flinch past its exit time. The zero step after it
    // lets the transition happen without adding time.
    animator->Advance(0.6f);
    animator->Advance(0);
    EXPECT_EQ(animator->currentState(), "Idle");

    LogCapture log;
    animator->SetFloat("NoSuchThing", 3);
    // A second write to the same unknown name must not log again, and neither value is kept:
    // reading it gives 0.
    animator->SetFloat("NoSuchThing", 4);
    EXPECT_EQ(log.Count("no parameter \"NoSuchThing\""), 1);
    EXPECT_EQ(animator->GetFloat("NoSuchThing"), 0.0f);
}

TEST_F(AnimatorTest, ClipsSwapSpritesAndBadClipsAreRefused) {
    auto a = testsupport::SolidSprite(Color::red());
    auto b = testsupport::SolidSprite(Color::blue());
    AnimationClip clip;
    clip.length = 1;
    // Sprite keys hold until the next one: at 0.2 the key at 0 still counts, at 0.7 the one at 0.5
    // has taken over.
    clip.sprites = {{"leg", {{0, a}, {0.5f, b}}}};
    auto* r = leg->AddComponent<SpriteRenderer>();
    clip.Sample(*walker, 0.2f);
    EXPECT_EQ(r->sprite(), a);
    clip.Sample(*walker, 0.7f);
    EXPECT_EQ(r->sprite(), b);

    // One fault each: a length of zero, an unknown property, a curve without keys, a sprite that
    // cannot be found and a time that is not a number.
    const char* bad[] = {
        R"({"length": 0})",
        R"({"curves": [{"property": "colour.q", "keys": [[0, 1]]}]})",
        R"({"curves": [{"property": "localRotation", "keys": []}]})",
        R"({"sprites": [{"path": "", "keys": [[0, "no_such_sprite_anywhere"]]}]})",
        R"({"events": [{"time": "soon", "function": "X"}]})",
    };
    for (const char* text : bad) {
        // Fresh for each text, so a message left by an earlier one cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(AnimationClip::FromJson(json::parse(text), &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
