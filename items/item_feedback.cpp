/*
 * Passes the items' sounds, haptics and effects on to the managers, looking each manager up anew
 * at every call, so nothing is kept between calls.
 */
#include "items/item_feedback.hpp"

#include "feedback/particle_effect_manager.hpp"

namespace vindle::ItemFeedback {

void PlayOnce(eng::AudioClipRef AudioManager::*clip, float volume) {
    AudioManager* audio = AudioManager::Instance();
    if (audio && audio->gameSource && audio->*clip)
        audio->gameSource->PlayOneShot(audio->*clip, volume);
}

void PlayOnce(AudioVolumeGroup AudioManager::*group) {
    AudioManager* audio = AudioManager::Instance();
    // An empty group is turned away before a random clip is asked of it.
    if (!audio || !audio->gameSource || (audio->*group).audioClips.empty())
        return;
    if (eng::AudioClipRef clip = (audio->*group).GetRandomClip())
        audio->gameSource->PlayOneShot(clip);
}

void PlayAt(const eng::Transform& at, eng::AudioClipRef AudioManager::*clip) {
    AudioManager* audio = AudioManager::Instance();
    // The game source is not needed here: the manager gets the item's transform and the clip.
    if (audio && audio->*clip)
        audio->CheckAudioDistance(at, audio->*clip);
}

void Haptic(HapticIntensity intensity) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(intensity);
}

void ShowEffect(ParticleEffects::ParticleEffectType type, eng::Vec3 at) {
    // The caller's z is dropped for the fixed depth.
    if (auto* effects = ParticleEffects::ParticleEffectManager::Instance())
        effects->ShowParticleEffectAt(type, {at.x, at.y, kEffectDepth});
}

}  // namespace vindle::ItemFeedback
