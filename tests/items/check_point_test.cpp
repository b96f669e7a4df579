// Checkpoints: reached once per activation, banking the coins and becoming the respawn point
// unless a higher one is current; the respawn after a death; the lamps wrapping through the
// colours of a scheme with fewer of them; the distance label; the flag's landing.

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/check_point.hpp"
#include "items/checkpoint_visuals.hpp"
#include "items/coin.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

using CheckPointTest = ItemsTest;

/// The trigger stands this far above the line, so a ball reaches it once past the line.
constexpr float kReach = 0.75f;

TEST_F(CheckPointTest, ReachedOnceItBecomesTheRespawnPointAndTheBallComesBackThere) {
    // One coin lies below the checkpoint and one above it, so banked and unbanked coins can be
    // told apart after the death.
    scene().Build("[" + Object("Coin", 1, 3) + "," + Object("CheckPoint", 0, 8) + "," +
                  Object("Coin", -1, 11) + "]");
    CheckPoint& checkPoint = *scene().Objects<CheckPoint>()[0];
    scene().StartPlay();
    scene().HoldBall(1, 3);
    Frames(1);
    scene().felt().Clear();
    // The ball is held three units to the side of the checkpoint, so the trigger has to reach well
    // beyond its centre.
    scene().HoldBall(-3, 8 + kReach);
    Frames(1);
    ASSERT_EQ(scene().checkPoints().CurrentCheckPoint(), &checkPoint);
    EXPECT_EQ(scene().coins().storedCoins, 1);
    // The disabled collider is what keeps a second touch from counting, and it is checked again
    // after the respawn.
    EXPECT_FALSE(checkPoint.Collider()->IsEnabled());
    EXPECT_EQ(scene().played().CountOf("checkpoint"), 1);
    EXPECT_TRUE(checkPoint.visuals->IsFlagFlying());
    scene().HoldBall(-1, 11);
    Frames(1);
    // Two coins are now taken but only one is stored. That difference is what the death below has
    // to take away.
    EXPECT_EQ(scene().coins().levelCoins, 2);

    scene().ReleaseBall();
    scene().player().OnLevelFailed(BallDeathSource::Fall);
    // The limit of 400 frames is 8 s of game time at 0.02 s a frame, and the wait ends as soon as
    // control is back.
    ASSERT_TRUE(scene().FramesUntil([&] { return scene().player().CanControl(); }, 400));
    const eng::Vec3 ball = scene().ball().ballTransform->Position();
    EXPECT_NEAR(ball.y, 8 + 0.7f, 1e-3f) << "respawned at the checkpoint";
    // The board comes back level with the checkpoint, and the ball 0.7 above it.
    EXPECT_NEAR(scene().platform().platformTransform->Position().y, 8, 1e-3f);
    EXPECT_EQ(scene().coins().levelCoins, 1) << "with the coin it banked";
    EXPECT_EQ(scene().coins().coinText->text, "1/2");
    EXPECT_FALSE(checkPoint.Collider()->IsEnabled()) << "the reset does not re-arm it";
    // The ball is put into the trigger again after the respawn. The clip count must stay at 1,
    // where a re-armed checkpoint would make it 2.
    scene().HoldBall(0, 8 + kReach);
    Frames(2);
    EXPECT_EQ(scene().played().CountOf("checkpoint"), 1);
}

TEST_F(CheckPointTest, ALowerCheckPointReachedLaterBanksButKeepsTheHigherOne) {
    scene().Build("[" + Object("CheckPoint", 0, 4) + "," + Object("CheckPoint", 0, 9) + "]");
    auto points = scene().Objects<CheckPoint>();
    // The upper checkpoint is touched first. Objects come back in build order, so points[1] is the
    // one at height 9.
    scene().HoldBall(0, 9 + kReach);
    Frames(1);
    scene().coins().levelCoins = 3;
    scene().HoldBall(0, 4 + kReach);
    Frames(1);
    EXPECT_EQ(scene().checkPoints().CurrentCheckPoint(), points[1]);
    EXPECT_EQ(scene().coins().storedCoins, 3);
}

TEST_F(CheckPointTest, ABallArrivingThroughTheAirGetsTheBoardBackUnderIt) {
    scene().Build("[" + Object("CheckPoint", 0, 12) + "]");
    scene().StartPlay();
    // Switching the board off stands for a ball that arrives without it. HoldBall leaves the ball
    // unsimulated, so the upward velocity checked below has to come from reaching the checkpoint.
    scene().platform().isActive = false;
    scene().HoldBall(0, 12 + kReach);
    Frames(1);
    EXPECT_GT(scene().ball().ballRigidbody->Velocity().y, 0) << "a push up";
    Frames(20);
    EXPECT_TRUE(scene().platform().isActive);
    EXPECT_NEAR(scene().platform().platformTransform->Position().y, 12, 1e-3f);
    EXPECT_TRUE(scene().player().CanControl());
}

TEST_F(CheckPointTest, LampsWrapThroughTheColoursTheSchemeHasNow) {
    // The fixture's first scheme has four colours, the second two; the lamps' indices taken
    // from the first must wrap in the second.
    scene().levels().currentColourScheme = 0;
    // The scheme is chosen before the build so that the lamps start from the four-colour list,
    // where indices 2 and 3 are possible.
    scene().Build("[" + Object("CheckPoint", 0, 4) + "]");
    CheckpointVisuals& look = *scene().Objects<CheckPoint>()[0]->visuals;
    Frames(1);
    for (int i = 0; i < 20; ++i)
        Frames(1);
    scene().levels().currentColourScheme = 1;
    // Switching the object off and on makes the lamps start over under the second scheme. No frame
    // runs before the first check, so the indices must be in range at once.
    look.GetSceneObject().SetActive(false);
    look.GetSceneObject().SetActive(true);
    for (int step = 0; step < 12; ++step) {
        for (std::size_t i = 0; i < look.renderers.size(); ++i) {
            // These two checks stop the test before the index is used on the colours. An index of
            // 3, valid among four colours, has to become 0 or 1 here.
            ASSERT_GE(look.colorIndex[i], 0);
            ASSERT_LT(look.colorIndex[i], 2);
            EXPECT_EQ(look.renderers[i]->color,
                      look.colors[static_cast<std::size_t>(look.colorIndex[i])]);
        }
        // Eighteen frames are 0.36 s, so the twelve checks look at the lamps over 198 frames and
        // not just once.
        Frames(18);
    }
}

TEST_F(CheckPointTest, TheDistanceRoundsHalvesToEven) {
    CoreGameController::SetGameMode(GameMode::Endless, false);
    // With the start at height 0 and a multiplier of 1, the distance is simply the checkpoint's
    // height.
    scene().player().ballStartPosition = {0, 0, -1};
    scene().player().distanceMultiplier = 1;
    struct Case {
        float height;
        int shown;
        const char* text;
    };
    // Both halves are needed: rounding up would turn 120.5 into 121, and cutting off would turn
    // 121.5 into 121. The null text in the last row skips the label comparison.
    for (const Case c : {Case{120.5f, 120, "120<size=0.55>ft</size>"},
                         Case{121.5f, 122, "122<size=0.55>ft</size>"}, Case{3.2f, 3, nullptr}}) {
        SCOPED_TRACE(c.height);
        scene().Build("[" + Object("CheckPoint", 0, c.height) + "]");
        CheckpointVisuals& look = *scene().Objects<CheckPoint>()[0]->visuals;
        Frames(1);
        EXPECT_EQ(look.CheckpointDistance(), c.shown);
        EXPECT_FALSE(look.text->GetSceneObject().ActiveSelf());
        if (c.text) {
            EXPECT_EQ(look.distanceText->text, c.text);
        }
    }
}

TEST_F(CheckPointTest, EachLandingOfTheFlagFeelsAndShowsOnceAlsoAfterThePoolReusedIt) {
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(use);
        scene().Build("[" + Object("CheckPoint", 0, 5) + "]");
        CheckpointVisuals& look = *scene().Objects<CheckPoint>()[0]->visuals;
        scene().HoldBall(2, 5 + kReach);
        Frames(1);
        // Cleared after the frame of the touch, so only what is felt from then on, the landing, is
        // counted.
        scene().felt().Clear();
        ASSERT_TRUE(scene().FramesUntil([&] { return look.isFlashing; }, 100));
        EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Heavy), 1);
        EXPECT_EQ(look.flag->Position(), look.targetPos->Position());
        // The flash has to run to its end before the step count and the restored text colour can
        // be checked.
        ASSERT_TRUE(scene().FramesUntil([&] { return !look.isFlashing; }, 100));
        EXPECT_EQ(look.flashCount, CheckpointVisuals::kFlashSteps);
        EXPECT_EQ(look.text->color, look.defaultTextColor);
        // The ball leaves before the next round builds a checkpoint at the same place, so that its
        // touch there is a new entry.
        scene().HoldBall(-20, -20);
        Frames(1);
    }
}

}  // namespace
}  // namespace vindle::test
