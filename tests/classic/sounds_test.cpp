// The classic game's sounds come from the shared feedback services and play through their mixer.

#include <gtest/gtest.h>

#include "classic/peg_behaviour.hpp"
#include "feedback/audio_manager.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle;
using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

class ClassicSoundTest : public ClassicTest {
protected:
    ClassicSoundTest() : ClassicTest(true) {
        UseLevels(R"({"levels": [
            {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": 3, "y": 2}}],
             "pegs": [{"position": {"x": -3, "y": 2}, "upFor": 0.3, "downFor": 0.3}]},
            {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": 3, "y": 2}}]}
        ]})");
    }
};

}  // namespace

TEST_F(ClassicSoundTest, SoundsPlayThroughTheSharedMixer) {
    const AudioManager* audio = AudioManager::Instance();
    ASSERT_TRUE(audio);
    EXPECT_EQ(control().as1->outputAudioMixerGroup, audio->fxGroup);
    EXPECT_EQ(control().as2->outputAudioMixerGroup, audio->musicGroup);
    EXPECT_EQ(control().gameOverAudio, audio->fail);
    EXPECT_EQ(control().levelCompleteAudio, audio->holeCelebration);
    // The soundtrack runs from the start, at volume 0 until sound is turned on.
    const auto* track = played().Last("music");
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->loop);
    EXPECT_EQ(track->group, "Music");
    EXPECT_EQ(track->volume, 0.0f);

    Play(0);
    // A peg that rises during play (down at 0.3 s, up again 0.3 s later, a 0.25 s clip) pops;
    // the sound goes through the effects group.
    Seconds(1.0f);
    ASSERT_GE(played().CountOf("peg"), 1);
    EXPECT_EQ(played().Last("peg")->group, "Fx");
    control().ShowGameOver(false);
    EXPECT_EQ(played().CountOf("fail"), 1);
    EXPECT_EQ(played().Last("fail")->group, "Fx");
    // Muted, nothing more is heard.
    ASSERT_TRUE(UntilPlay());
    control().ButtonAudio(false);
    const int pegs = played().CountOf("peg");
    Seconds(1.2f);
    control().ShowGameOver(false);
    EXPECT_EQ(played().CountOf("peg"), pegs);
    EXPECT_EQ(played().CountOf("fail"), 1);
}
