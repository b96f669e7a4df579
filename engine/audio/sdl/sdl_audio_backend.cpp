/*
 * Plays voices through SDL_mixer by giving each one a mixing channel. Start gets a converted copy
 * of the clip from ChunkFor, which caches one per clip and rounded pitch, and plays it on a free
 * channel. channelVoice_ then maps that channel to the voice, and Stop, Finished and SetGain look
 * it up there. A voice that got no channel, or whose clip has no samples, is not in the table, so
 * those calls do nothing for it.
 */
#include "engine/audio/sdl/sdl_audio_backend.hpp"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(int channels) {
    // Remembered so that the subsystem is shut down again only if it was started here, both on
    // failure below and in the destructor.
    const bool wasInit = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasInit && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error("No audio: {}", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Error("No audio device: {}", Mix_GetError());
        if (!wasInit)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    DeviceFormat device;
    Uint16 format = 0;
    // The device may have opened with other settings than those asked for; Resample converts to
    // what is reported here.
    Mix_QuerySpec(&device.frequency, &format, &device.channels);
    device.format = format;
    // These are mixing channels, the number of sounds heard at once, unlike device.channels.
    channels = std::max(1, channels);
    Mix_AllocateChannels(channels);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(device, channels, !wasInit));
}

SdlAudioBackend::SdlAudioBackend(DeviceFormat device, int channels, bool ownsSubsystem)
    : device_(device),
      ownsSubsystem_(ownsSubsystem),
      channelVoice_(static_cast<std::size_t>(channels), 0) {}

SdlAudioBackend::~SdlAudioBackend() {
    // Order matters: halting first stops the mixer reading the chunks, which are then freed before
    // the device closes and the subsystem goes.
    Mix_HaltChannel(-1);
    for (auto& [key, copy] : cache_)
        Mix_FreeChunk(copy.chunk);
    Mix_CloseAudio();
    if (ownsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioBackend::PitchKey(float pitch) {
    // Rounds to hundredths so that near-equal pitches share a copy: 1.004 gives 100 and 1.006
    // gives 101.
    return static_cast<int>(std::lround(pitch * 100.0f));
}

std::vector<std::uint8_t> SdlAudioBackend::Resample(const AudioClip& clip, float pitch,
                                                    const DeviceFormat& device) {
    std::vector<std::uint8_t> out;
    const auto samples = clip.Samples();
    if (samples.empty())
        return out;
    const int key = std::max(1, PitchKey(pitch));
    // Pitch is made by declaring a faster source: a 22050 Hz clip at pitch 2 is announced as 44100
    // Hz, so on a 44100 Hz device its one second of 22050 frames fills half a second.
    const int sourceRate = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(clip.Frequency()) * key / 100.0)));
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), sourceRate,
                           device.format, static_cast<Uint8>(device.channels), device.frequency);
    if (!stream) {
        Log::Error("Cannot resample '{}': {}", clip.Name(), SDL_GetError());
        return out;
    }
    // SDL's resampler keeps its last few hundred input frames back even when flushed, so the
    // clip goes in followed by silence and the copy is cut to the clip's own length.
    const std::vector<std::int16_t> tail(static_cast<std::size_t>(4096 * clip.Channels()), 0);
    const int bytes = static_cast<int>(samples.size() * sizeof(std::int16_t));
    const int tailBytes = static_cast<int>(tail.size() * sizeof(std::int16_t));
    if (SDL_AudioStreamPut(stream, samples.data(), bytes) != 0 ||
        SDL_AudioStreamPut(stream, tail.data(), tailBytes) != 0 ||
        SDL_AudioStreamFlush(stream) != 0) {
        Log::Error("Cannot resample '{}': {}", clip.Name(), SDL_GetError());
        SDL_FreeAudioStream(stream);
        return out;
    }
    out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
    const std::size_t frameBytes =
        static_cast<std::size_t>(SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels);
    // The frames the clip itself fills at the device rate; cutting to this many whole frames
    // removes what the silent tail added.
    const auto wanted = static_cast<std::size_t>(
        std::llround(static_cast<double>(clip.FrameCount()) * device.frequency / sourceRate));
    out.resize(std::min(static_cast<std::size_t>(std::max(got, 0)), wanted * frameBytes));
    SDL_FreeAudioStream(stream);
    return out;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip, float pitch) {
    // Resample rounds the pitch the same way as this key, so a cached copy is what a fresh
    // conversion would give.
    const auto key = std::make_pair(clip.Id(), PitchKey(pitch));
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second.chunk;
    Copy copy;
    copy.bytes = Resample(clip, pitch, device_);
    if (copy.bytes.empty())
        return nullptr;
    // The chunk points into the copy's bytes, which the map node keeps in place.
    auto [it, added] = cache_.emplace(key, std::move(copy));
    it->second.chunk =
        Mix_QuickLoad_RAW(it->second.bytes.data(), static_cast<Uint32>(it->second.bytes.size()));
    if (!it->second.chunk) {
        Log::Error("Cannot load '{}' for playing: {}", clip.Name(), Mix_GetError());
        cache_.erase(it);
        return nullptr;
    }
    return it->second.chunk;
}

int SdlAudioBackend::ChannelOf(VoiceId voice) const {
    // 0 marks a free channel in the table, so without this test it would match one.
    if (voice == 0)
        return -1;
    for (std::size_t c = 0; c < channelVoice_.size(); ++c)
        if (channelVoice_[c] == voice)
            return static_cast<int>(c);
    return -1;
}

void SdlAudioBackend::Start(VoiceId voice, const VoiceStart& start) {
    if (!start.clip)
        return;
    Mix_Chunk* chunk = ChunkFor(*start.clip, start.pitch);
    if (!chunk)
        return;  // a length-only clip: nothing to hear
    // The first -1 asks for any free channel; the loop count is -1 for endless and 0 for a single
    // pass.
    const int channel = Mix_PlayChannel(-1, chunk, start.loop ? -1 : 0);
    if (channel < 0 || static_cast<std::size_t>(channel) >= channelVoice_.size()) {
        Log::Debug("'{}' not heard: every channel is busy", start.clip->Name());
        return;
    }
    // A channel taken over from a voice that ended now belongs to this one.
    channelVoice_[static_cast<std::size_t>(channel)] = voice;
    // Needs the table entry just made, and must follow each start because a channel keeps the
    // volume of its last sound.
    SetGain(voice, start.gain);
}

void SdlAudioBackend::Stop(VoiceId voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0)
        return;
    channelVoice_[static_cast<std::size_t>(channel)] = 0;
    Mix_HaltChannel(channel);
}

void SdlAudioBackend::Finished(VoiceId voice) {
    // Its last samples may still be in flight; let them play out.
    const int channel = ChannelOf(voice);
    if (channel >= 0)
        channelVoice_[static_cast<std::size_t>(channel)] = 0;
}

void SdlAudioBackend::SetGain(VoiceId voice, float gain) {
    const int channel = ChannelOf(voice);
    if (channel < 0)
        return;
    // MIX_MAX_VOLUME is 128, so a gain of 0.2 becomes 25.6 and rounds to 26.
    const int volume = static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(channel, volume);
}

}  // namespace eng
