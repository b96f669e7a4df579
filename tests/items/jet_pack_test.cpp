// The jet pack: the flight up for the pickup's time with the board coming to the ball after
// the landing, steering by held halves stopped at the edges, input only after the first 0.1 s,
// a second pickup lengthening the flight without a second jet pack, flights of no time or
// endless ones, a death that explodes it (its controller never called again), and triggers met
// on the way: coins, and the target hole, which ends the flight.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/core_game_controller.hpp"
#include "engine/scene/world.hpp"
#include "items/coin.hpp"
#include "items/jet_pack.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

class JetPackTest : public ItemsTest {
protected:
    /// A pickup at (0, -6) just above the board's start, and what else the level has.
    void Place(std::string duration, std::string extra = "") {
        scene().Build("[" +
                      Object("Jetpack", 0, -6, R"({"ActiveDuration": ")" + duration + R"("})") +
                      extra + "]");
        scene().StartPlay();
        scene().camera().maxPosition = 500;
    }
    JetPackController* Controller() {
        return scene().ball().GetSceneObject().GetComponent<JetPackController>();
    }
    /// The ball onto the pickup and one frame.
    JetPackController& PickUp(float x = 0, float y = -6) {
        scene().HoldBall(x, y);
        Frames(1);
        JetPackController* controller = Controller();
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    void Hold(int finger, eng::Vec2 at, int frames) {
        const int now = scene().touches().Frame() + 1;
        scene().touches().Add(now, eng::InputEvent::FingerDown(finger, at));
        scene().touches().Add(now + frames, eng::InputEvent::FingerUp(finger));
    }
    eng::Vec3 BallAt() { return scene().ball().ballTransform->Position(); }
};

TEST_F(JetPackTest, ItFliesTheBallUpForItsTimeAndTheBoardComesToTheBallAfter) {
    Place("1");
    JetPackController& controller = PickUp();
    const float y0 = BallAt().y;
    ASSERT_EQ(scene().ball().CurrentOverride(), &controller);
    EXPECT_FALSE(scene().player().CanControl());
    EXPECT_EQ(scene().played().CountOf("jetpackCollect"), 1);
    EXPECT_TRUE(controller._instantiatedVisual);
    Frames(10);
    EXPECT_NEAR(BallAt().y - y0, 10 * 7 * ItemsScene::kStep, 0.05f) << "at the tuning's speed";
    ASSERT_TRUE(scene().FramesUntil([&] { return Controller() == nullptr; }, 200));
    EXPECT_EQ(scene().played().CountOf("jetpackExit"), 1);
    ASSERT_TRUE(scene().FramesUntil([&] { return scene().player().CanControl(); }, 120));
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    // The board popped in under the ball.
    EXPECT_NEAR(scene().platform().platformTransform->Position().y,
                BallAt().y - scene().ball().platformOffset, 1.5f);
    EXPECT_GT(BallAt().y, y0 + 5);
}

TEST_F(JetPackTest, AHeldHalfSteersAfterTheFirstTenthOfASecondAndStopsAtTheEdge) {
    Place("-1");
    JetPackController& controller = PickUp();
    // Right half, held at once: the first 0.1 s is not heard.
    Hold(1, {900, 900}, 4);
    Frames(5);
    EXPECT_EQ(controller.currentHorizontalVelocity, 0);
    Hold(1, {900, 900}, 40);
    Frames(20);
    EXPECT_GT(controller.currentHorizontalVelocity, 0);
    EXPECT_GT(BallAt().x, 0.2f);
    Frames(25);
    const float speed = controller.currentHorizontalVelocity;
    Frames(3);
    EXPECT_EQ(controller.currentHorizontalVelocity, speed) << "letting go keeps the speed";
    ASSERT_TRUE(
        scene().FramesUntil([&] { return controller.currentHorizontalVelocity == 0; }, 400));
    const float t = scene().ball().MinXThreshold();
    // Held on towards the edge until it is there: never more than a step past it.
    for (int i = 0; i < 4; ++i) {
        Hold(1, {900, 900}, 10);
        Frames(12);
        EXPECT_LE(BallAt().x, t + 0.1f);
    }
    ASSERT_GE(BallAt().x, t);
    const float edge = BallAt().x;
    Hold(1, {900, 900}, 10);
    Frames(12);
    EXPECT_EQ(BallAt().x, edge) << "at the edge: no sideways speed";
}

TEST_F(JetPackTest, ASecondPickupLengthensTheFlightWithoutASecondJetPack) {
    struct Case {
        const char* second;
        float maxDuration;
    };
    for (const Case c : {Case{"2", 3}, Case{"-1", INFINITY}}) {
        SCOPED_TRACE(c.second);
        NewScene();
        Place("1", "," + Object("Jetpack", 0, -4,
                                std::string(R"({"ActiveDuration": ")") + c.second + R"("})"));
        JetPackController& controller = PickUp();
        ASSERT_TRUE(scene().FramesUntil([&] { return controller.maxDuration > 1; }, 30));
        EXPECT_EQ(controller.maxDuration, c.maxDuration);
        EXPECT_EQ(scene().played().CountOf("jetpackCollect"), 1);
        int visuals = 0;
        const eng::Transform& ball = *scene().ball().ballTransform;
        for (int i = 0; i < ball.ChildCount(); ++i)
            visuals += ball.GetChild(i)->Name() == "JetPackVisual";
        EXPECT_EQ(visuals, 1);
    }
}

TEST_F(JetPackTest, AFlightOfNoTimeLandsAtOnceAndANegativeOneNeverEnds) {
    struct Case {
        const char* duration;
        int frames;  // played
        bool stillFlying;
    };
    for (const Case c : {Case{"0", 5, false}, Case{"-2", 600, true}}) {
        SCOPED_TRACE(c.duration);
        NewScene();
        Place(c.duration);
        PickUp();
        const float y0 = BallAt().y;
        Frames(c.frames);
        EXPECT_EQ(Controller() != nullptr, c.stillFlying);
        EXPECT_TRUE(std::isfinite(BallAt().y));
        if (!c.stillFlying) {
            EXPECT_LT(BallAt().y, y0 + 1) << "no climb that grows for ever";
        }
    }
}

TEST_F(JetPackTest, ADeathExplodesItAndTheGoneControllerIsNeverCalledAgain) {
    Place("-1");
    PickUp();
    Frames(5);
    ASSERT_NE(Controller(), nullptr);
    // The death destroys the controller while it is the ball's override; the reset then
    // stops every override.
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    EXPECT_EQ(scene().played().CountOf("jetpackExplosion"), 1);
    scene().ball().StopAllOverrides();
    Frames(3);
    EXPECT_EQ(Controller(), nullptr);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    EXPECT_EQ(scene().ball().StackedOverrideCount(), 0);
}

TEST_F(JetPackTest, TheFlyingBallCollectsCoinsAndReachesTheTargetWhichEndsTheFlight) {
    Place("-1", "," + Object("Coin", 0, -2) + "," + Object("TargetHole", 0, 2));
    PickUp();
    int completes = 0;
    const eng::Subscription done =
        CoreGameController::OnLevelComplete.Add([&](Level*) { ++completes; });
    ASSERT_TRUE(scene().FramesUntil([&] { return completes > 0; }, 200));
    EXPECT_TRUE(scene().Objects<Coin>()[0]->IsCollected());
    Frames(2);
    EXPECT_EQ(Controller(), nullptr) << "the flight ends with the level";
    EXPECT_EQ(scene().played().CountOf("jetpackExplosion"), 0);
}

}  // namespace
}  // namespace vindle::test
