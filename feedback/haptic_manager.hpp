#pragma once
// HapticManager: one haptic impulse in three strengths, or a short series of them. It stays
// silent while the level editor drives play or the player has switched haptics off.

#include <functional>

#include "core/singleton.hpp"
#include "engine/routine/routine.hpp"

namespace vindle {

enum class HapticIntensity : int { Light = 0, Medium = 1, Heavy = 2 };

class HapticManager final : public Singleton<HapticManager> {
public:
    /// Where the two switches are read: the level manager's isEditor and the settings'
    /// hapticOn. Those singletons wire these when the scene is built; unset reads as "not the
    /// editor" and "haptics on" (the settings' default).
    std::function<bool()> isEditorSource;
    std::function<bool()> hapticOnSource;

    void Play(HapticIntensity intensity);
    /// Start it on this component: `iterations` times, play and then wait `delay` seconds of
    /// game time. With haptics off it still takes its time; with no iterations it ends at once.
    eng::Routine HapticSequence(HapticIntensity intensity, int iterations, float delay);

    // Entry points for animation events.
    void AnimationEventPlayHeavy() { Play(HapticIntensity::Heavy); }
    void AnimationEventPlayMedium() { Play(HapticIntensity::Medium); }
    void AnimationEventPlayLight() { Play(HapticIntensity::Light); }
};

}  // namespace vindle
