#pragma once
// AudioSource: a component that plays clips.
//
// - Play() plays `clip` from its start (restarting it), looping when `loop` is set.
//   PlayOneShot(clip, scale) layers a clip over whatever plays, at volume x scale, never looping.
// - IsPlaying() is true from the frame a sound starts (whatever the backend) until its length
//   has passed, for any of its sounds; a looping sound plays until stopped.
// - Sounds run in real time: the time scale does not slow them. Pitch is a playback rate, taken
//   when a sound starts: a sound at pitch p lasts length / p. It is clamped to [0.01, 3].
// - volume, mute, the mixer group's volume and the distance to the listener apply live.
// - A disabled source or one on an inactive object cannot play (a warning); disabling or
//   deactivating it stops its sounds.
// - With spatialBlend 1, the gain falls linearly from 1 at minDistance to 0 at maxDistance
//   from the AudioListener, measured in the stage plane (x and y; z only orders drawing).
// Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class AudioSystem;

inline constexpr float kMinPitch = 0.01f;
inline constexpr float kMaxPitch = 3.0f;

class AudioSource final : public Component {
public:
    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    /// 0: heard the same everywhere; 1: fades with distance to the listener.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    void Play();
    /// Stops every sound of this source.
    void Stop();
    /// Logs an error for a null clip.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    struct Voice {
        VoiceId id;
        double start;
        float duration;  // infinity while looping
        std::uint64_t frame;
        float scale;
        float gain;  // last sent to the backend
        bool oneShot;
    };

    bool CanPlay(const char* what) const;
    void StartVoice(const AudioClipRef& sound, float scale, bool oneShot);
    void EndVoice(const Voice& voice, bool cut);
    static bool Over(const Voice& voice, double now, std::uint64_t frame);
    /// Current gain of a voice: volume x scale, group, mute, distance.
    float GainOf(const Voice& voice, float distanceGain) const;
    float DistanceGain(const AudioSystem* system) const;
    /// Ends voices whose length passed and refreshes the gains of the rest.
    void Pump(AudioSystem& system);

    double Now() const;

    std::vector<Voice> voices_;
    AudioSystem* system_ = nullptr;  // the system it registered with while enabled
};

/// Where sounds are heard from, usually on the camera. The first one enabled is used.
class AudioListener final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace eng
