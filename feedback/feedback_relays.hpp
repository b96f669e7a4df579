#pragma once
// Relays that animations and scene settings call: no game code calls them.

#include "engine/audio/audio_clip.hpp"
#include "engine/scene/component.hpp"

namespace vindle {

/// Plays its clip once on the game source.
class AudioEvent final : public eng::Component {
public:
    eng::AudioClipRef audioClip;

    void PlayClip();
};

/// Pulses or shakes the play camera; a shake comes with a heavy haptic.
class CameraShakeEvent final : public eng::Component {
public:
    float intensity = 0;
    float duration = 0;

    void PlayPulseCamera();
    void StartShake();
};

}  // namespace vindle
