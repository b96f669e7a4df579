#pragma once
// AnimationSystem: steps every enabled Animation and Animator of one engine in the animate
// phase, after the tweens, on scaled game time; and keeps that engine's clips by name.
//
// Players step in the order they were enabled. A player enabled during the pass first steps
// in the next frame; one disabled during it is skipped.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class AnimationSystem;
class Engine;

namespace detail {

/// What the system steps: Animation and Animator.
class ClipDriver {
public:
    virtual void AnimateStep(float dt) = 0;

protected:
    ClipDriver() = default;
    virtual ~ClipDriver();
    ClipDriver(const ClipDriver&) = delete;
    ClipDriver& operator=(const ClipDriver&) = delete;
    /// From OnEnable and OnDisable of the component.
    void StartDriving();
    void StopDriving();

private:
    friend class eng::AnimationSystem;
    std::size_t slot_ = 0;
    bool driven_ = false;
};

}  // namespace detail

class AnimationSystem final : public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    /// The running engine's system, or nullptr.
    static AnimationSystem* Current();
    /// The running engine's system, added to it on first use (after its TweenSystem, which is
    /// added first if missing, so clips sample over tweens). Throws std::logic_error without a
    /// running engine.
    static AnimationSystem& Get();

    void Animate() override;

    std::shared_ptr<const AnimationClip> Register(AnimationClip clip);
    std::shared_ptr<const AnimationClip> Find(std::string_view name);

    /// Players being stepped.
    int DriverCount() const;

private:
    friend class detail::ClipDriver;
    void Add(detail::ClipDriver& driver);
    void Remove(detail::ClipDriver& driver);

    const Engine* engine_;
    std::vector<detail::ClipDriver*> drivers_;  // null where one left
    std::size_t removed_ = 0;
    int depth_ = 0;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

}  // namespace eng
