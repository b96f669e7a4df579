#include <gtest/gtest.h>

#include <cmath>

#include "classic/antogonist_ball_behaviour.hpp"
#include "classic/hex_hole_behaviour.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

// Holes in the air, away from the ball's path; a second level to go on to.
constexpr const char* kHoles = R"({"levels": [
    {"balls": [{"position": {"x": 0}}],
     "homeHoles": [{"position": {"x": 3, "y": 2}}],
     "hexHoles": [{"position": {"x": -3, "y": 2}, "size": 0}, {"position": {"x": -3, "y": 6}, "size": 2}]},
    {"balls": [{"position": {"x": -1}}, {"position": {"x": 1}}],
     "homeHoles": [{"position": {"x": 3, "y": 2}}, {"position": {"x": -3, "y": 2}}]},
    {"balls": [{"position": {"x": 0}}],
     "homeHoles": [{"isMovable": true, "speed": 0.5, "pointA": {"x": -2, "y": 4}, "pointB": {"x": 2, "y": 4}}]},
    {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": 3, "y": 2}}],
     "antogonistBalls": [{"position": {"x": 3, "y": -5.5}}]}
]})";

class ClassicHoleTest : public ClassicTest {
protected:
    ClassicHoleTest() { UseLevels(kHoles); }

    /// Holds the ball still, out of gravity, at `at`.
    void PlaceBall(eng::Vec3 at, eng::Vec2 velocity = {}, std::size_t i = 0) {
        BallBehaviour& b = PlayerBall(i);
        b.ballRigidbody->SetGravityScale(0);
        b.body->SetPosition(at);
        b.ballRigidbody->SetVelocity(velocity);
    }
    eng::Vec3 HolePosition(std::size_t i = 0) const {
        return control().homeHoles.at(i)->GetTransform().Position();
    }
    HexHoleBehaviour& Trap(std::size_t i) const { return *control().hexHoles.at(i); }
};

}  // namespace

// The ball turns kinematic inside the goal hole's static trigger: the engine keeps that contact,
// so the hole keeps tracking the ball and takes it in.
TEST_F(ClassicHoleTest, TheGoalHoleKeepsItsBallThroughTheBodyTypeChange) {
    Play(0);
    PlaceBall(HolePosition() + eng::Vec3{0.17f, 0, 0});
    HomeHoleBehaviour& hole = *control().homeHoles[0];
    BallBehaviour& ball = PlayerBall();
    int frames = 0;
    while (!ball.homeHole && frames < 10) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(ball.homeHole);
    // Taken, not yet in: kinematic and still, gliding by its transform.
    EXPECT_FALSE(ball.inHole());
    EXPECT_EQ(ball.ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);
    EXPECT_EQ(ball.ballRigidbody->Velocity(), (eng::Vec2{}));
    EXPECT_EQ(ball.ballRigidbody->AngularVelocity(), 0.0f);
    EXPECT_EQ(hole.balls.size(), 1u);
    Frames(1);
    EXPECT_TRUE(ball.inHole());
    EXPECT_TRUE(ball.ballCollider->IsTrigger());
    EXPECT_EQ(ball.ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
    // The only ball home ends the level: input off, the next level counted.
    EXPECT_FALSE(control().canControl);
    EXPECT_EQ(control().level, 1);
    Frames(5);
    EXPECT_EQ(control().level, 1);  // reported once
}

TEST_F(ClassicHoleTest, TakenWithinPoint18InWithinPoint15) {
    const struct {
        float d;
        bool taken;  // seen taken and not yet in
        bool in;
    } cases[] = {{0.185f, false, false}, {0.17f, true, true}, {0.149f, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        Play(0);
        PlaceBall(HolePosition() + eng::Vec3{0, c.d, 0});
        bool sawTaken = false;
        for (int i = 0; i < 8 && !PlayerBall().inHole(); ++i) {
            Frames(1);
            sawTaken = sawTaken || (PlayerBall().homeHole && !PlayerBall().inHole());
            // Out of the capture range nothing pulls the ball: hold it there.
            if (!c.in)
                PlaceBall(HolePosition() + eng::Vec3{0, c.d, 0});
        }
        EXPECT_EQ(sawTaken, c.taken);
        EXPECT_EQ(PlayerBall().inHole(), c.in);
    }
}

TEST_F(ClassicHoleTest, EveryPlayerBallMustBeHome) {
    Play(1);
    PlaceBall(HolePosition(0) + eng::Vec3{0.1f, 0, 0}, {}, 0);
    PlaceBall(eng::Vec3{0, 8, 0}, {}, 1);
    Frames(4);
    EXPECT_TRUE(PlayerBall(0).inHole());
    EXPECT_TRUE(control().canControl);
    EXPECT_EQ(control().level, 1);
    PlaceBall(HolePosition(1) + eng::Vec3{0.1f, 0, 0}, {}, 1);
    Frames(4);
    EXPECT_TRUE(PlayerBall(1).inHole());
    EXPECT_FALSE(control().canControl);
    EXPECT_EQ(control().level, 2);
}

TEST_F(ClassicHoleTest, TrapHolesSwallowWithinTheirSizesDistance) {
    Play(0);
    // Their sizes from the template as the level made them.
    EXPECT_FLOAT_EQ(Trap(0).holeCollider->Radius(), 0.525f);
    EXPECT_FLOAT_EQ(Trap(1).holeCollider->Radius(), 1.185f);
    EXPECT_FLOAT_EQ(Trap(0).skullPosition.y, 2 + 0.99f);
    EXPECT_FLOAT_EQ(Trap(1).skullPosition.y, 6 + 1.74f);
    // The edge distances: radius + offset.x - ball radius.
    EXPECT_NEAR(Trap(0).holeCollider->Radius() + Trap(0).offset.x - Trap(0).ballRadius, 0.075f,
                1e-6f);
    EXPECT_NEAR(Trap(1).holeCollider->Radius() + Trap(1).offset.x - Trap(1).ballRadius, 0.655f,
                1e-6f);

    const struct {
        std::size_t trap;
        float d;
        bool swallowed;
    } cases[] = {{0, 0.21f, false}, {0, 0.19f, true}, {1, 0.81f, false}, {1, 0.79f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "trap " << c.trap << " at " << c.d);
        Play(0);
        HexHoleBehaviour& trap = Trap(c.trap);
        PlaceBall(trap.GetTransform().Position() + eng::Vec3{c.d, 0, 0});
        Frames(3);
        EXPECT_EQ(PlayerBall().inHexHole(), c.swallowed);
        EXPECT_EQ(trap.ballInThisHole, c.swallowed);
        EXPECT_EQ(control().canControl, !c.swallowed);
    }
}

TEST_F(ClassicHoleTest, ASwallowedBallEndsTheAttemptHalfASecondLater) {
    Play(0);
    HexHoleBehaviour& trap = Trap(0);
    // Moving left into it: the cover shows mirrored.
    PlaceBall(trap.GetTransform().Position() + eng::Vec3{0.1f, 0, 0}, {-0.5f, 0});
    Frames(3);
    ASSERT_TRUE(PlayerBall().inHexHole());
    EXPECT_TRUE(PlayerBall().ballCollider->IsTrigger());
    EXPECT_TRUE(trap.srMask->IsEnabled());
    EXPECT_EQ(trap.srMask->GetTransform().LocalScale().x, -1.0f);
    EXPECT_FALSE(control().canControl);
    EXPECT_EQ(control().deathCounter, 0);
    Seconds(0.5f);
    EXPECT_EQ(control().deathCounter, 1);
    EXPECT_FALSE(trap.srMask->IsEnabled());
}

TEST_F(ClassicHoleTest, AMovingGoalHoleEasesBetweenItsEndsAndStopsForABall) {
    Play(2);
    HomeHoleMoving& moving =
        *control().homeHoles[0]->GetSceneObject().GetComponent<HomeHoleMoving>();
    // Started from A when the level was built; by now it is on its way.
    EXPECT_GT(moving.time, 0.0f);
    moving.time = 0;
    moving.inverse = false;
    control().homeHoles[0]->GetTransform().SetPosition({-2, 4, 0});
    Seconds(1);  // halfway in time is halfway in space: the ease is symmetric
    EXPECT_NEAR(HolePosition().x, 0, 1e-3f);
    int frames = 0;
    while (!moving.inverse && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 1.0f, 2 * kFrame);  // two seconds from A to B at speed 0.5
    EXPECT_FLOAT_EQ(HolePosition().x, 2);
    Seconds(0.25f);  // slow near the end: a quarter of the way back in time is much less in space
    EXPECT_GT(HolePosition().x, 1.5f);
    PlaceBall(HolePosition() + eng::Vec3{0.1f, 0, 0});
    Frames(3);
    EXPECT_FALSE(moving.isMove);
    const float stoppedAt = HolePosition().x;
    Seconds(0.5f);
    EXPECT_EQ(HolePosition().x, stoppedAt);
}

TEST_F(ClassicHoleTest, TheKillZoneEndsTheAttemptAndHidesExtraBallsOnlyDuringPlay) {
    Play(3);
    auto* extra = control().antogonistBall->GetComponent<AntogonistBallBehaviour>();
    ASSERT_TRUE(extra);
    // Its appearance turned its animator off; on again, it shows what the kill zone asks.
    extra->animator->SetEnabled(true);
    extra->rb->SetGravityScale(0);
    // Input off: an antagonist falling into the kill zone keeps falling.
    control().SetControlAbility(false);
    extra->body->SetPosition({0, -11, 0});
    Frames(3);
    EXPECT_NE(extra->animator->CurrentState(), "Hide");
    extra->body->SetPosition({0, 0, 0});
    Frames(2);
    control().SetControlAbility(true);
    extra->body->SetPosition({0, -11, 0});
    Frames(3);
    EXPECT_EQ(extra->animator->CurrentState(), "Hide");
    // The player ball falls in: one death, the bar and ball go, the respawn follows.
    PlaceBall({0, -11, 0}, {0, -5});
    Frames(2);
    EXPECT_EQ(control().deathCounter, 1);
    EXPECT_FALSE(control().canControl);
    EXPECT_FALSE(PlayerBall().ballCollider->IsEnabled());
    EXPECT_EQ(PlayerBall().ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);
}
