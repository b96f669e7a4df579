#pragma once
// What items do to be heard, felt and seen: one-shots on the game source, sounds at an item
// (heard only near the camera), haptics and particle effects. Each does nothing when the
// service or the clip is missing (a missing clip was reported when the sounds were loaded).

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect.hpp"

namespace vindle::ItemFeedback {

/// Effects stand in front of the stage at this depth.
inline constexpr float kEffectDepth = -6.0f;

/// A named clip once on the game source.
void PlayOnce(eng::AudioClipRef AudioManager::*clip, float volume = 1);
/// A random clip of a named group once on the game source.
void PlayOnce(AudioVolumeGroup AudioManager::*group);
/// A named clip at `at`, only within hearing distance of the camera.
void PlayAt(const eng::Transform& at, eng::AudioClipRef AudioManager::*clip);
void Haptic(HapticIntensity intensity);
/// The effect at (x, y) of `at`, in front of the stage.
void ShowEffect(ParticleEffects::ParticleEffectType type, eng::Vec3 at);

}  // namespace vindle::ItemFeedback
