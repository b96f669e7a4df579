/*
 * Drives the audio service on a silent backend and checks what would have been heard. A test calls
 * the service, or adds a component that uses it, runs frames so that clips end or timers fire, and
 * reads the result from the play records, the mixer levels and the active flag of the source
 * objects. That flag is the state behind the pools: an active object is a taken source, an
 * inactive one is free. Apart from the asset check, clips are silent ones of chosen length, so
 * frame counts at 60 a second decide when something ends.
 */
#include "feedback/audio_manager.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "feedback/audio_loop_distance.hpp"
#include "feedback/feedback_relays.hpp"
#include "tests/feedback/feedback_fixture.hpp"

using namespace vindle;
using vindle::test::FeedbackTest;

namespace {

// Puts the object at x 3, away from the camera's x of 0, so the distance test also shows that a
// sideways offset does not count.
eng::Transform& Placed(float y) {
    eng::SceneObject& o = eng::CreateObject("level object");
    o.GetTransform().SetPosition({3, y, 0});
    return o.GetTransform();
}

}  // namespace

TEST_F(FeedbackTest, EveryNamedSoundLoadsFromTheAssets) {
    AudioManager& a = audio();
    EXPECT_EQ(a.LoadSounds("Sounds"), 0);
    std::set<std::string> names;
    // A table entry points either at a single clip or at a group, through a member pointer; a null
    // clip pointer marks the group case.
    for (const auto& sound : AudioManager::Sounds()) {
        EXPECT_TRUE(names.insert(std::string(sound.name)).second) << sound.name;
        if (sound.clip) {
            const auto& clip = a.*sound.clip;
            ASSERT_TRUE(clip) << sound.name;
            EXPECT_GT(clip->Length(), 0.0f) << sound.name;
            EXPECT_LT(clip->Length(), 2.0f) << sound.name;
        } else {
            EXPECT_FALSE((a.*sound.group).audioClips.empty()) << sound.name;
        }
    }
    // The results screen reads stars 0, 1 and 2.
    EXPECT_GE(a.star.audioClips.size(), 3u);
    EXPECT_TRUE(eng::LoadAudioClip("Sounds/music"));
}

TEST_F(FeedbackTest, MissingSoundsAreCountedAndNamed) {
    // The return value is the number of table entries that failed, so a folder that does not exist
    // gives the table's full size, and a group counts once however many clips it wants.
    EXPECT_EQ(audio().LoadSounds("NoSuchFolder"), static_cast<int>(AudioManager::Sounds().size()));
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Audio clip 'NoSuchFolder/hole' not found"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Audio group 'tap'"), 1);
}

TEST_F(FeedbackTest, MutingMusicNeverStopsItAndUnmutingRestartsIt) {
    eng::AudioSource& music = *audio().musicSource;
    music.clip = eng::AudioClip::Silent("music", 0.5f);
    music.loop = false;
    // v starts at 1, which is neither of the levels expected below, so a lookup that left it alone
    // could not pass.
    auto db = [&](const char* parameter) {
        float v = 1;
        audio().musicGroup->Mixer().GetFloat(parameter, v);
        return v;
    };

    audio().MuteMusic(false);
    EXPECT_TRUE(music.IsPlaying());
    audio().MuteMusic(true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(db("musicVolume"), -80);
    Frames();
    EXPECT_EQ(played().Last("music")->gain, 0.0f);  // silent, still playing

    // With the earlier frame this makes 41 frames, about 0.68 s, so the unlooped 0.5 s clip has
    // run out. Muting a stopped source must not start it; unmuting must, which is the second play
    // counted below.
    Frames(40);
    ASSERT_FALSE(music.IsPlaying());
    audio().MuteMusic(true);
    EXPECT_FALSE(music.IsPlaying());
    audio().MuteMusic(false);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(db("musicVolume"), 0);
    EXPECT_EQ(played().CountOf("music"), 2);

    audio().MuteSoundFX(true);
    EXPECT_EQ(db("fxVolume"), -80);
    EXPECT_EQ(audio().fxGroup->Gain(), 0.0f);
    audio().MuteSoundFX(false);
    EXPECT_EQ(db("fxVolume"), 0);
}

TEST_F(FeedbackTest, TheLoopSourceIsActiveOnlyWhileALoopPlays) {
    eng::AudioSource& loop = *audio().loopSource;
    EXPECT_FALSE(loop.GetSceneObject().ActiveSelf());
    audio().StartLoop(eng::AudioClip::Silent("jetpackLoop", 0.5f), 0.5f);
    EXPECT_TRUE(loop.GetSceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(played().Last("jetpackLoop")->volume, 0.5f);
    Frames(120);
    EXPECT_TRUE(loop.IsPlaying());

    audio().StartLoop(eng::AudioClip::Silent("hum", 0.5f), 1.0f);  // replaces the first
    EXPECT_TRUE(played().Last("jetpackLoop")->stopped);
    EXPECT_TRUE(played().Last("hum")->live);

    audio().StopLoop();
    EXPECT_FALSE(loop.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(played().Last("hum")->live);
    audio().StopLoop();  // twice is harmless
}

TEST_F(FeedbackTest, ALevelSoundIsHeardUpToFifteenUnitsFromTheCamera) {
    camera().SetPosition({0, 100, -15});
    const auto peg = eng::AudioClip::Silent("peg", 0.1f);
    struct Case {
        float y;
        bool heard;
    };
    // The limit of 15 is inclusive and runs both ways from the camera's y of 100: 115 and 85 are
    // heard, 115.01 and 84.99 are not.
    for (const Case c : {Case{115, true}, Case{85, true}, Case{115.01f, false}, Case{84.99f, false},
                         Case{100, true}}) {
        played().Clear();
        audio().CheckAudioDistance(Placed(c.y), peg);
        EXPECT_EQ(played().CountOf("peg"), c.heard ? 1 : 0) << "at y " << c.y;
        // Ten frames are 0.17 s, past the 0.1 s clip. Without them the last case would be the
        // third sound for a pool of two and would be dropped.
        Frames(10);  // the pooled source is handed back
    }
}

TEST_F(FeedbackTest, WithEveryPooledSourceBusyALevelSoundIsDroppedUntilOneEnds) {
    const auto laser = eng::AudioClip::Silent("laserEnabled", 0.25f);
    eng::Transform& at = Placed(2);
    for (int i = 0; i < 3; ++i)
        audio().CheckAudioDistance(at, laser);
    EXPECT_EQ(played().CountOf("laserEnabled"), 2);  // the pool holds two

    const eng::AudioSource& first = *audio().obstacleSources[0];
    EXPECT_EQ(first.GetTransform().Position().y, 2);
    EXPECT_TRUE(first.GetSceneObject().ActiveSelf());
    Frames(15);  // the quarter second has passed; DisableAudioSource frees them
    EXPECT_FALSE(first.GetSceneObject().ActiveSelf());
    audio().CheckAudioDistance(at, laser);
    EXPECT_EQ(played().CountOf("laserEnabled"), 3);
    EXPECT_EQ(played().Plays().back().sourceId, first.Id());  // array order: the first again
}

TEST_F(FeedbackTest, ObstacleLoopSourcesAreHandedOutInArrayOrder) {
    auto& pool = audio().obstacleLoopSources;
    EXPECT_EQ(audio().GetObstacleLoopSource(), pool[0].Get());
    pool[0]->GetSceneObject().SetActive(true);
    EXPECT_EQ(audio().GetObstacleLoopSource(), pool[1].Get());
    pool[1]->GetSceneObject().SetActive(true);
    EXPECT_EQ(audio().GetObstacleLoopSource(), nullptr);
    // Destroying the first source while the second is still active leaves none to hand out, so the
    // search must pass over the dead entry and give null.
    eng::Destroy(pool[0]->GetSceneObject());  // a destroyed source is never handed out
    EXPECT_EQ(audio().GetObstacleLoopSource(), nullptr);
}

TEST_F(FeedbackTest, ALoopingLevelSoundHoldsAPooledSourceOnlyWhileTheCameraIsNear) {
    eng::SceneObject& fan = eng::CreateObject("fan");
    fan.GetTransform().SetPosition({1, 8, 0});
    auto& loop = fan.AddComponent<AudioLoopDistance>();
    loop.clip = eng::AudioClip::Silent("fanLoop", 1.0f);
    loop.volume = 0.6f;
    loop.threshold = 10;

    Frames(11);  // under the 0.2 s between checks (Start takes the first frame)
    EXPECT_FALSE(loop.source);
    Frames(2);
    ASSERT_TRUE(loop.source);
    eng::AudioSource& held = *loop.source;
    EXPECT_EQ(&held, audio().obstacleLoopSources[0].Get());
    EXPECT_TRUE(held.IsPlaying());
    EXPECT_FLOAT_EQ(held.volume, 0.6f);
    EXPECT_EQ(held.maxDistance, 10);
    EXPECT_EQ(held.GetTransform().Position().y, 8);
    // The fan is at x 1 and y 8, and the distance is exactly 8, so it is the height difference
    // alone.
    EXPECT_EQ(loop.distance, 8);

    // Out of reach: let go at the next check, at most 0.2 s later.
    fan.GetTransform().SetPosition({1, 10.5f, 0});
    Frames(12);
    EXPECT_FALSE(loop.source);
    EXPECT_EQ(loop.distance, 10.5f);
    EXPECT_FALSE(held.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(held.IsPlaying());

    // Back in reach, then the object is switched off: the source is let go at once.
    fan.GetTransform().SetPosition({1, -9, 0});
    Frames(12);
    ASSERT_TRUE(loop.source);
    EXPECT_EQ(held.GetTransform().Position().y, -9);  // placed where it was taken
    // No frame runs between the switch and the checks, so letting go cannot wait for the next 0.2
    // s check; a source kept by a hidden object would be lost to the pool.
    fan.SetActive(false);
    EXPECT_FALSE(loop.source);
    EXPECT_FALSE(held.GetSceneObject().ActiveSelf());
}

TEST_F(FeedbackTest, ALoopingLevelSoundWaitsForAFreeSource) {
    for (auto& s : audio().obstacleLoopSources)
        s->GetSceneObject().SetActive(true);
    auto& loop = eng::CreateObject("laser").AddComponent<AudioLoopDistance>();
    loop.clip = eng::AudioClip::Silent("laserHum", 1.0f);
    Frames(30);
    EXPECT_FALSE(loop.source);
    // Freeing the second source while the first stays taken shows that the waiting sound keeps
    // asking at its checks; twelve frames cover one interval.
    audio().obstacleLoopSources[1]->GetSceneObject().SetActive(false);
    Frames(12);
    ASSERT_TRUE(loop.source);
    EXPECT_EQ(loop.source.Get(), audio().obstacleLoopSources[1].Get());
}

TEST_F(FeedbackTest, GroupsPickEachClipAlike) {
    AudioVolumeGroup group;
    for (const char* name : {"a", "b", "c"})
        group.audioClips.push_back(eng::AudioClip::Silent(name, 0.1f));
    // The fixed seed makes the counts repeat. For 3000 draws at one in three the standard
    // deviation is about 26, so a margin of 100 is nearly four of them.
    eng::Random::InitState(5);
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i)
        ++counts[group.GetRandomClip()->Name()];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [name, n] : counts)
        EXPECT_NEAR(n, 1000, 100) << name;

    EXPECT_FALSE(AudioVolumeGroup{}.GetRandomClip());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no clips"), 1);
}

TEST_F(FeedbackTest, AnAnimationsSoundPlaysOnceOnTheGameSource) {
    auto& relay = eng::CreateObject("door").AddComponent<AudioEvent>();
    relay.audioClip = eng::AudioClip::Silent("unlock", 0.2f);
    relay.PlayClip();
    ASSERT_EQ(played().CountOf("unlock"), 1);
    EXPECT_EQ(played().Last("unlock")->sourceId, audio().gameSource->Id());
    EXPECT_EQ(played().Last("unlock")->group, "Fx");
}
