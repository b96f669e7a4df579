/*
 * Switches between holding no source and holding one borrowed from the AudioManager, decided by a
 * timed height check. An active object marks a source as taken, so giving it back means
 * deactivating it as well as dropping the reference.
 */
#include "feedback/audio_loop_distance.hpp"

#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "feedback/audio_manager.hpp"

namespace vindle {

void AudioLoopDistance::LateUpdate() {
    timer += eng::Time::DeltaTime();
    if (timer < delay)
        return;
    // Reset before the early returns, so a failed check also waits a full delay. Frames of 0.15 s
    // with a delay of 0.2 check every 0.3 s.
    timer = 0;

    AudioManager* manager = AudioManager::Instance();
    float cameraY = 0;
    if (!manager || !manager->CameraHeight(cameraY))
        return;
    const eng::Vec3 at = GetTransform().Position();
    distance = std::fabs(at.y - cameraY);

    if (!source) {
        // With threshold 10, a distance of 11 is too far, while exactly 10 still counts as near.
        if (distance > threshold)
            return;
        eng::AudioSource* free = manager->GetObstacleLoopSource();
        if (!free)
            return;  // the pool is busy: try again at a later check
        source = free;
        free->clip = clip;
        free->volume = volume;
        free->maxDistance = threshold;
        // Placed once; it does not follow the object.
        free->GetTransform().SetPosition(at);
        free->GetSceneObject().SetActive(true);
        free->Play();
    } else if (distance > threshold) {
        Release();
    }
}

void AudioLoopDistance::OnDisable() {
    Release();
}

void AudioLoopDistance::Release() {
    if (eng::AudioSource* held = source.Get()) {
        held->Stop();
        held->GetSceneObject().SetActive(false);
    }
    source.Reset();
}

}  // namespace vindle
