#include <gtest/gtest.h>

#include "classic/home_hole_behaviour.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

constexpr const char* kTwoLevels = R"({"levels": [
    {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": 3, "y": 2}}]},
    {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": -3, "y": 2}}]}
]})";

class ClassicOutcomeTest : public ClassicTest {
protected:
    ClassicOutcomeTest() { UseLevels(kTwoLevels); }

    /// Puts the only ball into its goal hole.
    void Score() {
        BallBehaviour& b = PlayerBall();
        b.ballRigidbody->SetGravityScale(0);
        b.ballRigidbody->SetVelocity({});
        b.body->SetPosition(control().homeHoles[0]->GetTransform().Position());
        Frames(3);
        ASSERT_TRUE(b.inHole());
    }
    float SecondsUntil(Stages stage, bool input) {
        int frames = 0;
        while (!(control().stage() == stage && control().canControl == input) && frames < 400) {
            Frames(1);
            ++frames;
        }
        return static_cast<float>(frames) * kFrame;
    }
};

}  // namespace

TEST_F(ClassicOutcomeTest, AfterTheLastLevelTheNextPlayStartsAtLevel1) {
    Play(1);
    Score();
    EXPECT_EQ(control().level, 2);  // counted at once
    // 1.5 s later the step after it finds no level 2: back to the last, and 0.5 s on the end.
    Seconds(1.5f + 2 * kFrame);
    EXPECT_EQ(control().level, 1);
    Seconds(0.5f);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "takes 'ShowLevelsScreen'"), 0);
    Seconds(1);
    // The levels screen is not there yet: its message goes unanswered, and says so.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "takes 'ShowLevelsScreen'"), 1);
    EXPECT_EQ(control().level, 1);
    EXPECT_FALSE(control().canControl);
}

TEST_F(ClassicOutcomeTest, AOneLevelListStartsAgainAtItsOnlyLevel) {
    UseLevels(R"({"levels": [{"balls": [{"position": {"x": 0}}],
                              "homeHoles": [{"position": {"x": 3, "y": 2}}]}]})");
    Play(0);
    Score();
    Seconds(2.5f);
    // Level 1 does not exist in a list of one: the next play could not be built.
    EXPECT_EQ(control().level, 0);
    control().SetControlAbility(false);
    control().ShowLevel(false);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "is not in the list"), 0);
    EXPECT_EQ(control().playerBalls.size(), 1u);
}

TEST_F(ClassicOutcomeTest, AWonLevelIsFollowedByTheNext) {
    Play(0);
    Score();
    EXPECT_FALSE(control().canControl);
    EXPECT_TRUE(PlayerBall().ballCollider->IsTrigger());
    // 1.5 s, then 0.5 s until the level hides, its out-run, and the next level's in-run.
    const float begun = SecondsUntil(Stages::Level, true);
    EXPECT_GT(begun, 2.0f);
    EXPECT_LT(begun, 5.0f);
    EXPECT_EQ(control().level, 1);
    EXPECT_EQ(control().homeHoles[0]->GetTransform().Position().x, -3.0f);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "IsNextLevel True"), 1);
}

TEST_F(ClassicOutcomeTest, ASkipNeedsTheSixthBeginOfALevel) {
    Play(0);
    for (int begins = 1; begins < 6; ++begins) {
        SCOPED_TRACE(begins);
        EXPECT_EQ(control().gameCanSkipCounter(), begins);
        control().ButtonSkip();
        EXPECT_TRUE(control().canControl);  // refused
        control().ShowGameOver(false);
        ASSERT_TRUE(UntilPlay());
    }
    EXPECT_EQ(control().gameCanSkipCounter(), 6);
    eng::SendMessage(control().GetSceneObject(), "ButtonSkip");
    EXPECT_FALSE(control().canControl);
    EXPECT_EQ(control().level, 1);
    EXPECT_EQ(control().gameCanSkipCounter(), 0);
    // A skip changes nothing of the balls.
    EXPECT_FALSE(PlayerBall().ballCollider->IsTrigger());
}

TEST_F(ClassicOutcomeTest, TheSkipHintOfTheFirstLevelIsGoneAfterIt) {
    Play(0);
    const eng::Ref<eng::Animator> hint = control().buttonSkipMessageAnimator;
    ASSERT_TRUE(hint);
    control().HideButtonSkipMessage();
    Score();
    SecondsUntil(Stages::Level, true);
    ASSERT_EQ(control().level, 1);
    // Its group was removable: the next level's build destroyed it. Hiding it now is a no-op.
    EXPECT_FALSE(hint);
    control().HideButtonSkipMessage();
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "The skip hint is gone"), 1);
}

TEST_F(ClassicOutcomeTest, GoingHomeLeavesTheLevel) {
    Play(0);
    control().GoHomeFromLevel();
    EXPECT_FALSE(control().canControl);
    EXPECT_TRUE(control().levelController->isStart);
    EXPECT_EQ(control().levelController->methodNameOut, "ShowHome");
    EXPECT_EQ(PlayerBall().ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);
    // Only from play.
    control().SetStage(Stages::Home);
    control().levelController->isStart = false;
    control().GoHomeFromLevel();
    EXPECT_FALSE(control().levelController->isStart);
}
