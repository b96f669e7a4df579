/*
 * Plays sounds through an AudioSource on a stepped Engine and checks timing, volume and stopping
 * without a sound device. The AudioTest fixture adds an AudioSystem, takes its headless backend as
 * the recorder and puts one source on an object. Tests call the source, run frames of 1/60 s and
 * then read what the recorder noted for each play, in start order. The mixer tests need no engine,
 * and the last test runs a source with no AudioSystem at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Runs a callback from inside a frame's update phase.
class Hook final : public Component {
public:
    // Lets a test act in the middle of a frame, where the frame count is already that of the
    // running frame.
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate)
            onUpdate();
    }
};

// Members are built in the order they are declared, and the constructor relies on it: the log
// captures from before the engine exists, the system comes from the engine, the recorder from the
// system and the source from the object. Moving a declaration could bind a reference from
// something not yet built.
class AudioTest : public ::testing::Test {
protected:
    // No backend is passed to AddSystem, and the result of BackendAs is dereferenced at once, so
    // the fixture depends on the default backend being the headless one.
    AudioTest()
        : system(engine.AddSystem<AudioSystem>()),
          recorder(*system.BackendAs<HeadlessAudioBackend>()),
          object(CreateObject("speaker")),
          source(object.AddComponent<AudioSource>()) {}

    /// Frames run until the source stops playing, at most `limit`.
    int FramesUntilSilent(int limit = 1000) {
        // A frame runs before each check, so the smallest answer is 1; -1 means the source was
        // still playing after the last allowed frame.
        for (int n = 1; n <= limit; ++n) {
            engine.Frame(kFrame);
            if (!source.IsPlaying())
                return n;
        }
        return -1;
    }

    LogCapture log;
    Engine engine;
    AudioSystem& system;
    HeadlessAudioBackend& recorder;
    SceneObject& object;
    AudioSource& source;
};

}  // namespace

TEST_F(AudioTest, IsPlayingFromThePlayUntilTheLengthHasPassed) {
    // 30 frames of 1/60 s make the half second.
    struct Case {
        float length;
        float pitch;
        int silentAfter;
    };
    // A sound lasts its length divided by its pitch: 0.25 s at 0.5 is 0.5 s, or 30 frames. The
    // clamped case lasts 50 s, far beyond the 1000 frames (about 16.7 s) that are waited, hence
    // -1.
    const Case cases[] = {
        {0.5f, 1.0f, 30},
        {0.5f, 2.0f, 15},   // twice as fast, half as long
        {0.25f, 0.5f, 30},  // slowed down to half a second
        {0.5f, 0.0f, -1},   // pitch 0 is clamped to 0.01: 50 s, not forever and not at once
    };
    for (const Case& c : cases) {
        source.Stop();
        source.pitch = c.pitch;
        source.clip = AudioClip::Silent("blip", c.length);
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_EQ(FramesUntilSilent(), c.silentAfter) << c.length << " s at pitch " << c.pitch;
    }
}

TEST_F(AudioTest, ASoundIsPlayingOnTheFrameItStartsEvenWithNoLength) {
    auto& hook = object.AddComponent<Hook>();
    bool sawPlaying = false;
    hook.onUpdate = [&] {
        // The sound starts inside frame 2, and RunFrames returns while the count is still 2. A
        // sound of no length therefore counts as playing until frame 3.
        if (Time::FrameCount() == 2) {
            source.PlayOneShot(AudioClip::Silent("empty", 0.0f));
            sawPlaying = source.IsPlaying();
        }
    };
    engine.RunFrames(2, kFrame);
    EXPECT_TRUE(sawPlaying);
    EXPECT_TRUE(source.IsPlaying());  // still frame 2
    engine.Frame(kFrame);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioTest, AudioRunsInRealTimeWhateverTheTimeScale) {
    // Scaled time stands still from here, so the 30 frames below can only come from unscaled time.
    Time::SetTimeScale(0);
    source.clip = AudioClip::Silent("music", 0.5f);
    source.Play();
    EXPECT_EQ(FramesUntilSilent(), 30);
}

TEST_F(AudioTest, APitchChangeReachesOnlySoundsStartedAfterIt) {
    source.PlayOneShot(AudioClip::Silent("slow", 0.5f));
    source.pitch = 0.35f;  // slow motion begins
    // 0.35 s at pitch 0.35 lasts 1 s, or 60 frames. After the first 30 the other sound is over and
    // this one has 30 left.
    source.PlayOneShot(AudioClip::Silent("slowed", 0.35f));
    ASSERT_EQ(recorder.Plays().size(), 2u);
    EXPECT_EQ(recorder.Plays()[0].pitch, 1.0f);
    EXPECT_EQ(recorder.Plays()[1].pitch, 0.35f);
    engine.RunFrames(30, kFrame);
    EXPECT_FALSE(recorder.Plays()[0].live);  // ended on time
    EXPECT_TRUE(source.IsPlaying());         // the slowed one lasts a second
    EXPECT_EQ(FramesUntilSilent(), 30);
}

TEST_F(AudioTest, OneShotsLayerAndRecordTheirScaledVolume) {
    source.volume = 0.8f;
    const auto tap = AudioClip::Silent("tap", 0.1f);
    source.PlayOneShot(tap, 0.5f);
    source.PlayOneShot(tap);
    // Logs an error and starts nothing, so the live count below stays at 2.
    source.PlayOneShot(nullptr);
    ASSERT_EQ(recorder.CountOf("tap"), 2);
    // The source's volume times the one-shot's own scale: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(recorder.Plays()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(recorder.Plays()[1].volume, 0.8f);
    EXPECT_TRUE(recorder.Plays()[0].oneShot);
    EXPECT_EQ(recorder.Plays()[0].frame, Time::FrameCount());
    EXPECT_EQ(recorder.LiveCount(), 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "null audio clip"), 1);
}

TEST_F(AudioTest, PlayRestartsTheClipButLeavesOneShotsAlone) {
    source.clip = AudioClip::Silent("loop", 0.2f);
    source.loop = true;
    // Started first, so it is Plays()[0]; the loop is [1] and its restart [2].
    source.PlayOneShot(AudioClip::Silent("tap", 1.0f));
    source.Play();
    // 2 s: ten times the loop's length and twice the one-shot's.
    engine.RunFrames(120, kFrame);
    EXPECT_TRUE(source.IsPlaying());  // the loop goes on past its length
    source.Play();
    ASSERT_EQ(recorder.CountOf("loop"), 2);
    EXPECT_TRUE(recorder.Plays()[1].stopped);  // the first loop was cut
    EXPECT_FALSE(recorder.Plays()[0].stopped);
    EXPECT_FALSE(recorder.Plays()[0].live);  // the one-shot ended by itself
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(recorder.LiveCount(), 0);
}

TEST_F(AudioTest, AnInactiveOrDisabledSourceCannotPlayAndGoingInactiveStopsIt) {
    source.clip = AudioClip::Silent("pooled", 1.0f);
    source.Play();
    object.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(recorder.Plays().back().stopped);
    source.Play();
    source.PlayOneShot(source.clip);
    // Counts the two refused calls above; the disabled component is tried only afterwards.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "disabled or inactive"), 2);
    object.SetActive(true);
    source.SetEnabled(false);
    source.Play();
    // Still just the first Play: refused calls leave no record.
    EXPECT_EQ(recorder.CountOf("pooled"), 1);
}

TEST_F(AudioTest, GroupVolumeMuteAndDistanceApplyWhilePlaying) {
    auto mixer = AudioMixer::Create("Main");
    auto fx = mixer->AddGroup("Fx", "fxVolume");
    source.outputAudioMixerGroup = fx;
    source.clip = AudioClip::Silent("laser", 10.0f);
    source.Play();
    const VoiceId voice = recorder.Plays().back().voice;
    EXPECT_EQ(recorder.Plays().back().group, "Fx");
    // Looks the voice up again on each call, so it reads the gain left by the latest frame.
    auto gain = [&] { return recorder.Find(voice)->gain; };

    EXPECT_FLOAT_EQ(gain(), 1.0f);
    // A changed parameter reaches a sound already playing on the next frame, which is why a frame
    // is run before each check.
    mixer->SetFloat("fxVolume", -80);
    engine.Frame(kFrame);
    EXPECT_EQ(gain(), 0.0f);
    EXPECT_TRUE(source.IsPlaying());  // muted, not stopped
    mixer->SetFloat("fxVolume", 0);
    source.mute = true;
    engine.Frame(kFrame);
    EXPECT_EQ(gain(), 0.0f);
    source.mute = false;

    // Heard from a listener 5 units away in the stage plane; depth does not count.
    auto& ear = CreateObject("camera");
    // Were depth counted, the distance would be about 15.8, beyond maxDistance, and the gain 0. In
    // the plane it is 5 of 10, which leaves half.
    ear.GetTransform().SetPosition({0, -5, -15});
    ear.AddComponent<AudioListener>();
    source.spatialBlend = 1;
    source.minDistance = 0;
    source.maxDistance = 10;
    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    source.maxDistance = 5;
    engine.Frame(kFrame);
    EXPECT_EQ(gain(), 0.0f);
}

TEST(AudioMixer, DecibelsMapToGain) {
    // The gain is 10^(dB/20), so -20 gives 0.1 and 20 gives 10. At -80 the formula would give
    // 1e-4, but the result is cut to 0; the tolerance of 1e-5 is fine enough to tell the two
    // apart.
    const std::pair<float, float> cases[] = {
        {0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f}, {-79.9f, 1.0116e-4f},
        {-80, 0}, {-200, 0},        {20, 10},    {NAN, 0},
    };
    for (const auto& [db, gain] : cases)
        EXPECT_NEAR(DecibelsToGain(db), gain, 1e-5f) << db << " dB";
}

TEST(AudioMixer, ExposedParametersAreClampedAndNamed) {
    LogCapture log;
    auto mixer = AudioMixer::Create("Main");
    auto music = mixer->AddGroup("Music", "musicVolume");
    EXPECT_THROW(mixer->AddGroup("Music", "other"), std::invalid_argument);
    // Parameter names must be unique in the mixer too, even when the group name is new.
    EXPECT_THROW(mixer->AddGroup("Other", "musicVolume"), std::invalid_argument);

    // Starts away from 0, so the check shows that GetFloat really wrote the value.
    float db = 1;
    EXPECT_TRUE(mixer->GetFloat("musicVolume", db));
    EXPECT_EQ(db, 0);
    // A value out of range is clamped to -80 and still counts as a success, whereas NaN is refused
    // below.
    EXPECT_TRUE(mixer->SetFloat("musicVolume", -120));
    mixer->GetFloat("musicVolume", db);
    EXPECT_EQ(db, -80);
    EXPECT_EQ(music->Gain(), 0);

    EXPECT_FALSE(mixer->SetFloat("fxVolume", 0));
    EXPECT_FALSE(mixer->GetFloat("fxVolume", db));
    EXPECT_FALSE(mixer->SetFloat("musicVolume", NAN));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Mixer 'Main'"), 2);
    EXPECT_EQ(mixer->FindGroup("Music"), music);

    // A group keeps its mixer.
    std::weak_ptr<AudioMixer> weak = mixer;
    // The group now holds the last reference to the mixer. The mixer cannot hold a counted
    // reference back, or the pair would never be freed.
    mixer.reset();
    EXPECT_FALSE(weak.expired());
    music.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(AudioSourceWithoutSystem, StillKeepsTime) {
    Engine engine;
    auto& source = CreateObject("lonely").AddComponent<AudioSource>();
    source.clip = AudioClip::Silent("blip", 0.1f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // 0.1 s is six frames; ten leave room for rounding.
    engine.RunFrames(10, kFrame);
    EXPECT_FALSE(source.IsPlaying());
}
