/*
 * Runs the state machine and plays the current state's clip. Each Advance enters a start state if
 * there is none, takes at most one transition, moves the time by the combined speeds, poses the
 * object and then fires the events passed on the way. The time is kept unwrapped across loops and
 * is wrapped only for sampling and event matching. Parameters of every type live as floats in one
 * map, which the setters write and the transitions read.
 */
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Values set for the previous controller are lost, and parameters start from the new defaults.
    // State -1 makes the next Advance pick a start state.
    params_.clear();
    state_ = -1;
    if (!controller_) return;
    for (const auto& p : controller_->parameters) params_[p.name] = p.defaultValue;
}

// Returns a pointer into the map so that callers can both read and write the value. It stays valid
// until SetController clears the map. A missing name is logged once per animator, even across
// controllers.
float* Animator::Param(const std::string& name, bool report) const {
    auto it = params_.find(name);
    if (it != params_.end()) return &it->second;
    if (report && std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.push_back(name);
        Log::Warningf("animator on {}: no parameter \"{}\"",
                      gameObject() ? gameObject()->name() : std::string("?"), name);
    }
    return nullptr;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (float* p = Param(name, true)) *p = value;
}
float Animator::GetFloat(const std::string& name) const {
    float* p = Param(name, true);
    return p ? *p : 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (float* p = Param(name, true)) *p = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    float* p = Param(name, true);
    return p && *p != 0;
}
void Animator::SetTrigger(const std::string& name) {
    SetBool(name, true);
}
void Animator::ResetTrigger(const std::string& name) {
    SetBool(name, false);
}

const AnimatorState* Animator::State(int i) const {
    if (!controller_ || i < 0 || i >= static_cast<int>(controller_->states.size())) return nullptr;
    return &controller_->states[i];
}

const std::string& Animator::currentState() const {
    static const std::string none;
    const AnimatorState* s = State(state_);
    return s ? s->name : none;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = State(state_);
    // A state without a clip stays at 0, so a transition out of it with an exit time above 0 is
    // not taken.
    if (!s || !s->clip) return 0;
    return time_ / std::max(1e-4f, s->clip->length);
}

void Animator::Play(const std::string& name, float normalizedTime) {
    if (!controller_) return;
    for (int i = 0; i < static_cast<int>(controller_->states.size()); ++i)
        if (controller_->states[i].name == name) {
            Enter(i, normalizedTime);
            return;
        }
    Log::Warningf("animator on {}: no state \"{}\"", gameObject()->name(), name);
}

// Converts the normalized time to seconds: 0.5 in a clip of 2 seconds sets time_ to 1. Setting
// fresh_ lets an event exactly at that time fire on the next Advance. Entering the current state
// again restarts it.
void Animator::Enter(int i, float normalizedTime) {
    state_ = i;
    const AnimatorState* s = State(i);
    float length = s && s->clip ? std::max(1e-4f, s->clip->length) : 1.0f;
    time_ = normalizedTime * length;
    fresh_ = true;
}

void Animator::Start() {
    // A state chosen with Play before the first frame is kept.
    if (state_ >= 0 || !controller_ || controller_->states.empty()) return;
    if (!controller_->defaultState.empty())
        Play(controller_->defaultState);
    else
        Enter(0, 0);
}

void Animator::Update() {
    Advance(static_cast<float>(Time::deltaTime()));
}

// Transitions are tried in listed order and the first whose conditions all hold wins, so their
// order is their priority. One without conditions needs only its source state and exit time to
// match.
bool Animator::CheckTransitions() {
    if (!controller_) return false;
    const std::string& current = currentState();
    for (const auto& t : controller_->transitions) {
        if (!t.from.empty() && t.from != current) continue;
        // Without this, an any-state transition would restart its own target for as long as its
        // conditions held. A transition that names its source may still lead back to it.
        if (t.from.empty() && t.to == current) continue;
        // Compares unwrapped time, so in a looping clip played forwards an exit time of 1 holds
        // from the end of the first loop onwards.
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        bool ok = true;
        // Collected first and cleared only after all conditions hold, so a transition that fails
        // on a later condition leaves its triggers set.
        std::vector<float*> triggers;
        for (const auto& c : t.conditions) {
            float* p = Param(c.parameter, true);
            // An unknown parameter blocks the transition, even for IfNot.
            if (!p) {
                ok = false;
                break;
            }
            switch (c.mode) {
                case AnimatorConditionMode::If:
                    ok = *p != 0;
                    break;
                case AnimatorConditionMode::IfNot:
                    ok = *p == 0;
                    break;
                case AnimatorConditionMode::Greater:
                    ok = *p > c.threshold;
                    break;
                case AnimatorConditionMode::Less:
                    ok = *p < c.threshold;
                    break;
                case AnimatorConditionMode::Equals:
                    ok = *p == c.threshold;
                    break;
                case AnimatorConditionMode::NotEqual:
                    ok = *p != c.threshold;
                    break;
            }
            if (!ok) break;
            if (c.mode == AnimatorConditionMode::If) {
                auto def =
                    std::find_if(controller_->parameters.begin(), controller_->parameters.end(),
                                 [&](const auto& d) { return d.name == c.parameter; });
                if (def != controller_->parameters.end() &&
                    def->type == AnimatorParameterType::Trigger)
                    triggers.push_back(p);
            }
        }
        if (!ok) continue;
        for (float* p : triggers) *p = 0;  // a trigger is used up by the transition
        for (int i = 0; i < static_cast<int>(controller_->states.size()); ++i)
            if (controller_->states[i].name == t.to) {
                Enter(i, 0);
                return true;
            }
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!controller_ || !gameObject()) return;
    // Lets Advance be called by hand before the engine has called Start.
    if (state_ < 0) Start();
    // One transition per frame, as the state machine would take it.
    CheckTransitions();
    const AnimatorState* s = State(state_);
    if (!s || !s->clip) return;
    const AnimationClip& clip = *s->clip;
    float length = std::max(1e-4f, clip.length);
    // A negative product plays backwards. A speedParameter the controller does not declare reads
    // as 0 and freezes the state.
    float rate =
        speed_ * s->speed * (s->speedParameter.empty() ? 1.0f : GetFloat(s->speedParameter));
    float from = time_;
    float to = time_ + dt * rate;
    // Taken and cleared before any handler runs, as time_ is stored before them too, so a Play
    // from a handler is not overwritten.
    bool includeFrom = fresh_;
    fresh_ = false;
    // A clip that does not loop stops at its end, or at 0 when played backwards. Once there, to
    // equals from and no more events fire.
    if (!clip.loop) to = std::clamp(to, 0.0f, length);
    time_ = to;
    // Rounding down also wraps negative times: with length 2, 5 becomes 1 and -0.5 becomes 1.5.
    float sampleAt = clip.loop ? to - std::floor(to / length) * length : to;
    clip.Sample(*gameObject(), sampleAt);
    if (!clip.events.empty() && (to != from || includeFrom)) {
        if (!clip.loop) {
            FireEvents(clip, from, to, includeFrom);
        } else if (to >= from) {
            // Splits the step at loop ends and fires each part in clip time. With length 1, going
            // from 0.8 to 2.3 covers 0.8 to 1, 0 to 1 and 0 to 0.3; later parts include their
            // start so events at 0 fire. The guard limits one call to 1000 loops.
            for (int guard = 0; guard < 1000; ++guard) {
                float base = std::floor(from / length) * length;
                float end = std::min(to, base + length);
                FireEvents(clip, from - base, end - base, includeFrom);
                if (to <= base + length) break;
                from = base + length;
                includeFrom = true;
            }
        } else {
            for (int guard = 0; guard < 1000; ++guard) {
                // Rounding up and subtracting one puts a loop boundary at the end of the earlier
                // loop: with length 1, from 2 gives base 1 and local time 1. Going from 1.2 to 0.7
                // covers 0.2 to 0, then 1 to 0.7.
                float base = (std::ceil(from / length) - 1) * length;
                float end = std::max(to, base);
                FireEvents(clip, from - base, end - base, includeFrom);
                if (to >= base) break;
                from = base;
                includeFrom = true;
            }
        }
    }
}

void Animator::FireEvents(const AnimationClip& clip, float a, float b, bool includeA) {
    // Copy: a handler may change the animator.
    std::vector<AnimationEvent> due;
    for (const auto& e : clip.events) {
        bool hit = a <= b ? ((e.time > a || (includeA && e.time == a)) && e.time <= b)
                          : ((e.time < a || (includeA && e.time == a)) && e.time >= b);
        if (hit) due.push_back(e);
    }
    // Played backwards, later events are passed first.
    if (a > b) std::reverse(due.begin(), due.end());
    for (const auto& e : due) Dispatch(e);
}

void Animator::Dispatch(const AnimationEvent& e) {
    // Turns false when a receiver destroys this animator, which ends the dispatch before the
    // remaining receivers and listeners.
    Ref<Animator> self(this);
    for (auto* r : gameObject()->GetComponents<AnimationEventReceiver>()) {
        r->OnAnimationEvent(e);
        if (!self) return;
    }
    animationEvent.Invoke(e);
}

}  // namespace engine
