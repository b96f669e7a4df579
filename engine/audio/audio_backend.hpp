#pragma once
// AudioBackend: what actually makes (or records) the sound. AudioSystem keeps the engine's own
// model of every voice (one playing sound) and tells the backend when one starts, stops or
// changes volume; whether a source "is playing" never depends on the backend.

#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace eng {

using VoiceId = std::uint64_t;  // 0 is no voice

struct VoiceStart {
    AudioClipRef clip;
    /// What the caller asked for: the source's volume times the one-shot's scale.
    float volume = 1;
    /// What to hear now: volume, group gain, mute and distance together, in [0, 1].
    float gain = 1;
    /// Playback rate, already clamped; a pitched voice lasts length / pitch.
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    /// Name of the mixer group, "" for none.
    std::string group;
    std::uint64_t frame = 0;
    /// Id of the AudioSource that plays it.
    std::uint64_t sourceId = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Start(VoiceId voice, const VoiceStart& start) = 0;
    /// Cut short: Stop, or the source went away.
    virtual void Stop(VoiceId voice) = 0;
    /// Its length has passed; a device may still be playing the last few samples.
    virtual void Finished(VoiceId voice) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// Once a frame, after the voices were brought up to date.
    virtual void Update() {}
};

}  // namespace eng
