#pragma once
// SdlAudioBackend: plays voices on SDL2_mixer channels.
//
// SDL2_mixer has no per-channel pitch, so a pitched voice plays a copy of its clip resampled
// with SDL_AudioStream as if it had been recorded at frequency x pitch: it sounds higher or
// lower and lasts length / pitch, exactly as the engine times it. Copies are cached per clip and
// pitch (to 0.01). A pitch change reaches only sounds started after it, which is all slow motion
// needs (it sets the pitch before its sounds start).
//
// Channel volume is round(128 x gain); the engine folds group, mute and distance into the gain.
// Main thread only: it never registers callbacks that would run on the audio thread.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.hpp"

struct Mix_Chunk;

namespace eng {

class SdlAudioBackend final : public AudioBackend {
public:
    struct DeviceFormat {
        int frequency = 44100;
        SDL_AudioFormat format = AUDIO_S16SYS;
        int channels = 2;
    };

    /// Opens the audio device with `channels` mixing channels. Nullptr (and an error line)
    /// when no device can be opened.
    static std::unique_ptr<SdlAudioBackend> Open(int channels = 32);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Start(VoiceId voice, const VoiceStart& start) override;
    void Stop(VoiceId voice) override;
    void Finished(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;

    const DeviceFormat& Device() const { return device_; }
    std::size_t CachedCopies() const { return cache_.size(); }
    /// The channel a voice plays on, or -1.
    int ChannelOf(VoiceId voice) const;

    /// The clip in the device's format, played at `pitch`; empty when it has no samples or
    /// SDL cannot convert it.
    static std::vector<std::uint8_t> Resample(const AudioClip& clip, float pitch,
                                              const DeviceFormat& device);
    /// Pitch as cached: rounded to 0.01.
    static int PitchKey(float pitch);

private:
    SdlAudioBackend(DeviceFormat device, int channels, bool ownsSubsystem);

    struct Copy {
        std::vector<std::uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);

    DeviceFormat device_;
    bool ownsSubsystem_;
    std::vector<VoiceId> channelVoice_;
    std::map<std::pair<std::uint64_t, int>, Copy> cache_;  // (clip id, pitch key)
};

}  // namespace eng
