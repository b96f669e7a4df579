#pragma once
// Named sounds that are one of several clips, picked at random each time (coins, taps, stars).

#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace vindle {

/// One sound entry with the volume and pitch ranges it may be played at. The game's sound
/// calls read only the clips.
struct AudioVolumePair {
    eng::AudioClipRef audioClip;
    float minVolume = 0.5f;
    float maxVolume = 1.0f;
    float minPitch = 1.0f;
    float maxPitch = 1.0f;
};

struct AudioVolumeGroup : AudioVolumePair {
    std::vector<eng::AudioClipRef> audioClips;

    /// One of audioClips, each as likely, drawn from the cosmetic generator. None (and an
    /// error line) for an empty group.
    eng::AudioClipRef GetRandomClip() const;
};

}  // namespace vindle
