// The portal: drawing the ball into one entry and out of the other, the board and camera gliding
// there (at once for a time of 0, not at all while another override waits or with the camera
// at the bottom), a parked board popping in, the camera left able to follow near the level's
// top, and a stop mid-glide that leaves nothing running.

#include <gtest/gtest.h>

#include <cmath>

#include "core/vindle_consts.hpp"
#include "items/cutter.hpp"
#include "items/portal.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

class PortalTest : public ItemsTest {
protected:
    Portal& Pair(float destY = 20, float time = 0.5f, std::string extra = "") {
        scene().Build("[" +
                      Object("Portal", 0, 0,
                             R"({"FirstObject": "2,0,0", "SecondObject": "-2,)" +
                                 eng::FormatFloat(destY) + R"(,0", "PortalTime": ")" +
                                 eng::FormatFloat(time) + R"("})") +
                      extra + "]");
        // High enough that the camera's cap stays out of the way unless a test sets it.
        scene().camera().maxPosition = 200;
        return *scene().Objects<Portal>()[0];
    }
    eng::Vec3 BallAt() { return scene().ball().ballTransform->Position(); }
    eng::Vec3 CameraAt() { return scene().camera().cameraTransform->Position(); }
    eng::Vec3 BoardAt() { return scene().platform().platformTransform->Position(); }
    /// The camera at height y, holding still until something moves it.
    void CameraTo(float y) {
        scene().camera().cameraTransform->SetPosition({0, y, CameraController::kDepth});
        scene().ball().BallCameraTarget()->shouldFollow = false;
    }
};

TEST_F(PortalTest, TheBallGoesInAtOneEntryAndComesOutOfTheOtherWithTheBoardAndCamera) {
    Portal& portal = Pair();
    scene().StartPlay();
    CameraTo(1);
    const float scale = scene().ball().ballTransform->LocalScale().x;
    scene().HoldBall(2, 0);
    Frames(1);
    ASSERT_EQ(scene().ball().CurrentOverride(), &portal);
    EXPECT_FALSE(portal.destPortal->portalCollider->IsEnabled());
    EXPECT_FALSE(scene().player().CanControl());
    ASSERT_TRUE(scene().FramesUntil([&] { return portal.IsFinished(); }, 300));
    EXPECT_NEAR(BallAt().x, -2, 1e-4f);
    EXPECT_NEAR(BallAt().y, 20, 1e-4f);
    EXPECT_FLOAT_EQ(BallAt().z, VindleConsts::BALL_Z) << "the ball keeps its depth";
    EXPECT_NEAR(scene().ball().ballTransform->LocalScale().x, scale, 1e-5f);
    EXPECT_NEAR(BoardAt().y, 20 - Portal::kBoardBelowEntry, 1e-4f);
    EXPECT_NEAR(CameraAt().y, 20, 0.5f) << "glided to the ball, then following it";
    EXPECT_FALSE(scene().camera().IsManuallyControlled());
    EXPECT_EQ(scene().camera().currentTarget, scene().ball().BallCameraTarget());
    EXPECT_FALSE(portal.sourcePortal->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(portal.destPortal->GetSceneObject().ActiveSelf());
    EXPECT_EQ(scene().played().CountOf("portalIn"), 1);
    EXPECT_EQ(scene().played().CountOf("portalOut"), 1);
    Frames(2);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    EXPECT_TRUE(scene().player().CanControl());

    // The reset opens both again at scale 1.
    scene().HoldBall(5, 5);
    scene().levels().ResetLevel(false);
    Frames(1);
    for (PortalEntry* entry : {portal.sourcePortal.Get(), portal.destPortal.Get()}) {
        EXPECT_TRUE(entry->GetSceneObject().ActiveSelf());
        EXPECT_TRUE(entry->portalCollider->IsEnabled());
        EXPECT_EQ(entry->GetTransform().LocalScale(), (eng::Vec3{1, 1, 1}));
    }
}

TEST_F(PortalTest, TheGlideTakesItsTimeOrNoneAndTheCameraStaysAtTheBottom) {
    struct Case {
        float time;
        float cameraY;
        int glideFrames;  // frames from arrival until the board is there, at most
        bool cameraMoves;
    };
    for (const Case c : {Case{0, 1, 1, true}, Case{0.5f, 1, 26, true}, Case{0.5f, 0, 26, false}}) {
        SCOPED_TRACE(testing::Message() << c.time << " " << c.cameraY);
        NewScene();
        Portal& portal = Pair(20, c.time);
        scene().StartPlay();
        CameraTo(c.cameraY);
        scene().HoldBall(2, 0);
        ASSERT_TRUE(scene().FramesUntil([&] { return std::fabs(BallAt().y - 20) < 1e-4f; }, 60));
        int frames = 0;
        while (std::fabs(BoardAt().y - (20 - Portal::kBoardBelowEntry)) > 1e-4f && frames < 60) {
            Frames(1);
            ++frames;
        }
        EXPECT_LE(frames, c.glideFrames);
        if (c.cameraMoves)
            EXPECT_NEAR(CameraAt().y, 20, 1e-3f);
        else
            EXPECT_EQ(CameraAt().y, c.cameraY);
        ASSERT_TRUE(scene().FramesUntil([&] { return portal.IsFinished(); }, 120));
    }
}

TEST_F(PortalTest, NearTheLevelsTopTheCameraStopsWhereItCanStillFollow) {
    Portal& portal = Pair(30);
    scene().StartPlay();
    CameraController& camera = scene().camera();
    camera.maxPosition = 36;  // the view's top edge may reach 36: the camera itself 22.5
    CameraTo(1);
    scene().HoldBall(2, 0);
    ASSERT_TRUE(scene().FramesUntil([&] { return portal.IsFinished(); }, 300));
    EXPECT_NEAR(CameraAt().y + camera.cameraSize, camera.maxPosition, 1e-3f);
    // The ball falls back down: the camera must follow it.
    scene().ball().BallCameraTarget()->shouldFollow = true;
    Frames(2);
    const float before = CameraAt().y;
    scene().ball().ballTransform->SetPosition({0, 5, VindleConsts::BALL_Z});
    scene().HoldBall(0, 5);
    Frames(30);
    EXPECT_LT(CameraAt().y, before - 0.3f) << "still following";
}

TEST_F(PortalTest, WithAnotherOverrideWaitingOnlyTheBallIsMoved) {
    Portal& portal = Pair(20, 0.5f, "," + Object("Cutter", 0, 40));
    Cutter& cutter = *scene().Objects<Cutter>()[0];
    scene().StartPlay();
    CameraTo(1);
    scene().ball().OverrideControl(cutter);
    const eng::Vec3 board = BoardAt();
    scene().HoldBall(2, 0);
    Frames(1);
    // The cutter of lower priority waits; the portal runs but leaves the board and camera.
    ASSERT_EQ(scene().ball().CurrentOverride(), &portal);
    ASSERT_TRUE(scene().FramesUntil([&] { return portal.IsFinished(); }, 300));
    EXPECT_NEAR(BallAt().y, 20, 1e-4f);
    EXPECT_EQ(BoardAt(), board);
    EXPECT_EQ(CameraAt().y, 1);
    EXPECT_TRUE(portal.MovePlatformAfterFinish());
}

TEST_F(PortalTest, AParkedBoardIsHiddenBelowTheExitAndPopsInUnderTheBall) {
    Portal& portal = Pair();
    scene().StartPlay();
    CameraTo(1);
    scene().platform().isActive = false;
    scene().HoldBall(2, 0);
    ASSERT_TRUE(scene().FramesUntil([&] { return std::fabs(BallAt().y - 20) < 1e-4f; }, 60));
    Frames(1);
    EXPECT_NEAR(BoardAt().y, 20 - Portal::kBoardBelowEntry, 1e-4f);
    ASSERT_TRUE(scene().FramesUntil([&] { return portal.IsFinished(); }, 120));
    ASSERT_TRUE(scene().FramesUntil(
        [&] { return scene().platform().platformAnim->GetTransform().LocalScale().x > 0.5f; }, 120))
        << "popped in";
}

TEST_F(PortalTest, ADeathDuringTheGlideStopsTheSequenceAndTheResetReopensBothEntries) {
    Portal& portal = Pair(20, 2);
    scene().StartPlay();
    CameraTo(1);
    scene().HoldBall(2, 0);
    ASSERT_TRUE(scene().FramesUntil([&] { return scene().camera().IsManuallyControlled(); }, 60));
    scene().ball().StopAllOverrides();
    EXPECT_FALSE(portal.portalCoroutine.IsRunning());
    scene().HoldBall(5, 5);
    const eng::Vec3 board = BoardAt();
    Frames(3);
    EXPECT_EQ(BoardAt(), board) << "nothing glides on";
    scene().levels().ResetLevel(false);
    Frames(1);
    EXPECT_TRUE(portal.sourcePortal->portalCollider->IsEnabled());
    EXPECT_TRUE(portal.destPortal->portalCollider->IsEnabled());
}

}  // namespace
}  // namespace vindle::test
