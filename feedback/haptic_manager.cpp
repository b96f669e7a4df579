/*
 * Turns a strength into one device impulse if two optional switches allow it, and repeats that in
 * a coroutine.
 */
#include "feedback/haptic_manager.hpp"

#include "core/yielders.hpp"
#include "engine/haptics/haptics.hpp"

namespace vindle {

void HapticManager::Play(HapticIntensity intensity) {
    if (isEditorSource && isEditorSource())
        return;
    // Asked on every call, so switching haptics off during a sequence silences its remaining
    // impulses.
    if (hapticOnSource && !hapticOnSource())
        return;
    switch (intensity) {
        case HapticIntensity::Light:
            eng::Haptics::Impact(eng::HapticImpact::Light);
            break;
        case HapticIntensity::Medium:
            eng::Haptics::Impact(eng::HapticImpact::Medium);
            break;
        case HapticIntensity::Heavy:
            eng::Haptics::Impact(eng::HapticImpact::Heavy);
            break;
    }
}

eng::Routine HapticManager::HapticSequence(HapticIntensity intensity, int iterations, float delay) {
    for (int i = 0; i < iterations; ++i) {
        Play(intensity);
        // The wait also follows the last impulse: 3 iterations at 0.2 seconds take 0.6.
        co_await Yielders::Get(delay);
    }
}

}  // namespace vindle
