/*
 * Steps registered players once per Animate call and caches clips by name. A player joins through
 * StartDriving and leaves through StopDriving or its destructor; driven_ and slot_ in the player
 * mirror its place in drivers_, so both sides must change together. Leaving only empties the slot,
 * because it can happen in the middle of a pass, and Animate closes the gaps once its loop is
 * done. The clip cache is separate from the stepping and holds null for names that could not be
 * loaded.
 */
#include "engine/anim/animation_system.hpp"

#include <exception>

#include "engine/anim/per_engine.hpp"
#include "engine/anim/tween_system.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/time.hpp"

namespace eng {

namespace detail {

ClipDriver::~ClipDriver() {
    if (driven_) {
        if (AnimationSystem* system = AnimationSystem::Current())
            system->Remove(*this);
    }
}

void ClipDriver::StartDriving() {
    if (!driven_)
        AnimationSystem::Get().Add(*this);
}

void ClipDriver::StopDriving() {
    if (!driven_)
        return;
    // The running engine may be gone or be a different one by now. Remove compares the slot with
    // this driver before emptying it, so another system's list is left alone.
    if (AnimationSystem* system = AnimationSystem::Current())
        system->Remove(*this);
    driven_ = false;
}

}  // namespace detail

AnimationSystem::AnimationSystem() : engine_(Engine::Current()) {
    detail::PerEngine<AnimationSystem>::Add(engine_, this);
}

AnimationSystem::~AnimationSystem() {
    // Players may outlive the system. Clearing their flag keeps their destructors from looking for
    // a list that no longer exists and lets them register again elsewhere.
    for (detail::ClipDriver* d : drivers_)
        if (d)
            d->driven_ = false;
    detail::PerEngine<AnimationSystem>::Remove(this);
}

AnimationSystem* AnimationSystem::Current() {
    return detail::PerEngine<AnimationSystem>::Find(Engine::Current());
}

AnimationSystem& AnimationSystem::Get() {
    if (AnimationSystem* system = Current())
        return *system;
    TweenSystem::Get();
    return detail::PerEngine<AnimationSystem>::Get();
}

void AnimationSystem::Add(detail::ClipDriver& driver) {
    driver.slot_ = drivers_.size();
    driver.driven_ = true;
    drivers_.push_back(&driver);
}

void AnimationSystem::Remove(detail::ClipDriver& driver) {
    if (driver.slot_ < drivers_.size() && drivers_[driver.slot_] == &driver) {
        // Erasing here would shift the players behind it and make their slot_ wrong, and a running
        // pass would skip one.
        drivers_[driver.slot_] = nullptr;
        ++removed_;
    }
    driver.driven_ = false;
}

int AnimationSystem::DriverCount() const {
    return static_cast<int>(drivers_.size() - removed_);
}

void AnimationSystem::Animate() {
    const float dt = Time::DeltaTime();
    // The count is taken once, so players added during the pass wait for the next. Access is by
    // index because an addition may reallocate the vector.
    for (std::size_t i = 0, n = drivers_.size(); i < n; ++i) {
        detail::ClipDriver* d = drivers_[i];
        if (!d)
            continue;
        // Caught per player, so one that throws does not keep the rest from stepping. It stays
        // registered and is tried again next frame.
        try {
            d->AnimateStep(dt);
        } catch (const std::exception& e) {
            Log::Error("Exception while animating: {}", e.what());
        } catch (...) {
            Log::Error("Exception while animating");
        }
    }
    if (removed_ == 0)
        return;
    // Compacts in place, keeping the order: [A, null, C] becomes [A, C], with C's slot going from
    // 2 to 1. The write position never passes the read position.
    std::size_t kept = 0;
    for (detail::ClipDriver* d : drivers_) {
        if (!d)
            continue;
        d->slot_ = kept;
        drivers_[kept++] = d;
    }
    drivers_.resize(kept);
    removed_ = 0;
}

std::shared_ptr<const AnimationClip> AnimationSystem::Register(AnimationClip clip) {
    auto shared = std::make_shared<const AnimationClip>(std::move(clip));
    auto it = clips_.find(shared->Name());
    // The entry may also be a null left by a failed Find; overwriting it makes the name usable
    // from now on.
    if (it != clips_.end())
        it->second = shared;
    else
        clips_.emplace(shared->Name(), shared);
    return shared;
}

std::shared_ptr<const AnimationClip> AnimationSystem::Find(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end())
        return it->second;
    // Stays null when the text is missing, when parsing throws and when FromJson gives nothing.
    std::shared_ptr<const AnimationClip> found;
    const std::string path = "Animations/" + std::string(name);
    if (auto text = Resources::LoadText(path)) {
        try {
            if (auto clip = AnimationClip::FromJson(ParseJson(*text, path), std::string(name)))
                found = std::make_shared<const AnimationClip>(std::move(*clip));
        } catch (const std::exception& e) {
            Log::Error("Animation clip '{}': {}", name, e.what());
        }
    } else {
        Log::Error("No animation clip '{}' (registered or in {})", name, path);
    }
    // A miss is remembered too, so a missing clip is reported once, not on every play.
    clips_.emplace(std::string(name), found);
    return found;
}

namespace AnimationClips {

std::shared_ptr<const AnimationClip> Register(AnimationClip clip) {
    return AnimationSystem::Get().Register(std::move(clip));
}

std::shared_ptr<const AnimationClip> Find(std::string_view name) {
    return AnimationSystem::Get().Find(name);
}

}  // namespace AnimationClips

}  // namespace eng
