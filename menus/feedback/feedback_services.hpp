#pragma once
// The feedback services as the Game scene holds them: the audio manager with its sources,
// pools and sounds, the haptic manager, and the effect manager with one particle effect per
// kind that is drawn as particles. The circle-wipe kinds are added under the effect manager by
// the visual-effects code before the manager wakes, or later through a rebuild of the scene.

#include <string>

#include "engine/scene/transform.hpp"
#include "menus/feedback/audio_manager.hpp"
#include "menus/feedback/haptic_manager.hpp"
#include "menus/feedback/particle_effect_manager.hpp"

namespace vindle {

struct FeedbackOptions {
    int obstacleSources = 6;
    int obstacleLoopSources = 4;
    /// Resource folder of the sounds; empty loads none (tests that bring their own clips).
    std::string soundFolder = "Sounds";
    /// The ring wipes (effect kinds CircleWipe and CoinCircleWipe) from their templates.
    bool wipes = true;
};

struct FeedbackServices {
    AudioManager* audio = nullptr;
    HapticManager* haptics = nullptr;
    ParticleEffects::ParticleEffectManager* effects = nullptr;
};

/// Builds the three services under `parent` (or at the root of the scene being built).
FeedbackServices CreateFeedbackServices(eng::Transform* parent = nullptr,
                                        const FeedbackOptions& options = {});

}  // namespace vindle
