#pragma once
// Internal to engine/anim: one clip being played on an object, shared by Animation and Animator.
//
// Play starts at time 0 in the frame it is called: a step in that frame applies the pose at 0,
// and each later step adds its frame's time, as tweens and waits count. Events fire when the play
// head crosses them: each once per pass, in time order, those at 0 and at the end included. A
// receiver may play, stop or deactivate anything; the step notices and stops there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/scene/object.hpp"

namespace eng {

class Component;
class SceneObject;

namespace detail {

class ClipPlayer {
public:
    /// Finds the objects the clip's curves name below `root`; a path that names nothing is
    /// logged once and its curves skipped.
    void Play(const SceneObject& root, std::shared_ptr<const AnimationClip> clip);
    void Stop();

    bool IsPlaying() const { return playing_; }
    const AnimationClip* Clip() const { return clip_.get(); }
    float Time() const { return static_cast<float>(time_); }

    /// One step of `dt` seconds; events go to the components of `owner`'s object.
    void Step(float dt, Component& owner);

private:
    struct Target {
        ObjectHandle transform{};
        ObjectHandle color{};  // the component that is the IColorTarget
    };

    bool Sample(float t, std::uint64_t serial);
    bool Fire(float from, float to, Component& owner, std::uint64_t serial);

    std::shared_ptr<const AnimationClip> clip_;
    std::vector<Target> targets_;  // one per curve of the clip
    double time_ = 0;
    bool playing_ = false;
    bool fresh_ = false;  // played, not stepped yet
    std::uint64_t playFrame_ = 0;
    std::uint64_t serial_ = 0;  // changes on every Play and Stop
    std::vector<std::string> warned_;
};

}  // namespace detail
}  // namespace eng
