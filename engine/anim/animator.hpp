#pragma once
// Animator: a small state machine over clips, driven by triggers.
//
// Each state plays one clip (or none). Transitions go from a state, or from any state, to
// another when their trigger is set; the trigger is used up by the transition. Triggers are
// checked once per frame in the animate phase, before the clip steps, in the order the
// transitions were added, and at most one transition is taken per frame. A trigger no
// transition can use yet stays set until one can or ResetTrigger clears it, also while the
// object is inactive. Becoming active and enabled enters the default state. A transition may
// also ask for a bool parameter to have a value; bools and ints keep their values across
// activations. A state may carry behaviours, run each time it is entered (decoration that
// varies the playback speed or picks an int parameter); the clip plays at `Speed()` times game
// time.
//
// Authored form (LoadStates), as template data carries it:
//   { "states": [ {"name": "Idle"}, {"name": "Up", "clip": "Peg_Up"} ],
//     "default": "Idle",
//     "transitions": [ {"from": "*", "trigger": "PopUp", "to": "Up",
//                       "when": "FromLeft", "is": false} ] }

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animation_system.hpp"
#include "engine/anim/clip_player.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Animator;

/// Code attached to an animator state, run each time the state is entered (after its clip
/// started). An exception escaping it is logged and the frame goes on.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& animator) = 0;
};

class Animator : public Component, private detail::ClipDriver {
public:
    /// The `from` of a transition that may be taken in any state.
    static constexpr std::string_view kAnyState = "*";

    /// A state playing `clip` (nullptr: a state that plays nothing). Replaces the clip of a
    /// state of that name.
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
    /// A state playing the clip of that name from AnimationClips::Find; false when none.
    bool AddState(std::string name, std::string_view clipName);
    /// Both states must exist (else logged and ignored); the trigger is made on first mention.
    void AddTransition(std::string_view from, std::string_view trigger, std::string_view to);
    /// As above, taken only while the bool `condition` is `value`.
    void AddTransition(std::string_view from, std::string_view trigger, std::string_view to,
                       std::string_view condition, bool value);
    /// The first state added, unless set.
    void SetDefaultState(std::string_view name);
    /// Runs `behaviour` whenever the named state is entered; false (logged) for a state it
    /// does not have.
    bool AddBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour);

    /// Logs a warning, once per name, for a trigger no transition uses.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// False for a bool never set.
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    /// 0 for an int never set.
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);

    /// The playback speed of the clips (1: game time). Negative or not finite is refused with
    /// an error and the speed kept.
    float Speed() const { return speed_; }
    void SetSpeed(float speed);

    /// Adds the states and transitions of the authored form above; clips come from
    /// AnimationClips::Find. Throws JsonError naming the member for anything unusable (a clip
    /// that does not exist, a transition to a state not listed).
    void LoadStates(const Json& data);

    /// The current state's name; empty before the first activation.
    std::string_view CurrentState() const;
    /// The current state's clip is playing.
    bool IsPlaying() const { return player_.IsPlaying(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        std::vector<std::shared_ptr<StateBehaviour>> behaviours;
    };
    struct Trigger {
        std::string name;
        bool set = false;
    };
    struct Transition {
        int from;  // -1: any state
        int trigger;
        int to;
        int condition = -1;  // a bool, or -1
        bool value = true;
    };
    struct Bool {
        std::string name;
        bool value = false;
    };
    struct Integer {
        std::string name;
        int value = 0;
    };

    void AnimateStep(float dt) override;
    void Enter(int state);
    int StateIndex(std::string_view name) const;
    int TriggerIndex(std::string_view name) const;
    int BoolIndex(std::string_view name) const;
    int MakeBool(std::string_view name);
    bool AddTransitionAt(std::string_view from, std::string_view trigger, std::string_view to,
                         int condition, bool value);

    std::vector<State> states_;
    std::vector<Trigger> triggers_;
    std::vector<Transition> transitions_;
    std::vector<Bool> bools_;
    std::vector<Integer> ints_;
    std::vector<std::string> warned_;
    int default_ = 0;
    int current_ = -1;
    float speed_ = 1;
    detail::ClipPlayer player_;
};

}  // namespace eng
