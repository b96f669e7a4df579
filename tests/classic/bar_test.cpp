/*
 * Tests how touches tilt the classic game's bar and when its height ends an attempt. A touch picks
 * a side by its x, the control object keeps that side, and the bar raises the end on that side
 * while the other is held in y. Touches and lifts take effect only as frames run, so each test
 * steps frames before it checks. The last two tests use the plain fixture, because the bar
 * fixture's constructor has already brought its level into play.
 */
#include "classic/platform_behaviour.hpp"

#include <gtest/gtest.h>

#include "classic/peg_behaviour.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/scene/world.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

// A ball on the bar and a goal hole out of its way.
constexpr const char* kQuietLevel =
    R"({"levels": [{"balls": [{"position": {"x": 0}}],
                    "homeHoles": [{"position": {"x": 5, "y": 9}}]}]})";

class ClassicBarTest : public ClassicTest {
protected:
    ClassicBarTest() {
        UseLevels(kQuietLevel);
        Play(0);
        // The ball is not what these tests watch: keep it off the bar's way.
        PlayerBall().ballRigidbody->SetSimulated(false);
    }
    // Turns the 0 to 360 Euler angle into a signed one, so that 350 reads as -10 and the tests can
    // compare tilts either side of level. A raised left end gives a negative angle.
    float Angle() const {
        float a = bar().GetTransform().EulerAngles().z;
        return a > 180 ? a - 360 : a;
    }
    float LeftEndY() const { return bar().leftBody->GetTransform().Position().y; }
    float RightEndY() const { return bar().rightBody->GetTransform().Position().y; }
};

}  // namespace

// The cases sit on both sides of the boundary, 539 and 540, and at the outer pixels 0 and 1079.
TEST_F(ClassicBarTest, TheMiddleOfTheScreenCountsAsRight) {
    const struct {
        float x;
        TapSides side;
    } cases[] = {{539, TapSides::Left},
                 {540, TapSides::Right},
                 {0, TapSides::Left},
                 {1079, TapSides::Right}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Touch(0, c.x);
        Frames(1);
        EXPECT_EQ(control().tapSide, c.side);
        EXPECT_TRUE(bar().isMove);
        Lift(0);
        Frames(2);
        EXPECT_EQ(control().tapSide, TapSides::Null);
        EXPECT_FALSE(bar().isMove);
    }
}

TEST_F(ClassicBarTest, HoldingOneSideLiftsThatEndAndPinsTheOther) {
    // Taken before the touch, as the height the pinned end must keep and the one the left end must
    // clear by 1.
    const float rightBefore = RightEndY();
    Touch(0, kLeftX);
    Seconds(0.5f);
    EXPECT_GT(LeftEndY(), rightBefore + 1);
    EXPECT_NEAR(RightEndY(), rightBefore, 0.02f);
    EXPECT_LT(Angle(), -5);
    // Let go: the bar stands where it is.
    Lift(0);
    // Gives the release time to take hold before the resting pose is read.
    Frames(2);
    const float angle = Angle();
    const float leftY = LeftEndY();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Angle(), angle);
    EXPECT_FLOAT_EQ(LeftEndY(), leftY);
    EXPECT_EQ(bar().barBody->BodyType(), eng::RigidbodyType2D::Kinematic);
}

TEST_F(ClassicBarTest, PastTheLimitAPushStopsAtOnceUntilTheOtherSide) {
    Touch(0, kLeftX);
    Seconds(3);
    // Past -30 degrees every step starts the bar and the push stops it again.
    const float stopped = Angle();
    EXPECT_LT(stopped, -30);
    EXPECT_GT(stopped, -35);
    EXPECT_FALSE(bar().isMove);
    // The finger is still down here, so the unchanged angle shows that holding on adds nothing
    // past the limit.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Angle(), stopped);
    Lift(0);
    // A new finger on the other side moves the bar back at once; the limit blocks only the
    // direction that passed it.
    Touch(1, kRightX);
    Seconds(0.3f);
    EXPECT_GT(Angle(), stopped + 3);
}

TEST_F(ClassicBarTest, ARaisedPegTouchingTheBarFreesTheFarEnd) {
    // A raised peg's solid part, standing on the bar's right end.
    eng::SceneObject& pegObject = eng::CreateObject("Peg");
    // Just inside the right end and slightly above it, so that the 0.3 radius collider overlaps
    // the bar there.
    pegObject.GetTransform().SetPosition(bar().rightBody->GetTransform().Position() +
                                         eng::Vec3{-0.3f, 0.3f, 0});
    auto& pegOf = pegObject.AddComponent<PegBehaviour>();
    // The collider sits on a child of the peg, yet the bar's list must end up with one entry.
    eng::SceneObject& solid = eng::CreateObject("Solid", &pegObject.GetTransform());
    solid.SetTag("Obstacle");
    solid.AddComponent<eng::CircleCollider2D>().SetRadius(0.3f);
    Frames(1);  // its first frame: up
    ASSERT_TRUE(pegOf.isUp());

    // Pushing left makes the right end the far one, which would be pinned in y if no peg touched
    // it.
    Touch(0, kLeftX);
    Frames(3);
    ASSERT_EQ(bar().gos.size(), 1u);
    EXPECT_EQ(bar().rightBody->Constraints(), eng::RigidbodyConstraints2D::None);
    // Down: dropped at the next push, and the far end is pinned again.
    pegOf.PopDown();
    // The left touch is still held, so the very next frame pushes again and drops the peg.
    pegOf.SetIsUp(false);
    Frames(1);
    EXPECT_TRUE(bar().gos.empty());
    EXPECT_EQ(bar().rightBody->Constraints(), eng::RigidbodyConstraints2D::FreezePositionY);
}

TEST_F(ClassicBarTest, APegDestroyedWhileTouchingIsDroppedNotRead) {
    eng::SceneObject& pegObject = eng::CreateObject("Peg");
    pegObject.AddComponent<PegBehaviour>();
    // Put into the list by hand, with no collider and no contact, so that only the destroyed
    // object is tested.
    bar().gos.emplace_back(&pegObject);
    eng::Destroy(pegObject);
    Touch(0, kRightX);
    Frames(2);
    EXPECT_TRUE(bar().gos.empty());
    // The push is on the right this time, so the left end is the pinned one.
    EXPECT_EQ(bar().leftBody->Constraints(), eng::RigidbodyConstraints2D::FreezePositionY);
}

TEST_F(ClassicBarTest, TooHighEndsTheAttemptJustPastTheMargin) {
    ASSERT_EQ(control().maxY, 10.0f);  // the hole at 9 is lower than 10
    // At 30 degrees the margin is 2.775 in floats: exactly there is not too high.
    eng::Transform& barObject = control().barAnimator->GetTransform();
    // 10 + 2.775 = 12.775 is still allowed, while 12.78 is 0.005 over and ends the attempt within
    // one frame.
    barObject.SetPosition({0, 12.775f, 0});
    Frames(2);
    EXPECT_TRUE(control().canControl);
    EXPECT_EQ(control().deathCounter, 0);
    barObject.SetPosition({0, 12.78f, 0});
    Frames(1);
    EXPECT_FALSE(control().canControl);
    EXPECT_EQ(control().deathCounter, 1);
}

TEST_F(ClassicTest, ATouchBeforePlayIsReplayedWhenPlayBegins) {
    UseLevels(kQuietLevel);
    control().level = 0;
    // Starts the level's appearance without waiting for play, which leaves room for a touch before
    // control is given.
    control().ShowLevel(false);
    Touch(0, kRightX);  // during the level's appearance
    Frames(2);
    EXPECT_TRUE(control().hasStartTouch);
    EXPECT_EQ(control().tapSide, TapSides::Null);
    // The finger stays down the whole time, so the side seen afterwards comes from the remembered
    // touch and not from a new one.
    ASSERT_TRUE(UntilPlay());
    EXPECT_EQ(control().tapSide, TapSides::Right);
    EXPECT_TRUE(bar().isMove);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Info, "Has start touch"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Touch StageLevel:True CanControl: True"), 1);
}

TEST_F(ClassicTest, AReleaseBeforePlayForgetsTheTouch) {
    UseLevels(kQuietLevel);
    control().level = 0;
    control().ShowLevel(false);
    Touch(0, kLeftX);
    Frames(2);
    // Lifted while the level is still appearing, so nothing is left to replay when play begins.
    Lift(0);
    Frames(2);
    EXPECT_FALSE(control().hasStartTouch);
    ASSERT_TRUE(UntilPlay());
    EXPECT_EQ(control().tapSide, TapSides::Null);
    EXPECT_FALSE(bar().isMove);
}
