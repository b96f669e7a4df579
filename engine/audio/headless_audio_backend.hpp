#pragma once
// HeadlessAudioBackend: plays nothing and remembers everything, for tests and headless runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace eng {

class HeadlessAudioBackend final : public AudioBackend {
public:
    struct Play {
        VoiceId voice;
        std::string clip;
        float volume;
        float pitch;
        bool loop;
        bool oneShot;
        std::string group;
        std::uint64_t frame;
        std::uint64_t sourceId;
        /// Gain now (updated while it plays, kept once it ended).
        float gain;
        bool live;
        bool stopped;  // cut short rather than ended
    };

    void Start(VoiceId voice, const VoiceStart& start) override;
    void Stop(VoiceId voice) override;
    void Finished(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;

    /// Every start so far, oldest first.
    const std::vector<Play>& Plays() const { return plays_; }
    /// Starts of this clip name.
    int CountOf(std::string_view clip) const;
    /// The latest start of this clip, or nullptr.
    const Play* Last(std::string_view clip) const;
    const Play* Find(VoiceId voice) const;
    int LiveCount() const;
    void Clear() { plays_.clear(); }

private:
    Play* Mutable(VoiceId voice);
    std::vector<Play> plays_;
};

}  // namespace eng
