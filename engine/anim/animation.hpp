#pragma once
// Animation: plays named clips on its object, one at a time, on scaled game time (clips freeze
// at time scale 0). Play rewinds; IsPlaying is true from the call to Play until the step that
// reaches the clip's end (Once), and stays true for Loop and ClampForever until Stop. Disabling
// the component, or deactivating its object, stops it. Events of the clip call operations of
// the object's components by name (see MessageReceiver); a name no component takes is logged
// once per Animation.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animation_system.hpp"
#include "engine/anim/clip_player.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Animation : public Component, private detail::ClipDriver {
public:
    /// The default clip plays whenever the component becomes active and enabled.
    bool playAutomatically = true;

    /// Adds the clip under its name, replacing one of that name. The first clip added is the
    /// default until SetDefaultClip says otherwise.
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    /// The clip of that name from AnimationClips::Find; false (logged there) when none.
    bool AddClip(std::string_view name);
    const AnimationClip* GetClip(std::string_view name) const;
    /// Logs an error for a name not added.
    void SetDefaultClip(std::string_view name);
    const AnimationClip* DefaultClip() const;

    /// Plays the default clip from its start; false when there is none or the component is not
    /// active and enabled.
    bool Play();
    /// Plays the named clip from its start, stopping the one playing; false (logged) for a name
    /// not added, false when not active and enabled.
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return player_.IsPlaying(); }
    bool IsPlaying(std::string_view name) const;
    /// The clip playing or last played, or nullptr.
    const AnimationClip* CurrentClip() const { return player_.Clip(); }
    /// Seconds into the current clip.
    float Time() const { return player_.Time(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void AnimateStep(float dt) override;
    bool PlayClip(std::shared_ptr<const AnimationClip> clip);

    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::shared_ptr<const AnimationClip> default_;
    detail::ClipPlayer player_;
};

}  // namespace eng
