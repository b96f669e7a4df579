#include "feedback/disable_audio_source.hpp"

#include "engine/scene/scene_object.hpp"

namespace vindle {

void DisableAudioSource::Awake() {
    source = GetSceneObject().GetComponent<eng::AudioSource>();
}

void DisableAudioSource::Update() {
    // A source that is gone cannot play either: the object is free.
    if (!source || !source->IsPlaying())
        GetSceneObject().SetActive(false);
}

}  // namespace vindle
