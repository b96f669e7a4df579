/*
 * Forwards argument-free calls from animations to the audio manager, the haptic manager and the
 * camera shaker. Each target is looked up at call time, and a missing one is skipped.
 */
#include "feedback/feedback_relays.hpp"

#include "engine/scene/world.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/camera_shaker.hpp"
#include "feedback/haptic_manager.hpp"

namespace vindle {

void AudioEvent::PlayClip() {
    AudioManager* manager = AudioManager::Instance();
    if (manager && manager->gameSource)
        manager->gameSource->PlayOneShot(audioClip);
}

void CameraShakeEvent::PlayPulseCamera() {
    if (ICameraShaker* camera = eng::FindObjectOfType<ICameraShaker>())
        camera->PulseCamera();
}

void CameraShakeEvent::StartShake() {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Heavy);
    // Looked up separately from the haptics, so either half works without the other.
    if (ICameraShaker* camera = eng::FindObjectOfType<ICameraShaker>())
        camera->ShakeCamera(intensity, duration);
}

}  // namespace vindle
