#pragma once
// The feedback services as the Game scene holds them: the audio manager with its sources,
// pools and sounds, the haptic manager, and the effect manager with one particle effect per
// kind that is drawn as particles. The circle-wipe kinds are added under the effect manager by
// the scene's look (options.addEffects) before the manager wakes, or later through a rebuild of
// the scene.

#include <functional>
#include <string>

#include "engine/scene/transform.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"

namespace vindle {

struct FeedbackOptions {
    int obstacleSources = 6;
    int obstacleLoopSources = 4;
    /// Resource folder of the sounds; empty loads none (tests that bring their own clips).
    std::string soundFolder = "Sounds";
    /// Effect kinds placed under the effect manager before it wakes, so its table finds them:
    /// the scene's look adds the ring wipes (EffectTemplates::AddWipes).
    std::function<void(eng::Transform& effects)> addEffects;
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
