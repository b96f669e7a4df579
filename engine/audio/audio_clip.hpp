#pragma once
// AudioClip: a sound held in memory as 16-bit PCM. Its length is known without any audio
// device, so headless runs time sounds exactly as a device would.
//
// Clips are shared, immutable and handed around as AudioClipRef. Each has an id in creation
// order, which backends use as a cache key.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    /// Interleaved samples; `channels` is 1 or 2 and `frequency` positive, else
    /// std::invalid_argument.
    static AudioClipRef FromSamples(std::string name, int frequency, int channels,
                                    std::vector<std::int16_t> samples);
    /// A clip that only has a length (no sample data): for tests and stand-ins.
    static AudioClipRef Silent(std::string name, float lengthSeconds);

    const std::string& Name() const { return name_; }
    std::uint64_t Id() const { return id_; }
    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    std::int64_t FrameCount() const { return frames_; }
    float Length() const { return length_; }
    std::span<const std::int16_t> Samples() const { return samples_; }

private:
    AudioClip() = default;

    std::string name_;
    std::uint64_t id_ = 0;
    int frequency_ = 0;
    int channels_ = 1;
    std::int64_t frames_ = 0;
    float length_ = 0;
    std::vector<std::int16_t> samples_;
};

/// Reads a RIFF/WAVE file of 8- or 16-bit PCM, mono or stereo. Anything else, or a truncated
/// or malformed file, gives none and `error` (when given) says why.
AudioClipRef ParseWav(std::span<const std::uint8_t> bytes, std::string name,
                      std::string* error = nullptr);

/// "Sounds/hole" loads the resource "Sounds/hole.wav". A missing or unreadable file logs an
/// error and gives none.
AudioClipRef LoadAudioClip(std::string_view resourceName);

}  // namespace eng
