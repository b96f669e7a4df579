#include <gtest/gtest.h>

#include <functional>

#include "classic/antogonist_ball_behaviour.hpp"
#include "classic/peg_behaviour.hpp"
#include "classic/small_ball_behaviour.hpp"
#include "classic/small_side_ball_behaviour.hpp"
#include "engine/audio/audio_clip.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

constexpr const char* kPegs = R"({"levels": [
    {"balls": [{"position": {"x": -4}}], "homeHoles": [{"position": {"x": -4, "y": 9}}],
     "pegs": [{"position": {"x": 2, "y": 0}, "upFor": 2, "downFor": 1},
              {"position": {"x": -0.01, "y": 3}, "upFor": 5, "downFor": 5},
              {"position": {"x": 0, "y": 5}, "upFor": 5, "downFor": 5},
              {"position": {"x": 3, "y": -6}, "upFor": 0.5, "downFor": 0.5}]}
]})";

constexpr const char* kExtraBalls = R"({"levels": [
    {"balls": [{"position": {"x": 1.5}}], "homeHoles": [{"position": {"x": -4, "y": 9}}],
     "antogonistBalls": [{"position": {"x": 0.2, "y": -5.4}}],
     "smallBalls": [{"position": {"x": 7, "y": 0}}, {"position": {"x": -9, "y": 0}}],
     "smallSideBalls": [{"position": {"x": -3, "y": -3}, "force": 300},
                        {"position": {"x": 0, "y": -3}, "force": 250, "diffY": 4},
                        {"position": {"x": 2, "y": -3}}]}
]})";

bool Solid(const PegBehaviour& peg) {
    return peg.cols.at(0)->IsEnabled() && !peg.cols.at(0)->IsTrigger();
}

class ClassicPegTest : public ClassicTest {
protected:
    ClassicPegTest() { UseLevels(kPegs); }
    PegBehaviour& Peg(std::size_t i) const { return *control().pegs.at(i); }
    /// Frames until `done`; the seconds that took.
    float Until(const std::function<bool()>& done, int limit = 400) {
        int frames = 0;
        while (!done() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return static_cast<float>(frames) * kFrame;
    }
};

}  // namespace

TEST_F(ClassicPegTest, APegIsSolidOnlyOnceItsRisingClipSaysSo) {
    control().SetControlAbility(false);
    control().level = 0;
    control().ShowLevel(false);
    PegBehaviour& peg = Peg(0);
    // Made up, but not solid until its appearance (in at 0.1 s, 0.3 s long) calls PopUp.
    Frames(1);
    EXPECT_TRUE(peg.isUp());
    EXPECT_FALSE(Solid(peg));
    EXPECT_NEAR(Until([&] { return Solid(peg); }), 0.4f, 2 * kFrame);

    ASSERT_TRUE(UntilPlay());
    // Up for 2 s from the start of play, then its sinking clip takes the solid part away at once.
    EXPECT_NEAR(Until([&] { return !Solid(peg); }), 2.0f, 2 * kFrame);
    EXPECT_FALSE(peg.isUp());
    EXPECT_TRUE(peg.cols[0]->IsTrigger());
    // Down for 1 s, then its rising clip (0.25 s) makes it solid again.
    EXPECT_NEAR(Until([&] { return peg.isUp(); }), 1.0f, 2 * kFrame);
    EXPECT_FALSE(Solid(peg));
    EXPECT_NEAR(Until([&] { return Solid(peg); }), 0.25f, 2 * kFrame);
}

TEST_F(ClassicPegTest, APegLeftOfTheMiddleRisesFromTheLeft) {
    Play(0);
    EXPECT_TRUE(Peg(1).anim->GetBool("FromLeft"));   // x -0.01
    EXPECT_FALSE(Peg(2).anim->GetBool("FromLeft"));  // x 0
}

TEST_F(ClassicPegTest, APegNeverRisesUnderTheBar) {
    Play(0);
    PegBehaviour& underBar = Peg(3);  // at the bar's height, 0.5 s up and down
    EXPECT_NEAR(Until([&] { return !underBar.isUp(); }), 0.5f, 2 * kFrame);
    // The bar lies over it: it stays down, trying again every 0.5 s.
    Seconds(1.6f);
    EXPECT_FALSE(underBar.isUp());
    EXPECT_FALSE(underBar.canUp);
    // The bar leaves: free to rise at its next try.
    control().barAnimator->GetTransform().SetPosition({0, -2, 0});
    Frames(2);
    EXPECT_TRUE(underBar.canUp);
    EXPECT_LE(Until([&] { return underBar.isUp(); }), 0.5f + 2 * kFrame);
}

TEST_F(ClassicPegTest, APegMakesNoSoundBetweenAttempts) {
    Play(0);
    PegBehaviour& peg = Peg(0);
    peg.audioSource->clip = eng::AudioClip::Silent("peg", 0.3f);
    const struct {
        bool input;
        bool mute;
        bool heard;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.input << " mute " << c.mute);
        peg.audioSource->Stop();
        control().canControl = c.input;
        control().isMute = c.mute;
        peg.PopUp();
        EXPECT_EQ(peg.audioSource->IsPlaying(), c.heard);
        EXPECT_TRUE(Solid(peg));
    }
}

TEST_F(ClassicPegTest, TerminateStopsTheCycleAndCountsThePegUp) {
    Play(0);
    PegBehaviour& peg = Peg(0);
    Seconds(2.1f);
    ASSERT_FALSE(peg.isUp());
    peg.Terminate();
    EXPECT_TRUE(peg.isUp());
    EXPECT_FALSE(peg.isInit);
    EXPECT_EQ(peg.timer, 0.0f);
    Seconds(3);
    EXPECT_TRUE(peg.isUp());
}

// --- extra balls ------------------------------------------------------------------------------

namespace {

class ClassicExtraBallTest : public ClassicPegTest {
protected:
    ClassicExtraBallTest() { UseLevels(kExtraBalls); }
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> found;
        for (const auto& object : control().balls)
            if (T* b = object ? object->GetComponent<T>() : nullptr)
                found.push_back(b);
        return found;
    }
    static bool Dynamic(const ExtraBallBehaviour* b) {
        return b->rb->BodyType() == eng::RigidbodyType2D::Dynamic;
    }
};

}  // namespace

TEST_F(ClassicExtraBallTest, ExtraBallsArePlacedAsTheirRecordsSay) {
    control().SetControlAbility(false);
    control().level = 0;
    control().ShowLevel(false);
    // The antagonist at 0.2 is brought to 1, then pushed past the player ball at 1.5: 2.5.
    const auto antagonists = All<AntogonistBallBehaviour>();
    ASSERT_EQ(antagonists.size(), 1u);
    EXPECT_FLOAT_EQ(antagonists[0]->GetTransform().Position().x, 2.5f);
    EXPECT_FLOAT_EQ(antagonists[0]->GetTransform().Position().y, -5.4f);
    // Small balls are kept above the bar's span.
    const auto small = All<SmallBallBehaviour>();
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0]->GetTransform().Position().x, 5.5f);
    EXPECT_EQ(small[1]->GetTransform().Position().x, -5.5f);
    // Side balls: one without force makes none; each waits beyond its own edge.
    const auto side = All<SmallSideBallBehaviour>();
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(side[1]->force, 250.0f);
    EXPECT_EQ(side[1]->diffY, 4.0f);
    Frames(2);
    EXPECT_EQ(side[0]->GetTransform().Position().x, -8.0f);
    EXPECT_EQ(side[1]->GetTransform().Position().x, 8.0f);
    EXPECT_EQ(side[0]->GetTransform().Position().y, -3.0f);
    EXPECT_EQ(control().balls.size(), 6u);  // the player ball, then the extra ones
}

TEST_F(ClassicExtraBallTest, ExtraBallsJoinAtTheirTimes) {
    control().SetControlAbility(false);
    control().level = 0;
    control().ShowLevel(false);
    const auto antagonist = All<AntogonistBallBehaviour>().at(0);
    const auto small = All<SmallBallBehaviour>().at(0);
    const auto side = All<SmallSideBallBehaviour>();
    Frames(1);
    // Parked first: the small ball above the play area, hidden and out of the simulation.
    EXPECT_FALSE(Dynamic(small));
    EXPECT_EQ(small->body->Position().y, SmallBallBehaviour::kParkHeight);
    EXPECT_FALSE(small->bodyCollider->IsEnabled());
    EXPECT_FALSE(Dynamic(side[0]));

    // Small and side balls drop when their appearance (in at 0) says so, 0.3 s in; the
    // antagonist turns dynamic at the end of its own (in at 0.4 s, 0.3 s long).
    const float smallAt = Until([&] { return Dynamic(small); });
    EXPECT_NEAR(smallAt, 0.3f, 2 * kFrame);
    EXPECT_TRUE(small->bodyCollider->IsEnabled());
    EXPECT_TRUE(Dynamic(side[0]) && Dynamic(side[1]));
    Frames(2);
    EXPECT_GT(side[0]->rb->Velocity().x, 1);   // from the left, toward +x
    EXPECT_LT(side[1]->rb->Velocity().x, -1);  // from the right
    EXPECT_FALSE(Dynamic(antagonist));
    EXPECT_NEAR(smallAt + 2 * kFrame + Until([&] { return Dynamic(antagonist); }), 0.7f,
                2 * kFrame);
    EXPECT_FALSE(antagonist->animator->IsEnabled());

    // After a game over the respawn brings new ones: antagonists at 0.4 s, small balls at
    // 0.6 s and side balls at 0.8 s after it, each joining when its appearance says so.
    ASSERT_TRUE(UntilPlay());
    control().ShowGameOver(false);
    ASSERT_LT(Until([&] { return All<SmallBallBehaviour>().at(0) != small; }), 1.0f);
    const float respawn = 0;
    const auto newAntagonist = All<AntogonistBallBehaviour>().at(0);
    const auto newSmall = All<SmallBallBehaviour>().at(0);
    const auto newSide = All<SmallSideBallBehaviour>().at(0);
    float t = respawn;
    t += Until([&] { return Dynamic(newAntagonist); });
    EXPECT_NEAR(t, 0.4f + 0.3f, 2 * kFrame);
    t += Until([&] { return Dynamic(newSmall); });
    EXPECT_NEAR(t, 0.6f + 0.3f, 2 * kFrame);
    t += Until([&] { return Dynamic(newSide); });
    EXPECT_NEAR(t, 0.8f + 0.3f, 2 * kFrame);
}
