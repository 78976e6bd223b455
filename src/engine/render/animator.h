#pragma once
// A small state machine of clips driven by parameters. Each state plays a
// clip at its speed, times the animator's speed, times an optional float
// parameter (negative plays backwards); transitions move to another state,
// instantly, when all their conditions hold (and, when they have one, once
// the state's normalized time reached their exit time). Triggers stay set
// until a transition uses them.
//
// Events whose time the playback passes (forwards or backwards, loops
// included) are sent to every component on the animator's object that is an
// AnimationEventReceiver, then to the `animationEvent` listeners.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/animation_clip.h"

namespace engine {

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;  // a bool or trigger for If/IfNot, a float otherwise
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // "" = from any state (never to itself)
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the state
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed, if named
};

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // the first state when empty
};

class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public Component {
  public:
    explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // Unknown names are reported once and ignored (reads answer 0 / false).
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    // Jumps to a state at a normalized time.
    void Play(const std::string& state, float normalizedTime = 0);
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    const std::string& currentState() const;
    // Time in the state over the clip's length (grows past 1 while looping).
    float normalizedTime() const;

    Event<void(const AnimationEvent&)> animationEvent;

    // Advances by `seconds` (what Update does with the frame's time).
    void Advance(float seconds);

    void Start() override;
    void Update() override;

  private:
    const AnimatorState* State(int i) const;
    void Enter(int state, float normalizedTime);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    void Dispatch(const AnimationEvent& e);
    bool CheckTransitions();
    float* Param(const std::string& name, bool report) const;

    std::shared_ptr<const AnimatorController> controller_;
    mutable std::unordered_map<std::string, float> params_;
    mutable std::vector<std::string> reported_;
    int state_ = -1;
    float time_ = 0;     // seconds into the state, unwrapped
    bool fresh_ = true;  // events at the very start still to fire
    float speed_ = 1;
};

}  // namespace engine
