/*
 * Plays the board in a full scene with real physics: touches go in through the scene, frames run,
 * and the tests read the board's two end bodies, its angle and the ball. Holding one side raises
 * that end about the other, and the ball's fall is stopped when a push ends while it rides. Other
 * tests cover the push force, the level's upper bound, triggers met at rest, and the pop-in and
 * reset. A frame is one 0.02 s step, so frame counts stand for times.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/scene/world.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

class PlatformTest : public PlaySceneTest {
protected:
    Platform& board() { return scene().platform(); }
    Ball& ball() { return scene().ball(); }
    float maxAngle() { return scene().gameData().maxPlatformAngle; }
};

struct HoldCase {
    const char* name;
    float fingerX;
    // Multiplied into the measured angle, so that one pair of limits serves a board tilted either
    // way.
    float sign;  // of the board's angle once tilted
    bool pivotIsLeft;
};

class PlatformHoldTest : public PlatformTest, public ::testing::WithParamInterface<HoldCase> {};

// The pivot is the end away from the finger: a touch on the right lifts the right body while the
// left one has to keep its height.
TEST_P(PlatformHoldTest, HeldEndRisesAboutTheOtherAndStopsAtTheLimit) {
    const HoldCase c = GetParam();
    scene().StartPlay();
    eng::Rigidbody2D& pivot = *(c.pivotIsLeft ? board().leftBody : board().rightBody);
    eng::Rigidbody2D& held = *(c.pivotIsLeft ? board().rightBody : board().leftBody);
    const float pivotY = pivot.Position().y;
    const float heldY = held.Position().y;

    scene().Touch(0, c.fingerX);
    int frames = 0;
    float drift = 0;
    // The body runs once before the test, because the board is not moving until the touch has been
    // through a frame.
    do {
        Frames(1);
        ++frames;
        // Keeps the worst value of the whole push, so a pivot that slips and then comes back is
        // still noticed.
        drift = std::max(drift, std::fabs(pivot.Position().y - pivotY));
    } while (board().isMoving && frames < 200);

    EXPECT_LT(frames, 40) << "the board reaches its limit in well under a second";
    EXPECT_LT(drift, 1e-3f) << "the other end keeps its height";
    EXPECT_GT(held.Position().y, heldY + 4);
    const float angle = scene().BoardAngle() * c.sign;
    // The limit is checked after a step has turned the board, so it comes to rest slightly past it
    // and never exactly on it.
    EXPECT_GT(angle, maxAngle());
    EXPECT_LT(angle, maxAngle() + 3) << "stops within one step's turn past the limit";

    // Held on past the limit, then let go: the board stays exactly where it stopped.
    const eng::Vec2 stopped = held.Position();
    Frames(20);
    scene().Lift(0);
    Frames(20);
    EXPECT_TRUE(eng::ExactlyEqual(held.Position(), stopped));
    EXPECT_FALSE(board().isMoving);
}

INSTANTIATE_TEST_SUITE_P(Sides, PlatformHoldTest,
                         ::testing::Values(HoldCase{"right", kRightX, 1, true},
                                           HoldCase{"left", kLeftX, -1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlatformTest, PushPastTheLimitEndsAtOnceAndStopsTheRidingBallsFall) {
    scene().StartPlay(-3);
    // Tilted past the limit while resting, as an item could leave it.
    board().platformTransform->SetEulerAngles({0, 0, maxAngle() + 5});
    // The tilt was set on the transform; a frame runs before the end bodies are read as the
    // reference.
    Frames(1);
    const eng::Vec2 end = board().rightBody->Position();
    const float angle = board().rightBody->Rotation();
    ASSERT_GT(angle, maxAngle());

    int ridingSteps = 0;
    bool fellWhileRiding = false;
    bool moved = false;
    auto& probe = eng::CreateObject("Probe").AddComponent<FixedProbe>();
    probe.onFixed = [&] {
        // After the controller's push attempt, before the physics step.
        moved = moved || board().isMoving;
        if (ball().onPlatform) {
            ++ridingSteps;
            fellWhileRiding = fellWhileRiding || ball().ballRigidbody->Velocity().y != 0;
        }
    };
    scene().Touch(0, kRightX);
    Frames(30);
    EXPECT_FALSE(moved) << "each step's push began and ended at once";
    EXPECT_TRUE(eng::ExactlyEqual(board().rightBody->Position(), end));
    EXPECT_EQ(board().rightBody->Rotation(), angle);
    // Guards the next check: if the ball had never been riding, "did not fall while riding" would
    // hold without saying anything.
    EXPECT_GT(ridingSteps, 0);
    EXPECT_FALSE(fellWhileRiding) << "every push ended with the ball's vertical speed at 0";
}

class PlatformReleaseTest : public PlatformTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlatformReleaseTest, ReleasingAPushStopsTheBallsFallOnlyWhileItRidesTheBoard) {
    const bool riding = GetParam();
    // A release is raised in every frame without a finger, so the two handlers record only after
    // this is set. The later one clears it, which leaves just the first release after the lift.
    bool armed = false;
    eng::Vec2 before, after;
    // Joined before the controller starts (and joins its Untouch), so it runs first.
    auto early = scene().input().OnTapRelease.Add([&] {
        if (armed)
            before = ball().ballRigidbody->Velocity();
    });
    scene().StartPlay();
    // Joined after the controller has started, so it runs after the controller's own handler and
    // sees the velocity that one left.
    auto late = scene().input().OnTapRelease.Add([&] {
        if (armed)
            after = ball().ballRigidbody->Velocity();
        armed = false;
    });

    scene().Touch(0, kRightX);
    Frames(10);
    if (!riding) {
        const eng::Vec3 p = ball().ballTransform->Position();
        // Lifted 4 up while the push goes on, so the release finds a ball that is falling freely
        // and no longer riding.
        ball().ballTransform->SetPosition({p.x, p.y + 4, p.z});
        Frames(2);
        ASSERT_FALSE(ball().onPlatform);
    }
    ASSERT_TRUE(board().isMoving);
    armed = true;
    scene().Lift(0);
    // Two frames, since the lifted finger is still reported as ended in the first and the release
    // only comes in the second.
    Frames(2);
    ASSERT_FALSE(armed) << "no release came";

    // The ball must have some vertical speed before the release, or a speed of 0 afterwards would
    // not show that it was stopped.
    EXPECT_NE(before.y, 0);
    EXPECT_EQ(after.x, before.x);
    // Only the vertical part is cleared, and only when riding; sideways speed is kept in both
    // cases, so the ball goes on rolling.
    EXPECT_EQ(after.y, riding ? 0.0f : before.y);
    EXPECT_FALSE(board().isMoving);
}

INSTANTIATE_TEST_SUITE_P(Where, PlatformReleaseTest, ::testing::Bool(), [](const auto& p) {
    return std::string(p.param ? "Riding" : "InTheAir");
});

TEST_F(PlatformTest, BallOnATiltedBoardRollsDownAndLeavesTheLowEnd) {
    int leftEvents = 0;
    auto left = CoreGameController::OnBallLeftPlatform.Add([&] { ++leftEvents; });
    scene().StartPlay(2);
    // The left end goes up, so the board falls away to the right.
    scene().Touch(0, kLeftX);
    Frames(60);
    scene().Lift(0);
    const float lowEndX = board().rightBody->Position().x;
    float lowestOnBoard = ball().ballTransform->Position().y;
    // Ends once the ball is 1 past the low end, or after 200 frames if it never gets there, in
    // which case the check on x below fails.
    for (int i = 0; i < 200 && ball().ballTransform->Position().x < lowEndX + 1; ++i) {
        Frames(1);
        // Updated only on contact, so this ends up as the height at which the ball last touched
        // the board.
        if (ball().onPlatform)
            lowestOnBoard = ball().ballTransform->Position().y;
    }
    Frames(30);
    const eng::Vec3 p = ball().ballTransform->Position();
    EXPECT_GT(p.x, lowEndX) << "rolled past the low end";
    EXPECT_LT(p.y, lowestOnBoard - 1) << "and fell";
    EXPECT_FALSE(ball().onPlatform);
    // At least one, because a ball that touches the board again leaves it more than once.
    EXPECT_GE(leftEvents, 1);
}

TEST_F(PlatformTest, GetForceLiftsTheRidingBallsWeightFromTheOppositeEnd) {
    scene().StartPlay(-4);
    ASSERT_TRUE(ball().onPlatform);
    const float g = std::fabs(eng::Physics2D::Gravity().y);
    const eng::Vec2 b = ball().ballTransform->Position().xy();
    // The reference is the end that stays down, so the force grows with the ball's distance from
    // it. At equal weight and lever the two sides differ only by these distances.
    auto expected = [&](const eng::Rigidbody2D& reference) {
        return g * eng::Distance(reference.Position(), b) / Platform::kLever * 50;
    };
    // The ball sits near the left end: lifting the right end carries little of it.
    EXPECT_NEAR(board().GetForce(TapSides::Right), expected(*board().leftBody), 1e-3f);
    EXPECT_NEAR(board().GetForce(TapSides::Left), expected(*board().rightBody), 1e-3f);
    // At x -4 the ball is close to the left pivot and far from the right one, so raising the right
    // end takes less than a quarter of the force.
    EXPECT_LT(board().GetForce(TapSides::Right), board().GetForce(TapSides::Left) / 4);
    EXPECT_EQ(board().GetForce(TapSides::Null), 0);

    // Once the ball is in the air its place no longer matters, and the extra force is 0 for both
    // sides.
    ball().ballTransform->SetPosition({b.x, b.y + 3, -1});
    Frames(1);
    ASSERT_FALSE(ball().onPlatform);
    EXPECT_EQ(board().GetForce(TapSides::Right), 0) << "off the board the push is the base force";
    EXPECT_EQ(board().GetForce(TapSides::Left), 0);
}

TEST_F(PlatformTest, RisingTooFarAboveTheLevelFailsTheAttemptOutsideTheEndlessRun) {
    struct Case {
        const char* name;
        GameMode mode;
        bool ballOnBoard;
        bool fails;
    };
    for (const Case c : {Case{"arcade", GameMode::Arcade, true, true},
                         Case{"endless", GameMode::Endless, true, false},
                         Case{"ball in the air", GameMode::Arcade, false, false}}) {
        SCOPED_TRACE(c.name);
        ResetHubStatics();
        CoreGameController::SetGameMode(c.mode, false);
        scene().StartPlay();
        int destroyed = 0;
        auto counter = CoreGameController::OnBallDestroyed.Add([&] { ++destroyed; });
        if (!c.ballOnBoard) {
            const eng::Vec3 p = ball().ballTransform->Position();
            // Made kinematic so that gravity doesn't drop it back onto the board while the bound
            // is being tested.
            ball().ballRigidbody->SetBodyType(eng::RigidbodyType2D::Kinematic);
            ball().ballTransform->SetPosition({p.x, p.y + 3, p.z});
            Frames(1);
        }
        // The board stays where it is and the level's top is moved down instead, to the margin
        // below the board.
        scene().level().SetMaxPosition(board().platformTransform->Position().y -
                                       Platform::kOutOfBoundsMargin);
        Frames(2);
        EXPECT_EQ(destroyed, c.fails ? 1 : 0);
        EXPECT_EQ(scene().player().CanControl(), !c.fails);
        // Raised well out of reach again before the reset, so the board isn't out of bounds when
        // the next case starts.
        scene().level().SetMaxPosition(100);
        scene().player().ResetPlayer();
    }
}

class PlatformContactTest : public PlatformTest {
protected:
    /// A static trigger across the resting board's right half, its contract on `holder`.
    Journal& Trigger(const std::string& name, bool contractOnParent) {
        eng::SceneObject& root = eng::CreateObject(name);
        // With the contract on the parent, the collider sits on a child object, so whoever looks
        // for the contract has to go up from the collider to find it.
        eng::SceneObject& shape =
            contractOnParent ? eng::CreateObject(name + " shape", &root.GetTransform()) : root;
        shape.GetTransform().SetPosition(board().platformTransform->Position() +
                                         eng::Vec3{3, 0, 0});
        shape.AddComponent<eng::BoxCollider2D>().SetIsTrigger(true);
        auto& journal = root.AddComponent<Journal>();
        // All journals write to one list, which keeps the order between different triggers
        // visible.
        journal.lines = &lines;
        return journal;
    }
    Lines lines;
};

TEST_F(PlatformContactTest, RestingBoardMeetsStaticTriggersWhileTheLevelIsReady) {
    scene().StartPlay();
    // With the board's physics off, the overlaps still have to be found and reported.
    board().DisablePlatformPhysics();
    Journal& own = Trigger("own", false);
    Journal& parent = Trigger("parent", true);
    // The first frame gives the two enters, the second the stay: a trigger entered in a frame gets
    // no stay in that same frame.
    Frames(2);
    // Stay looks on the collider's own object only.
    EXPECT_THAT(lines,
                ElementsAre("own platform enter", "parent platform enter", "own platform stay"));
    lines.clear();

    // Leaving by being switched off; entering again when switched on while overlapping.
    own.GetSceneObject().GetComponent<eng::Collider2D>()->SetEnabled(false);
    Frames(1);
    EXPECT_THAT(lines, ElementsAre("own platform exit"));
    lines.clear();
    own.GetSceneObject().GetComponent<eng::Collider2D>()->SetEnabled(true);
    Frames(1);
    EXPECT_THAT(lines, ElementsAre("own platform enter"));
    lines.clear();

    // Switches off the parent, and with it the child that carries the collider; the exit still has
    // to reach the contract on the parent.
    parent.GetSceneObject().SetActive(false);
    Frames(1);
    EXPECT_THAT(lines, ElementsAre("parent platform exit", "own platform stay"));
    lines.clear();

    // Not ready (a reset): nothing is reported.
    scene().level().SetLevelReady(false);
    // Either change would be reported while the level is ready, one as an enter and the other as
    // an exit; here both have to stay silent.
    parent.GetSceneObject().SetActive(true);
    own.GetSceneObject().SetActive(false);
    Frames(2);
    EXPECT_THAT(lines, ElementsAre());
}

// Position, tilt, activity and constraint are all set wrong first, so each check below shows
// something the pop-in put right.
TEST_F(PlatformTest, PopInPutsTheBoardUnderTheBallAndHandsBackAtOnce) {
    scene().StartPlay();
    board().platformTransform->SetPosition({1, 20, 0});
    board().platformTransform->SetEulerAngles({0, 0, 40});
    board().isActive = false;
    board().SetOverrideMovementConstraint(true);
    ball().ballTransform->SetPosition({-2, 5, -1});

    int completed = 0;
    eng::RoutineHandle popIn =
        board().StartRoutine(board().MoveToBall(ball(), [&] { ++completed; }));
    // Without a delay everything up to the pop-in clip happens as the routine starts, so the
    // callback has run before any frame.
    EXPECT_EQ(completed, 1) << "called as the board appears";
    const eng::Vec3 p = board().platformTransform->Position();
    // Only the height comes from the ball. The board keeps its own x of 1 although the ball is at
    // -2.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 5 - ball().platformOffset);
    EXPECT_EQ(board().platformTransform->Rotation(), eng::Quat::Identity());
    EXPECT_TRUE(board().isActive);
    EXPECT_FALSE(board().OverrideMovementConstraint());
    EXPECT_TRUE(board().platformAnim->IsPlaying("Platform_PopIn"));
    // The clip starts from nothing, so the board is in place and active already while it still has
    // no visible size.
    EXPECT_EQ(board().platformAnim->GetTransform().LocalScale(), eng::Vec3::Zero());
    EXPECT_TRUE(popIn.IsRunning());
    Frames(1);
    EXPECT_FALSE(popIn.IsRunning());
    Frames(30);
    EXPECT_EQ(board().platformAnim->GetTransform().LocalScale(), eng::Vec3::One())
        << "the clip brings the board back to full size";

    // The delayed pop-in waits first and adds a haptic.
    scene().felt().Clear();
    completed = 0;
    // The 2.5 is used as the height in place of the one taken from the ball. The 0.1 s delay is 5
    // frames: not done after 4, done after 6.
    popIn = board().StartRoutine(board().MoveToBall(
        ball(), [&] { ++completed; }, 2.5f, 0.1f));
    Frames(4);
    EXPECT_EQ(completed, 0);
    Frames(2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(board().platformTransform->Position().y, 2.5f);
    EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Medium), 1);
}

TEST_F(PlatformTest, FailedAttemptResetsTheBoard) {
    scene().StartPlay();
    board().EnableBlocker(true);
    board().SetOverrideMovementConstraint(true);
    board().isActive = false;
    // Only the event is fired and no ball dies, so the board's reset has to hang on the event
    // itself.
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    EXPECT_FALSE(board().blocker->ActiveSelf());
    EXPECT_FALSE(board().OverrideMovementConstraint());
    EXPECT_TRUE(board().isActive);
}

TEST_F(PlatformTest, PopOutPlaysOnTheBlockerOnlyWhileItIsUp) {
    scene().StartPlay();
    for (bool blocker : {false, true}) {
        board().EnableBlocker(blocker);
        board().AnimatePlatformOut();
        EXPECT_TRUE(board().platformAnim->IsPlaying("Platform_PopOut"));
        // One comparison covers both passes: the walls play when the blocker is up and stay still
        // when it is not.
        for (const auto& wall : board().blockerAnims)
            EXPECT_EQ(wall->IsPlaying("PopOut"), blocker);
        // Gives the clips 0.6 s to run, so the second pass doesn't begin on top of the first.
        Frames(30);
    }
}

TEST_F(PlatformTest, PivotKeepsItsHeightThroughALongSession) {
    scene().StartPlay();
    float worst = 0;
    // 200 holds of 45 frames with 5 between them make the 10,000 steps. The sides alternate, so
    // each end is the pivot in turn.
    for (int hold = 0; hold < 200; ++hold) {
        const bool right = hold % 2 == 0;
        eng::Rigidbody2D& pivot = *(right ? board().leftBody : board().rightBody);
        // Taken anew for each hold, because this hold's pivot is the end that the hold before it
        // raised.
        const float y = pivot.Position().y;
        scene().Touch(0, right ? kRightX : kLeftX);
        for (int i = 0; i < 45; ++i) {
            Frames(1);
            worst = std::max(worst, std::fabs(pivot.Position().y - y));
        }
        scene().Lift(0);
        // Leaves time for the release to come through before the other side is pressed.
        Frames(5);
    }
    // The solver lets a joint's error stand below its slop (5 mm); what matters is that it
    // never builds up, push after push.
    EXPECT_LT(worst, 0.005f) << "10,000 steps of pushes";
}

}  // namespace
}  // namespace vindle::test
