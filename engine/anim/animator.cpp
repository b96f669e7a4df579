/*
 * Runs a state machine whose states each may play a clip. States, triggers and bools live in lists
 * that grow but do not shrink here, and transitions refer to them by index, so a state must be
 * added before a transition or default names it. Setters such as SetTrigger and SetBool only
 * record values; AnimateStep later picks a transition from them, and Enter switches the clip and
 * calls the state's behaviours. Being enabled starts the machine in its default state.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

int Animator::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Animator::TriggerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        if (triggers_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    // An existing name keeps its index and behaviours, so transitions to it stay valid. If it is
    // the current state, the new clip is first played when the state is next entered.
    const int i = StateIndex(name);
    if (i >= 0) {
        states_[static_cast<std::size_t>(i)].clip = std::move(clip);
        return;
    }
    states_.push_back({std::move(name), std::move(clip), {}});
}

bool Animator::AddState(std::string name, std::string_view clipName) {
    auto clip = AnimationClips::Find(clipName);
    if (!clip)
        return false;
    AddState(std::move(name), std::move(clip));
    return true;
}

int Animator::BoolIndex(std::string_view name) const {
    for (std::size_t i = 0; i < bools_.size(); ++i)
        if (bools_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Animator::MakeBool(std::string_view name) {
    const int i = BoolIndex(name);
    if (i >= 0)
        return i;
    bools_.push_back({std::string(name), false});
    return static_cast<int>(bools_.size()) - 1;
}

bool Animator::AddTransitionAt(std::string_view from, std::string_view trigger, std::string_view to,
                               int condition, bool value) {
    // -1 stands both for any state and for a name not found, so the check below looks at the name
    // again to tell them apart.
    const int f = from == kAnyState ? -1 : StateIndex(from);
    const int t = StateIndex(to);
    if ((f < 0 && from != kAnyState) || t < 0) {
        Log::Error("Animator on '{}': transition {} -> {} names a state it does not have", Name(),
                   from, to);
        return false;
    }
    int trig = TriggerIndex(trigger);
    // Triggers come into being here, by being named in a transition; SetTrigger does not create
    // them. Transitions naming the same trigger share one flag.
    if (trig < 0) {
        triggers_.push_back({std::string(trigger), false});
        trig = static_cast<int>(triggers_.size()) - 1;
    }
    transitions_.push_back({f, trig, t, condition, value});
    return true;
}

void Animator::AddTransition(std::string_view from, std::string_view trigger, std::string_view to) {
    // Condition -1 means unconditional, and the value passed with it is then not looked at.
    AddTransitionAt(from, trigger, to, -1, true);
}

void Animator::AddTransition(std::string_view from, std::string_view trigger, std::string_view to,
                             std::string_view condition, bool value) {
    AddTransitionAt(from, trigger, to, MakeBool(condition), value);
}

bool Animator::GetBool(std::string_view name) const {
    const int i = BoolIndex(name);
    return i >= 0 && bools_[static_cast<std::size_t>(i)].value;
}

void Animator::SetBool(std::string_view name, bool value) {
    // Creates the bool if needed, so it may be set before any transition mentions it. GetBool
    // reads an unknown name as false without creating it.
    bools_[static_cast<std::size_t>(MakeBool(name))].value = value;
}

int Animator::GetInteger(std::string_view name) const {
    for (const Integer& i : ints_)
        if (i.name == name)
            return i.value;
    return 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    for (Integer& i : ints_)
        if (i.name == name) {
            i.value = value;
            return;
        }
    ints_.push_back({std::string(name), value});
}

void Animator::SetSpeed(float speed) {
    // Written as a negated comparison so that NaN is refused too. 0 is allowed: the player then
    // gets steps of length 0 while transitions still happen.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        Log::Error("Animator on '{}': speed {} refused, it stays {}", Name(), speed, speed_);
        return;
    }
    speed_ = speed;
}

bool Animator::AddBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour) {
    const int i = StateIndex(state);
    if (i < 0) {
        Log::Error("Animator on '{}' has no state '{}' for a behaviour", Name(), state);
        return false;
    }
    // A null behaviour is ignored, yet the result is still true because the state exists.
    if (behaviour)
        states_[static_cast<std::size_t>(i)].behaviours.push_back(std::move(behaviour));
    return true;
}

void Animator::LoadStates(const Json& data) {
    ExpectObject(data);
    // Walks an optional list member, where absence means no entries. ReadIn encloses the reading
    // of the member and of each index, such as "transitions" and then "[2]". Entries take effect
    // as they are read, so those before a throw stay added.
    auto list = [&](std::string_view member, auto&& each) {
        const Json* items = FindMember(data, member);
        if (!items)
            return;
        ReadIn(member, [&] {
            if (!items->is_array())
                detail::ThrowWrongType("a list", *items);
            for (std::size_t i = 0; i < items->size(); ++i)
                ReadIn("[" + std::to_string(i) + "]", [&] {
                    ExpectObject((*items)[i]);
                    each((*items)[i]);
                });
        });
    };
    auto required = [](const Json& item, std::string_view member) {
        std::string text;
        ReadMember(item, member, text);
        if (text.empty())
            throw JsonError(std::string(member), "missing");
        return text;
    };
    list("states", [&](const Json& item) {
        std::string name = required(item, "name");
        std::string clipName;
        ReadMember(item, "clip", clipName);
        std::shared_ptr<const AnimationClip> clip;
        // A state without a clip name is valid and stops the player when entered, but a name that
        // cannot be found is an error.
        if (!clipName.empty()) {
            clip = AnimationClips::Find(clipName);
            if (!clip)
                throw JsonError("clip", "no clip named '" + clipName + "'");
        }
        AddState(std::move(name), std::move(clip));
    });
    // The default and the transitions are checked against the states, so the states have to be
    // read first.
    std::string defaultState;
    ReadMember(data, "default", defaultState);
    if (!defaultState.empty()) {
        if (StateIndex(defaultState) < 0)
            throw JsonError("default", "no state named '" + defaultState + "'");
        SetDefaultState(defaultState);
    }
    list("transitions", [&](const Json& item) {
        const std::string from = required(item, "from");
        const std::string trigger = required(item, "trigger");
        const std::string to = required(item, "to");
        std::string condition;
        ReadMember(item, "when", condition);
        bool value = true;
        ReadMember(item, "is", value);
        // AddTransitionAt would only log this and return false; throwing here makes the bad data
        // fail the load. It also comes before MakeBool, so a refused entry creates no bool.
        if ((from != kAnyState && StateIndex(from) < 0) || StateIndex(to) < 0)
            throw JsonError("a transition " + from + " -> " + to + " names a state not listed");
        AddTransitionAt(from, trigger, to, condition.empty() ? -1 : MakeBool(condition), value);
    });
}

void Animator::SetDefaultState(std::string_view name) {
    const int i = StateIndex(name);
    if (i < 0) {
        Log::Error("Animator on '{}' has no state '{}' to make its default", Name(), name);
        return;
    }
    default_ = i;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = TriggerIndex(name);
    if (i < 0) {
        // Warns once per unknown name, as a caller may set the same trigger every frame.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::Warning("Animator on '{}' has no trigger '{}'", Name(), name);
        }
        return;
    }
    // A flag, not a count: setting it twice before a step allows one transition. It stays set
    // until a transition uses it or ResetTrigger clears it, so it can fire much later, once a
    // fitting state is reached.
    triggers_[static_cast<std::size_t>(i)].set = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = TriggerIndex(name);
    if (i >= 0)
        triggers_[static_cast<std::size_t>(i)].set = false;
}

std::string_view Animator::CurrentState() const {
    return current_ >= 0 ? std::string_view(states_[static_cast<std::size_t>(current_)].name)
                         : std::string_view();
}

void Animator::Enter(int state) {
    current_ = state;
    const auto& clip = states_[static_cast<std::size_t>(state)].clip;
    // Entering the state that is already current comes through here as well and calls Play again.
    if (clip)
        player_.Play(GetSceneObject(), clip);
    else
        player_.Stop();
    // By index, each held while it runs: a behaviour may add states or behaviours.
    const auto at = static_cast<std::size_t>(state);
    // The size is read anew each round, so a behaviour added to this state by an earlier one is
    // called in the same entry.
    for (std::size_t i = 0; i < states_[at].behaviours.size(); ++i) {
        const std::shared_ptr<StateBehaviour> behaviour = states_[at].behaviours[i];
        InvokeHook(*this, "OnStateEnter", [&] { behaviour->OnStateEnter(*this); });
    }
}

void Animator::OnEnable() {
    StartDriving();
    // Starts over in the default state even if another was current when it was disabled. The
    // minimum keeps the index inside the list.
    if (!states_.empty())
        Enter(std::min(default_, static_cast<int>(states_.size()) - 1));
}

void Animator::OnDisable() {
    StopDriving();
    // The current state and any set triggers are left as they are, so a trigger still pending can
    // fire on the first step after it is enabled again.
    player_.Stop();
}

void Animator::AnimateStep(float dt) {
    // States added after it became active: it still starts in its default state.
    if (current_ < 0 && !states_.empty())
        Enter(std::min(default_, static_cast<int>(states_.size()) - 1));
    if (current_ >= 0) {
        // Transitions are tried in the order added and at most one is taken per step. With two
        // triggers set, the second has to wait for the next step and must fit the state reached by
        // then.
        for (const Transition& t : transitions_) {
            Trigger& trigger = triggers_[static_cast<std::size_t>(t.trigger)];
            const bool allowed =
                t.condition < 0 || bools_[static_cast<std::size_t>(t.condition)].value == t.value;
            if (trigger.set && allowed && (t.from < 0 || t.from == current_)) {
                // Cleared before Enter, so that a behaviour setting the same trigger again has it
                // kept for the next step. Enter may also add transitions and triggers and
                // reallocate both lists, so neither reference may be used after it, and the loop
                // has to end.
                trigger.set = false;
                Enter(t.to);
                break;
            }
        }
    }
    // Comes after the transition, so a newly entered clip already advances by this frame's time.
    player_.Step(dt * speed_, *this);
}

}  // namespace eng
