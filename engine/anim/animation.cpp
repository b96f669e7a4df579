/*
 * Keeps a list of clips with distinct names, one of them the default, and hands the chosen clip to
 * a single player. Both Play forms end in PlayClip, which refuses while the component is inactive.
 * OnEnable starts the driving before it may play the default, and OnDisable undoes both; in
 * between, AnimateStep passes the elapsed time on to the player.
 */
#include "engine/anim/animation.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) {
        Log::Error("Animation on '{}': AddClip with no clip", Name());
        return;
    }
    auto same = std::find_if(clips_.begin(), clips_.end(),
                             [&](const auto& c) { return c->Name() == clip->Name(); });
    if (same != clips_.end()) {
        // Compared before the entry is overwritten, so a default that is being replaced follows to
        // the new clip. The player is not touched, so replacing a clip does not start or stop
        // anything.
        if (default_ == *same)
            default_ = clip;
        *same = std::move(clip);
        return;
    }
    if (!default_)
        default_ = clip;
    clips_.push_back(std::move(clip));
}

bool Animation::AddClip(std::string_view name) {
    auto clip = AnimationClips::Find(name);
    if (!clip)
        return false;
    AddClip(std::move(clip));
    return true;
}

// The pointer carries no ownership: replacing the clip under the same name can release what it
// points to.
const AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->Name() == name)
            return c.get();
    return nullptr;
}

void Animation::SetDefaultClip(std::string_view name) {
    for (const auto& c : clips_) {
        if (c->Name() == name) {
            default_ = c;
            return;
        }
    }
    // The earlier default stays in place after an unknown name.
    Log::Error("Animation on '{}' has no clip '{}' to make its default", Name(), name);
}

const AnimationClip* Animation::DefaultClip() const {
    return default_.get();
}

bool Animation::Play() {
    // Having no default is an ordinary case and is not logged, unlike an unknown name in the other
    // Play.
    return default_ && PlayClip(default_);
}

bool Animation::Play(std::string_view name) {
    for (const auto& c : clips_)
        if (c->Name() == name)
            return PlayClip(c);
    Log::Error("Animation on '{}' has no clip '{}'", Name(), name);
    return false;
}

// Taken by value, so the clip has an owner of its own during the call, whatever happens to the
// list.
bool Animation::PlayClip(std::shared_ptr<const AnimationClip> clip) {
    if (!IsActiveAndEnabled())
        return false;
    player_.Play(GetSceneObject(), std::move(clip));
    return true;
}

void Animation::Stop() {
    player_.Stop();
}

bool Animation::IsPlaying(std::string_view name) const {
    // Playing is checked first because the clip may be null before anything has been played.
    return player_.IsPlaying() && player_.Clip()->Name() == name;
}

void Animation::OnEnable() {
    StartDriving();
    if (playAutomatically)
        Play();
}

void Animation::OnDisable() {
    StopDriving();
    // Without this the player would still count as playing while disabled, and enabling again
    // without playAutomatically would find it so.
    player_.Stop();
}

void Animation::AnimateStep(float dt) {
    player_.Step(dt, *this);
}

}  // namespace eng
