#pragma once
// AudioSystem: the engine side of audio. It owns the backend, keeps the audio clock (real time,
// unaffected by the time scale), and at the end of every frame ends the sounds whose length has
// passed and refreshes the volumes of the others.
//
// The most recently made system is current; sources use it. Without one, sources still keep
// time (on the engine's unscaled clock) but nothing is heard or recorded.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class AudioSystem final : public EngineSystem {
public:
    /// Headless (recording) when no backend is given.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    AudioBackend& Backend() const { return *backend_; }
    /// The backend as a B, or nullptr.
    template <class B>
    B* BackendAs() const {
        return dynamic_cast<B*>(backend_.get());
    }

    /// Seconds of real (unscaled, clamped) frame time since the system was made.
    double Clock() const { return clock_; }

    void PollInput() override;
    void EndOfFrame() override;

private:
    friend class AudioSource;
    friend class AudioListener;

    VoiceId NewVoice() { return nextVoice_++; }
    const AudioListener* Listener() const;

    std::unique_ptr<AudioBackend> backend_;
    double clock_ = 0;
    VoiceId nextVoice_ = 1;
    std::vector<AudioSource*> sources_;  // enabled ones, in the order enabled
    std::vector<AudioListener*> listeners_;
};

}  // namespace eng
