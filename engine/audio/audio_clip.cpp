/*
 * Builds immutable clips from raw samples, from a bare length or from WAV bytes. Loading runs from
 * LoadAudioClip, which fetches the resource bytes, through ParseWav, which checks and converts
 * them, to FromSamples, where the frame count and length are worked out. Bad file contents come
 * back as a null clip with a reason, while bad arguments to FromSamples throw; ParseWav checks the
 * rate and channel count first, so a bad file does not reach those throws.
 */
#include "engine/audio/audio_clip.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"

namespace eng {

namespace {

// Starts at 1, which leaves 0 for a clip not yet numbered. Being atomic, it gives clips made on
// different threads distinct ids.
std::atomic<std::uint64_t> g_nextId{1};

// Assembles the value byte by byte, low byte first as WAV stores it, so neither the host's byte
// order nor the alignment of p matters. Bytes 44 AC 00 00 give 44100.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

AudioClipRef Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return nullptr;
}

}  // namespace

AudioClipRef AudioClip::FromSamples(std::string name, int frequency, int channels,
                                    std::vector<std::int16_t> samples) {
    if (frequency <= 0)
        throw std::invalid_argument("AudioClip '" + name + "': the frequency must be positive");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("AudioClip '" + name + "': 1 or 2 channels");
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->id_ = g_nextId++;
    clip->frequency_ = frequency;
    clip->channels_ = channels;
    // The division rounds down: 5 samples in stereo make 2 frames, and the resize below then keeps
    // 4 samples so that count and data agree.
    clip->frames_ = static_cast<std::int64_t>(samples.size()) / channels;
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / frequency);
    samples.resize(static_cast<std::size_t>(clip->frames_ * channels));  // drop a half frame
    clip->samples_ = std::move(samples);
    return clip;
}

AudioClipRef AudioClip::Silent(std::string name, float lengthSeconds) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->id_ = g_nextId++;
    clip->frequency_ = 22050;
    // NaN, infinite and negative lengths all become 0.
    clip->length_ = std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0.0f;
    // Frames are counted although samples_ stays empty, so code that reads sample data must test
    // Samples() and not FrameCount(). A length of 0.5 s gives 11025 frames.
    clip->frames_ = static_cast<std::int64_t>(std::llround(clip->length_ * clip->frequency_));
    return clip;
}

AudioClipRef ParseWav(std::span<const std::uint8_t> bytes, std::string name, std::string* error) {
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");

    int format = 0, channels = 0, frequency = 0, bits = 0;
    bool haveFormat = false;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;

    std::size_t at = 12;
    // Takes the chunks in whatever order they come; unknown ones are stepped over, and a repeated
    // one replaces what the earlier gave. Fewer than 8 bytes left cannot hold a chunk header and
    // end the walk.
    while (at + 8 <= size) {
        const std::uint8_t* chunk = data + at;
        const std::uint64_t length = ReadU32(chunk + 4);
        const std::size_t body = at + 8;
        if (length > size - body)
            return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16)
                return Fail(error, "the format chunk is too short");
            format = ReadU16(data + body);
            channels = ReadU16(data + body + 2);
            frequency = static_cast<int>(ReadU32(data + body + 4));
            bits = ReadU16(data + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Noted but not converted yet, since the format chunk that says how to read these
            // bytes may come later.
            samples = data + body;
            sampleBytes = static_cast<std::size_t>(length);
        }
        // Chunks are padded to an even length.
        at = body + static_cast<std::size_t>(length) + (length & 1u);
    }

    if (!haveFormat)
        return Fail(error, "no format chunk");
    if (!samples)
        return Fail(error, "no data chunk");
    if (format != 1)
        return Fail(error, "only PCM is read (format " + std::to_string(format) + ")");
    if (channels != 1 && channels != 2)
        return Fail(error, std::to_string(channels) + " channels; 1 or 2 are read");
    if (bits != 8 && bits != 16)
        return Fail(error, std::to_string(bits) + "-bit samples; 8 or 16 are read");
    // A rate of 2^31 or more turned negative in the cast to int and is refused here too.
    if (frequency <= 0 || frequency > 384000)
        return Fail(error, "a sample rate of " + std::to_string(frequency));

    std::vector<std::int16_t> pcm;
    if (bits == 16) {
        pcm.resize(sampleBytes / 2);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(ReadU16(samples + 2 * i));
    } else {
        // 8-bit WAV is unsigned around 128.
        pcm.resize(sampleBytes);
        // Maps 0 to -32768, 128 to 0 and 255 to 32512.
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>((static_cast<int>(samples[i]) - 128) * 256);
    }
    return AudioClip::FromSamples(std::move(name), frequency, channels, std::move(pcm));
}

AudioClipRef LoadAudioClip(std::string_view resourceName) {
    const std::string file = std::string(resourceName) + ".wav";
    auto bytes = Resources::LoadBytes(file);
    if (!bytes) {
        Log::Error("Audio clip '{}' not found", resourceName);
        return nullptr;
    }
    std::string why;
    // Names the clip after the last part of the path: "Sounds/hole" becomes "hole", while the log
    // lines keep the full resource name.
    const auto slash = resourceName.rfind('/');
    std::string name(slash == std::string_view::npos ? resourceName
                                                     : resourceName.substr(slash + 1));
    AudioClipRef clip = ParseWav(*bytes, std::move(name), &why);
    if (!clip)
        Log::Error("Audio clip '{}' unreadable: {}", resourceName, why);
    return clip;
}

}  // namespace eng
