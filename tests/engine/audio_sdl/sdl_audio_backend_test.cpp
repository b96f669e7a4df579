/*
 * Checks the SDL_mixer backend from the inside out. Resample is tested first as a plain conversion
 * to a device format, then voices are started, changed and stopped on an opened backend, and last
 * the same backend is moved into an AudioSystem and driven by a source. Mixer channels are read
 * directly from SDL_mixer to confirm what the backend did.
 */
#include "engine/audio/sdl/sdl_audio_backend.hpp"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

using namespace eng;

namespace {

// A sawtooth that repeats every 50 samples, from -15000 to 14400, so it stays within 16 bits.
AudioClipRef Tone(int frequency, int frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i % 50) * 600 - 15000);
    return AudioClip::FromSamples("tone", frequency, 1, std::move(samples));
}

}  // namespace

TEST(SdlAudioResample, APitchedCopyLastsLengthOverPitch) {
    const SdlAudioBackend::DeviceFormat device{44100, AUDIO_S16SYS, 2};
    const auto clip = Tone(22050, 22050);  // one second
    // Frames per second times two channels times two bytes per sample.
    const double bytesPerSecond = 44100.0 * 2 * 2;
    for (float pitch : {1.0f, 2.0f, 0.35f}) {
        const auto copy = SdlAudioBackend::Resample(*clip, pitch, device);
        const double seconds = static_cast<double>(copy.size()) / bytesPerSecond;
        EXPECT_NEAR(seconds, 1.0 / pitch, 0.01) << "pitch " << pitch;
        EXPECT_EQ(copy.size() % 4, 0u);  // whole stereo frames
    }
    EXPECT_TRUE(SdlAudioBackend::Resample(*AudioClip::Silent("none", 1), 1, device).empty());
    // The key is the pitch in hundredths, rounded to the nearest, so pitches that round alike get
    // the same key.
    EXPECT_EQ(SdlAudioBackend::PitchKey(0.354f), 35);
    EXPECT_EQ(SdlAudioBackend::PitchKey(0.356f), 36);
}

TEST(SdlAudioBackend, PlaysStopsAndCachesCopiesOnTheDummyDevice) {
    // Must come before Open, because SDL picks its driver when audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    auto backend = SdlAudioBackend::Open(4);
    if (!backend)
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    SdlAudioBackend& sdl = *backend;

    const auto clip = Tone(22050, 22050);
    VoiceStart start;
    start.clip = clip;
    start.gain = 0.5f;
    sdl.Start(1, start);
    sdl.Start(2, start);  // same clip and pitch: same copy
    // Another pitch needs its own resampled copy, so three starts leave two copies.
    start.pitch = 0.35f;
    start.loop = true;
    sdl.Start(3, start);
    EXPECT_EQ(sdl.CachedCopies(), 2u);

    const int channel = sdl.ChannelOf(1);
    ASSERT_GE(channel, 0);
    EXPECT_NE(sdl.ChannelOf(2), channel);
    // A volume of -1 only queries. SDL_mixer's full volume is 128, so a gain of 0.5 is 64.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    sdl.SetGain(1, 0.0f);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(Mix_Playing(channel));

    sdl.Stop(1);
    EXPECT_EQ(sdl.ChannelOf(1), -1);
    EXPECT_FALSE(Mix_Playing(channel));
    sdl.Finished(2);  // let its tail play, but forget it
    EXPECT_EQ(sdl.ChannelOf(2), -1);
    sdl.Stop(99);  // unknown voices are ignored

    // Through the engine: a source's sound takes a channel and its stop frees it.
    const int before = Mix_Playing(-1);
    Engine engine;
    engine.AddSystem<AudioSystem>(std::move(backend));
    auto& source = CreateObject("speaker").AddComponent<AudioSource>();
    source.PlayOneShot(clip);
    EXPECT_EQ(Mix_Playing(-1), before + 1);
    source.Stop();
    EXPECT_EQ(Mix_Playing(-1), before);
}
