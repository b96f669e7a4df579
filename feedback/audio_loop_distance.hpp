#pragma once
// AudioLoopDistance: a looping sound of a level object (a fan, a laser hum) that takes a pooled
// loop source only while the camera is within `threshold` of it vertically. It checks every
// `delay` seconds, after the frame's updates, and lets the source go when it is disabled.

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class AudioLoopDistance final : public eng::Component {
public:
    float timer = 0;
    float delay = 0.2f;
    eng::Ref<eng::AudioSource> source;  // the pooled source held, if any
    eng::AudioClipRef clip;
    float volume = 1;
    float threshold = 10;
    float distance = 0;  // the last measured vertical distance to the camera

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Release();
};

}  // namespace vindle
